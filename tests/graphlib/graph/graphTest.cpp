/*
 * Tests the graph class: node and edge creation and placement in the adjacency lists, index reuse,
 * errors on foreign objects, deletion including hidden objects, reversal pairs, copy, assignment,
 * join, clear, merge, split and entry hooks. After most operations graphDefect checks the
 * structural invariants and returns "" for a sound graph. RecordingGraph logs the event hooks so
 * their order can be compared. RecordingErrorHandler captures raised errors, in a mode that either
 * throws or returns. AllocatorBaseline checks that every record taken from the allocator is given
 * back.
 */
#include "graphlib/graph/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AllocatorUsage.h"
#include "GraphInvariants.h"
#include "GraphTestSupport.h"
#include "RecordingErrorHandler.h"
#include "graphlib/base/options.h"
#include "graphlib/graph/node_array.h"

namespace {

using graphlib::edge;
using graphlib::graph;
using graphlib::node;
using testing_support::addEdges;
using testing_support::addNodes;
using testing_support::adjIds;
using testing_support::edgeIds;
using testing_support::Ids;
using testing_support::inIds;
using testing_support::nodeIds;
using testing_support::outIds;
using testing_support::RecordingGraph;
using testing_support::AllocatorBaseline;
using testing_support::graphDefect;
using testing_support::GraphlibError;
using testing_support::RecordingErrorHandler;

// First shows that graphDefect reports each kind of damage, so a "" from it later in this file
// means something.
TEST(GraphInvariants, AcceptSoundGraphsAndRejectBrokenOnes) {
  graph G;
  EXPECT_EQ(graphDefect(G), "");
  std::vector<node> v = addNodes(G, 3);
  edge a = G.new_edge(v[0], v[1]);
  edge b = G.new_edge(v[1], v[2]);
  edge loop = G.new_edge(v[2], v[2]);
  // Edges: a is 0->1, b is 1->2, loop is 2->2. v[2]'s list 1 holds b then loop.
  ASSERT_EQ(graphDefect(G), "");

  struct Breakage {
    const char* what;
    std::function<void()> apply;
    std::function<void()> undo;
  };
  int saved_int = 0;
  edge saved_edge = nullptr;
  std::vector<Breakage> cases = {
      {"wrong length", [&] { v[1]->adj_length[0]++; }, [&] { v[1]->adj_length[0]--; }},
      {"broken back link", [&] { saved_edge = b->pred_adj_edge[1]; b->pred_adj_edge[1] = a; },
       [&] { b->pred_adj_edge[1] = saved_edge; }},
      {"wrong last", [&] { v[2]->last_adj_edge[1] = b; }, [&] { v[2]->last_adj_edge[1] = loop; }},
      {"visible edge flagged hidden", [&] { a->id |= graphlib::hidden_bit; },
       [&] { a->id &= graphlib::index_mask; }},
      {"index owned twice", [&] { saved_int = v[2]->id; v[2]->id = v[1]->id; }, [&] { v[2]->id = saved_int; }},
      {"one-sided reversal", [&] { a->rev = b; }, [&] { a->rev = nullptr; }},
      {"count of v_list", [&] { G.v_list.count++; }, [&] { G.v_list.count--; }},
      {"edge missing from its target's list",
       [&] { v[1]->del_adj_edge(a, 1, 1); }, [&] { v[1]->push_adj_edge(a, 1, 1); }},
      {"largest index too small", [&] { G.max_edge_index--; }, [&] { G.max_edge_index++; }},
  };
  // Each damage is undone right after it is checked. The ASSERT stops the loop, because later
  // cases assume they start from a sound graph.
  for (const Breakage& c : cases) {
    c.apply();
    EXPECT_NE(graphDefect(G), "") << c.what;
    c.undo();
    ASSERT_EQ(graphDefect(G), "") << "after undoing " << c.what;
  }

  {
    RecordingErrorHandler handler;
    // make_undirected deletes the self-loop and reports it with code 0, a notice that does not
    // stop the call.
    G.make_undirected();
    EXPECT_EQ(handler.last(), (GraphlibError{0, " 1 selfloops deleted in ugraph constructor"}));
  }
  ASSERT_EQ(graphDefect(G), "");
  // The same lists under undirected = false must be reported, since the checker reads the lists
  // according to this flag.
  G.undirected = false;
  EXPECT_NE(graphDefect(G), "") << "undirected lists read as directed";
  G.undirected = true;
}

TEST(Graph, NewGraphIsEmpty) {
  graph G;
  EXPECT_EQ(G.number_of_nodes(), 0);
  EXPECT_EQ(G.number_of_edges(), 0);
  EXPECT_EQ(G.number_of_faces(), 0);
  // A maximum index of -1 means no index has been handed out yet.
  EXPECT_EQ(G.max_node_index, -1);
  EXPECT_EQ(G.max_edge_index, -1);
  EXPECT_EQ(G.max_face_index, -1);
  EXPECT_TRUE(G.events_enabled);
  EXPECT_FALSE(G.undirected);
  EXPECT_EQ(G.parent, nullptr);
  EXPECT_EQ(G.edge_to_face, nullptr);
  for (int k = 0; k < 3; k++) EXPECT_TRUE(G.reg.maps[k].empty());
  EXPECT_EQ(G.data_slots[0], graphlib::node_data_slots);
  EXPECT_EQ(G.data_slots[1], graphlib::edge_data_slots);
  EXPECT_EQ(G.data_slots[2], 0);
  // An empty graph offers all node_data_slots slots as free.
  EXPECT_EQ(G.reg.free_slots[0].length(), graphlib::node_data_slots);
  EXPECT_STREQ(G.node_type(), "void");
  EXPECT_STREQ(G.edge_type(), "void");
  EXPECT_STREQ(G.face_type(), "void");
  EXPECT_EQ(G.get_position(nullptr).dim(), 0);

  graph H(2, 3);
  EXPECT_EQ(H.data_slots[0], 2);
  EXPECT_EQ(H.data_slots[1], 3);
  // The free edge slots are numbered from 1, so 3 slots give 1, 2, 3.
  EXPECT_EQ(testing_support::items(H.reg.free_slots[1]), (std::vector<int>{1, 2, 3}));
  // Negative slot counts become 0.
  graph N(-4, -1);
  EXPECT_EQ(N.data_slots[0], 0);
  EXPECT_EQ(N.data_slots[1], 0);
}

TEST(Graph, IndicesAreReusedLastDeletedFirst) {
  graph G;
  std::vector<node> v = addNodes(G, 3);
  EXPECT_EQ(nodeIds(G.v_list), (Ids{0, 1, 2}));
  G.del_node(v[1]);
  EXPECT_EQ(graphDefect(G), "");
  node n = G.new_node();
  // The deleted record is taken back from the free list but appended at the end of v_list, giving
  // the order 0, 2, 1. No new index is used, so max_node_index stays 2.
  EXPECT_EQ(n, v[1]) << "the record itself comes back";
  EXPECT_EQ(nodeIds(G.v_list), (Ids{0, 2, 1}));
  EXPECT_EQ(G.max_node_index, 2);

  std::vector<edge> e;
  for (int i = 0; i < 6; i++) e.push_back(G.new_edge(v[0], v[2]));
  // Deleting 3 and then 5 leaves 5 at the head of the free list. New edges get 5, then 3, then the
  // fresh index 6, and each reused record goes to the end of e_list.
  G.del_edge(e[3]);
  G.del_edge(e[5]);
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(G.new_edge(v[2], v[0])->index(), 5);
  EXPECT_EQ(G.new_edge(v[2], v[0])->index(), 3);
  EXPECT_EQ(G.new_edge(v[2], v[0])->index(), 6);
  EXPECT_EQ(edgeIds(G.e_list), (Ids{0, 1, 2, 4, 5, 3, 6}));
  EXPECT_EQ(graphDefect(G), "");
}

TEST(Graph, NewNodePlacement) {
  struct Case {
    const char* what;
    int ref;  // index of u, -1 for nil
    int dir;
    Ids order;
  };
  const Case cases[] = {
      {"after u", 1, 0, {0, 1, 3, 2}},  {"before u", 1, 1, {0, 3, 1, 2}}, {"after last", 2, 0, {0, 1, 2, 3}},
      {"before first", 0, 1, {3, 0, 1, 2}}, {"nil, dir 0", -1, 0, {0, 1, 2, 3}}, {"nil, dir 1", -1, 1, {0, 1, 2, 3}},
  };
  // New node 3: dir 0 places it after u and dir 1 before u. With a nil u it is appended whatever
  // dir is.
  for (const Case& c : cases) {
    graph G;
    std::vector<node> v = addNodes(G, 3);
    G.new_node(nullptr, c.ref < 0 ? nullptr : v[c.ref], c.dir);
    EXPECT_EQ(nodeIds(G.v_list), c.order) << c.what;
    EXPECT_EQ(graphDefect(G), "") << c.what;
  }
}

// Nodes 0, 1, 2 with edges 0: 0->1, 1: 0->2, 2: 2->1 (undirected: the same pairs).
struct Triangle {
  // make_undirected is called before any edge exists, so no self-loop check or conversion is
  // involved.
  explicit Triangle(bool undirected) {
    if (undirected) G.make_undirected();
    v = addNodes(G, 3);
    e.push_back(G.new_edge(v[0], v[1]));
    e.push_back(G.new_edge(v[0], v[2]));
    e.push_back(G.new_edge(v[2], v[1]));
  }
  graph G;
  std::vector<node> v;
  std::vector<edge> e;
};

TEST(Graph, NewEdgeFormsPlaceTheEdge) {
  struct Case {
    const char* what;
    std::function<edge(Triangle&)> make;
    Ids out0;  // list 0 of node 0
    Ids in1;   // list 1 of node 1 (directed) / list 0 of node 1 (undirected)
  };
  // New edge 3 goes 0->1. Node 0's out-list starts as {0,1} and node 1's in-list as {0,2}. A
  // reference edge with dir 0 means after it and dir 1 before it, in v's out-list (e1) or w's
  // in-list (e2). The end not given is taken from the reference edge, and a list with no reference
  // edge is appended to. For example, (e1, e2) with dirs 0 and 1 puts 3 after e0 in {0,3,1} and
  // before e2 in {0,3,2}.
  const Case directed[] = {
      {"(v, w)", [](Triangle& t) { return t.G.new_edge(t.v[0], t.v[1], nullptr); }, {0, 1, 3}, {0, 2, 3}},
      {"(v, e1, w) after", [](Triangle& t) { return t.G.new_edge(t.v[0], t.e[0], t.v[1], nullptr, 0); },
       {0, 3, 1}, {0, 2, 3}},
      {"(v, e1, w) before", [](Triangle& t) { return t.G.new_edge(t.v[0], t.e[0], t.v[1], nullptr, 1); },
       {3, 0, 1}, {0, 2, 3}},
      {"(v, w, e2) before", [](Triangle& t) { return t.G.new_edge(t.v[0], t.v[1], t.e[2], nullptr, 1); },
       {0, 1, 3}, {0, 3, 2}},
      {"(v, w, e2) after", [](Triangle& t) { return t.G.new_edge(t.v[0], t.v[1], t.e[0], nullptr, 0); },
       {0, 1, 3}, {0, 3, 2}},
      {"(e1, w)", [](Triangle& t) { return t.G.new_edge(t.e[1], t.v[1], nullptr, 1); }, {0, 3, 1}, {0, 2, 3}},
      {"(v, e2)", [](Triangle& t) { return t.G.new_edge(t.v[0], t.e[0], nullptr, 1); }, {0, 1, 3}, {3, 0, 2}},
      {"(e1, e2)", [](Triangle& t) { return t.G.new_edge(t.e[0], t.e[2], nullptr, 0, 1); }, {0, 3, 1}, {0, 3, 2}},
  };
  for (const Case& c : directed) {
    Triangle t(false);
    edge x = c.make(t);
    ASSERT_NE(x, nullptr) << c.what;
    EXPECT_EQ(x->source, t.v[0]) << c.what;
    EXPECT_EQ(x->target, t.v[1]) << c.what;
    EXPECT_EQ(outIds(t.v[0]), c.out0) << c.what;
    EXPECT_EQ(inIds(t.v[1]), c.in1) << c.what;
    // Whatever its place in the adjacency lists, the new edge is appended to e_list.
    EXPECT_EQ(edgeIds(t.G.e_list), (Ids{0, 1, 2, 3})) << c.what;
    EXPECT_EQ(graphDefect(t.G), "") << c.what;
  }

  // Undirected: both ends use list 0, and a reference edge may meet the node at either end.
  const Case undirected[] = {
      {"(v, w)", [](Triangle& t) { return t.G.new_edge(t.v[0], t.v[1], nullptr); }, {0, 1, 3}, {0, 2, 3}},
      {"(v, e1, w) before", [](Triangle& t) { return t.G.new_edge(t.v[0], t.e[1], t.v[1], nullptr, 1); },
       {0, 3, 1}, {0, 2, 3}},
      {"(v, w, e2) with w the target of e2",
       [](Triangle& t) { return t.G.new_edge(t.v[0], t.v[1], t.e[2], nullptr, 1); }, {0, 1, 3}, {0, 3, 2}},
      {"(v, e1, w) with v the target of e1",
       [](Triangle& t) { return t.G.new_edge(t.v[1], t.e[0], t.v[0], nullptr, 1); }, {0, 1, 3}, {3, 0, 2}},
      {"(v, w, e2) with w the source of e2",
       [](Triangle& t) { return t.G.new_edge(t.v[1], t.v[0], t.e[0], nullptr, 0); }, {0, 3, 1}, {0, 2, 3}},
  };
  // Here out0 and in1 are node 0's and node 1's only list, whichever of them is v. For example,
  // new_edge(v1, e0, v0, dir 1) puts 3 before e0 at node 1, giving {3,0,2}, and appends it at node
  // 0, giving {0,1,3}.
  for (const Case& c : undirected) {
    Triangle t(true);
    c.make(t);
    EXPECT_EQ(adjIds(t.v[0], 0), c.out0) << c.what;
    EXPECT_EQ(adjIds(t.v[1], 0), c.in1) << c.what;
    EXPECT_EQ(graphDefect(t.G), "") << c.what;
  }
}

TEST(Graph, ErrorsOfForeignObjectsAndBadPositions) {
  struct Case {
    const char* what;
    bool undirected;
    std::function<void(Triangle&, graph&, node)> op;
    GraphlibError error;
  };
  const Case cases[] = {
      {"foreign source", false, [](Triangle& t, graph&, node x) { t.G.new_edge(x, t.v[0]); },
       {6, "new_edge(v,w): v not in graph"}},
      {"foreign target", false, [](Triangle& t, graph&, node x) { t.G.new_edge(t.v[0], x); },
       {6, "new_edge(v,w): w not in graph"}},
      {"foreign node deleted", false, [](Triangle& t, graph&, node x) { t.G.del_node(x); },
       {4, "del_node(v): v is not in G"}},
      {"foreign edge deleted", false,
       [](Triangle& t, graph& H, node x) { t.G.del_edge(H.new_edge(x, x)); }, {10, "del_edge(e): e is not in G"}},
      {"undirected self-loop", true, [](Triangle& t, graph&, node) { t.G.new_edge(t.v[2], t.v[2]); },
       {1, "new_edge(v,e1,w,e2): selfloop in undirected graph."}},
      {"v not adjacent to e1", true,
       [](Triangle& t, graph&, node) { t.G.new_edge(t.v[1], t.e[1], t.v[0], nullptr, 0); },
       {1, "new_edge(v,e1,w,e2): v is not adjacent to e1."}},
      {"w not adjacent to e2", true,
       [](Triangle& t, graph&, node) { t.G.new_edge(t.v[0], t.v[1], t.e[1], nullptr, 0); },
       {1, "new_edge(v,e1,w,e2): w is not adjacent to e2."}},
      {"v not source of e1", false,
       [](Triangle& t, graph&, node) { t.G.new_edge(t.v[1], t.e[0], t.v[2], nullptr, 0); },
       {1, "new_edge(v,e1,w,e2): v is not source of e1."}},
      {"w not target of e2", false,
       [](Triangle& t, graph&, node) { t.G.new_edge(t.v[0], t.v[2], t.e[0], nullptr, 0); },
       {1, "new_edge(v,e1,w,e2): w is not target of e2."}},
      {"merge in undirected graph", true, [](Triangle& t, graph&, node) { t.G.merge_nodes(t.v[0], t.v[1]); },
       {1, "merge_nodes not implemented for undirected graphs."}},
      {"merge by edge in undirected graph", true,
       [](Triangle& t, graph&, node) { t.G.merge_nodes(t.e[0], t.v[2]); },
       {1, "merge_nodes not implemented for undirected graphs."}},
      {"reversal of a parallel edge", false, [](Triangle& t, graph&, node) { t.G.set_reversal(t.e[0], t.e[0]); },
       {1, "graph::set_reversal: edges are not reversals of each other"}},
      {"reversal nil", false, [](Triangle& t, graph&, node) { t.G.set_reversal(t.e[0], nullptr); },
       {1, "graph::set_reversal: edges are not reversals of each other"}},
      {"reversal with wrong ends", false, [](Triangle& t, graph&, node) { t.G.set_reversal(t.e[0], t.e[1]); },
       {1, "graph::set_reversal: edges are not reversals of each other"}},
  };
  // Runs every case in each handler mode. In every mode exactly one error is recorded. Only in
  // Throw mode does raisedBy also return that error.
  for (RecordingErrorHandler::Mode mode : RecordingErrorHandler::modes) {
    for (const Case& c : cases) {
      Triangle t(c.undirected);
      // H provides node x, which belongs to another graph. Its edges (x, x) are foreign edges for
      // t.G.
      graph H;
      node x = H.new_node();
      RecordingErrorHandler handler(mode);
      GraphlibError raised = handler.raisedBy([&] { c.op(t, H, x); });
      ASSERT_EQ(handler.size(), 1u) << c.what;
      EXPECT_EQ(handler.last(), c.error) << c.what;
      if (mode == RecordingErrorHandler::Mode::Throw) {
        EXPECT_EQ(raised, c.error) << c.what;
      }
      // A refused operation changes nothing, also when the handler returns.
      EXPECT_EQ(t.G.number_of_nodes(), 3) << c.what;
      EXPECT_EQ(t.G.number_of_edges(), 3) << c.what;
      EXPECT_EQ(graphDefect(t.G), "") << c.what;
      EXPECT_EQ(graphDefect(H), "") << c.what;
    }
  }
}

// Directed edges: 0 is 0->1, 1 is 1->1, 2 is 2->1, 3 is 1->0, keep is 0->2. Node 1's list 0 is
// deleted first (1, 3), then list 1 (0, 2). Each deleted record is pushed on the free list, so it
// reads {2,0,3,1}. The undirected version has no self-loop and is converted after its edges exist.
TEST(Graph, DelNodeRemovesSelfLoopsAndAllEdges) {
  for (bool undirected : {false, true}) {
    graph G;
    std::vector<node> v = addNodes(G, 3);
    std::vector<edge> e;
    e.push_back(G.new_edge(v[0], v[1]));
    if (!undirected) e.push_back(G.new_edge(v[1], v[1]));
    e.push_back(G.new_edge(v[2], v[1]));
    e.push_back(G.new_edge(v[1], v[0]));
    edge keep = G.new_edge(v[0], v[2]);
    if (undirected) G.make_undirected();
    ASSERT_EQ(graphDefect(G), "");
    G.del_node(v[1]);
    EXPECT_EQ(graphDefect(G), "");
    EXPECT_EQ(G.number_of_edges(), 1);
    EXPECT_EQ(outIds(v[0]), Ids{keep->index()});
    EXPECT_EQ(adjIds(v[2], undirected ? 0 : 1), Ids{keep->index()});
    // List 0 went first, then list 1; the last deleted is reused first.
    EXPECT_EQ(edgeIds(G.e_free), undirected ? (Ids{1, 0, 2}) : (Ids{2, 0, 3, 1}));
    EXPECT_EQ(G.new_edge(v[0], v[2])->index(), undirected ? 1 : 2);
  }
}

TEST(Graph, DelEdgeLeavesTheReversalWithoutPartner) {
  graph G;
  std::vector<node> v = addNodes(G, 2);
  auto [a, r, x] = addEdges(G, v, {{0, 1}, {1, 0}, {1, 0}});
  G.set_reversal(a, r);
  EXPECT_EQ(a->rev, r);
  EXPECT_EQ(r->rev, a);
  // Pairing a with x clears r's back pointer, so no edge is left pointing at a partner that no
  // longer points back.
  G.set_reversal(a, x);
  EXPECT_EQ(r->rev, nullptr) << "the old partner is released";
  EXPECT_EQ(x->rev, a);
  EXPECT_EQ(graphDefect(G), "");
  G.del_edge(a);
  EXPECT_EQ(x->rev, nullptr);
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(G.new_edge(v[0], v[1])->rev, nullptr) << "a reused record has no reversal";
}

// A graph with deletions, re-creations, a hidden edge, a hidden node and a reversal pair.
struct Messy {
  // Deleting nodes 1 and 4 frees index 1 and then index 4. The next new node takes index 4 from
  // the free list, and its record is v[4]'s, so v[4] is cleared. In the undirected form the
  // self-loop is skipped so that make_undirected has nothing to delete. The hidden edge is added
  // after the conversion. Hiding node 3 also hides the edges at it.
  explicit Messy(bool undirected) {
    v = addNodes(G, 6);
    G.del_node(v[1]);
    G.del_node(v[4]);
    v[1] = G.new_node();  // index 4, at the end
    v[4] = nullptr;
    edge a = G.new_edge(v[0], v[2]);
    edge b = G.new_edge(v[2], v[0]);
    G.new_edge(v[3], v[5]);
    edge c = G.new_edge(v[5], v[1]);
    G.new_edge(v[1], v[0]);
    G.new_edge(v[2], v[1]);
    G.new_edge(v[2], v[3]);
    if (!undirected) G.new_edge(v[3], v[3]);
    G.set_reversal(a, b);
    G.del_edge(c);
    G.new_edge(v[0], v[3]);  // takes c's index
    if (undirected) G.make_undirected();
    hidden_edge = G.new_edge(v[5], v[0]);
    G.hide_edge(hidden_edge);
    G.hide_node(v[3]);
  }
  graph G;
  std::vector<node> v;
  edge hidden_edge = nullptr;
};

// The copy's objects in G's orders, numbered 0, 1, ...; lists equal through that numbering.
void expectCopyOf(const graph& G, const graph& C, const char* what) {
  // A copy must have only the visible objects, numbered 0, 1, ... in G's list order, with no
  // hidden or free records. node_rank and edge_rank turn an index of G into that number, and -1
  // stays for objects that are not copied.
  EXPECT_EQ(graphDefect(C), "") << what;
  EXPECT_EQ(C.undirected, G.undirected) << what;
  ASSERT_EQ(C.number_of_nodes(), G.number_of_nodes()) << what;
  ASSERT_EQ(C.number_of_edges(), G.number_of_edges()) << what;
  EXPECT_TRUE(C.v_hidden.empty() && C.e_hidden.empty() && C.v_free.empty() && C.e_free.empty()) << what;
  std::vector<int> node_rank(static_cast<size_t>(G.max_node_index + 1), -1);
  std::vector<int> edge_rank(static_cast<size_t>(G.max_edge_index + 1), -1);
  int k = 0;
  for (int i : nodeIds(G.v_list)) node_rank[static_cast<size_t>(i)] = k++;
  k = 0;
  for (int i : edgeIds(G.e_list)) edge_rank[static_cast<size_t>(i)] = k++;
  auto mapped = [&](const Ids& ids) {
    Ids out;
    for (int i : ids) out.push_back(edge_rank[static_cast<size_t>(i)]);
    return out;
  };
  Ids order(static_cast<size_t>(G.number_of_nodes()));
  for (size_t i = 0; i < order.size(); i++) order[i] = static_cast<int>(i);
  EXPECT_EQ(nodeIds(C.v_list), order) << what;
  order.resize(static_cast<size_t>(G.number_of_edges()));
  for (size_t i = 0; i < order.size(); i++) order[i] = static_cast<int>(i);
  EXPECT_EQ(edgeIds(C.e_list), order) << what;
  // Walks both node lists in step and compares each adjacency list after mapping G's edge indices.
  graphlib::graph_object* x = G.v_list.head;
  graphlib::graph_object* y = C.v_list.head;
  for (; x && y; x = x->succ, y = y->succ) {
    for (int i = 0; i < 2; i++)
      EXPECT_EQ(adjIds(static_cast<node>(y), i), mapped(adjIds(static_cast<node>(x), i))) << what;
  }
  graphlib::graph_object* e = G.e_list.head;
  graphlib::graph_object* f = C.e_list.head;
  for (; e && f; e = e->succ, f = f->succ) {
    edge ge = static_cast<edge>(e), ce = static_cast<edge>(f);
    EXPECT_EQ(ce->source->index(), node_rank[static_cast<size_t>(ge->source->index())]) << what;
    EXPECT_EQ(ce->target->index(), node_rank[static_cast<size_t>(ge->target->index())]) << what;
    // A reversal whose partner is hidden in G has nothing to point to in the copy, so it must be
    // nil there.
    if (ge->rev && !ge->rev->hidden())
      EXPECT_EQ(ce->rev->index(), edge_rank[static_cast<size_t>(ge->rev->index())]) << what;
    else
      EXPECT_EQ(ce->rev, nullptr) << what;
  }
}

TEST(Graph, CopyRebuildsTheVisibleStructure) {
  for (bool undirected : {false, true}) {
    Messy m(undirected);
    ASSERT_EQ(graphDefect(m.G), "");
    graph C(m.G);
    expectCopyOf(m.G, C, undirected ? "undirected copy" : "directed copy");
    EXPECT_TRUE(C.events_enabled);
    // With events turned off in the source, the copy is built with events off as well.
    m.G.disable_events();
    graph D(m.G);
    EXPECT_FALSE(D.events_enabled);
  }
}

TEST(Graph, AssignmentReplacesTheTargetAndKeepsItsMaps) {
  for (bool undirected : {false, true}) {
    Messy m(undirected);
    graph T;
    std::vector<node> t = addNodes(T, 4);
    T.new_edge(t[0], t[1]);
    T.hide_node(t[2]);
    // mark is registered with T. Assignment must keep that registration, which is checked through
    // the length of maps[0].
    graphlib::node_array<int> mark(T, 5);
    T = m.G;
    expectCopyOf(m.G, T, undirected ? "undirected assignment" : "directed assignment");
    EXPECT_EQ(T.reg.maps[0].length(), 1) << "the target's maps stay registered";
    // Self-assignment must leave T as it was.
    T = *&T;
    expectCopyOf(m.G, T, "self-assignment");
  }
}

TEST(Graph, AssignmentKeepsTheTargetsDataSlots) {
  graph G(0, 0);
  graph T(2, 1);
  graphlib::node_array<int> slotted;
  // slotted takes data slot 1 of T's node records.
  slotted.init(&T, 0, 0, true);
  ASSERT_EQ(slotted.slot, 1);
  std::vector<node> v = addNodes(G, 3);
  G.new_edge(v[0], v[1]);
  T = G;
  // G has no node slots. If assignment took G's count, the new records would have no slot 1 for
  // slotted to read.
  EXPECT_EQ(T.data_slots[0], 2) << "slot 1 must stay inside every record";
  EXPECT_EQ(T.data_slots[1], 1);
  EXPECT_EQ(slotted[static_cast<node>(T.v_list.head)], 0);
  EXPECT_EQ(graphDefect(T), "");
}

TEST(Graph, JoinRenumbersAndTakesEverything) {
  RecordingGraph G;
  addNodes(G, 3);
  RecordingGraph H;
  std::vector<node> h = addNodes(H, 3);
  edge he = H.new_edge(h[0], h[2]);
  edge hx = H.new_edge(h[2], h[0]);
  H.del_node(h[1]);
  H.hide_edge(hx);
  // take() empties the call logs so that only the join's events are compared.
  G.take();
  H.take();
  G.join(H);
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(graphDefect(H), "");
  // G's nodes 0..2 are followed by H's visible h0 and h2 as 3 and 4. H's deleted h1 is renumbered
  // 5 after them. G had no edges, so H's edges start again at 0, and the hidden one stays hidden.
  EXPECT_EQ(nodeIds(G.v_list), (Ids{0, 1, 2, 3, 4}));
  EXPECT_EQ(h[1]->index(), 5) << "the deleted node is numbered after the visible ones";
  EXPECT_EQ(G.max_node_index, 5);
  EXPECT_EQ(he->index(), 0);
  EXPECT_EQ(hx->index(), 1);
  EXPECT_TRUE(hx->hidden());
  EXPECT_EQ(G.max_edge_index, 1);
  EXPECT_EQ(h[0]->owner, &G);
  // H is left empty with every maximum index reset to -1, and its records now belong to G.
  EXPECT_EQ(H.number_of_nodes(), 0);
  EXPECT_TRUE(H.v_free.empty() && H.e_hidden.empty());
  EXPECT_EQ(H.max_node_index, -1);
  EXPECT_EQ(H.max_edge_index, -1);
  EXPECT_EQ(H.max_face_index, -1);
  EXPECT_EQ(G.take(), (std::vector<std::string>{"pre_join_from", "post_join_from(2)"}));
  EXPECT_EQ(H.take(), (std::vector<std::string>{"pre_join_to", "post_join_to(2)"}));
  // Restoring and deleting moved objects afterwards checks that they work as G's own.
  G.restore_edge(hx);
  G.del_node(h[0]);
  EXPECT_EQ(graphDefect(G), "");

  G.join(G);
  EXPECT_EQ(graphDefect(G), "") << "joining a graph with itself changes nothing";
  EXPECT_EQ(G.number_of_nodes(), 4);
}

TEST(Graph, JoinRefusesDifferentKinds) {
  graph G(1, 1);
  graph U(1, 1);
  U.make_undirected();
  graph S(2, 0);
  RecordingErrorHandler handler(RecordingErrorHandler::Mode::Return);
  // Mixing directed and undirected graphs is refused, and so are different data sizes. S differs
  // from G in both node and edge slot counts, and the data-size message is recorded twice.
  G.join(U);
  G.join(S);
  EXPECT_EQ(handler.errors(),
            (std::vector<GraphlibError>{
                {1, "graph::join(G): cannot merge directed with undirected graph."},
                {1, "graph::join(G): cannot merge graphs with different data sizes."},
                {1, "graph::join(G): cannot merge graphs with different data sizes."},
            }));
}

TEST(Graph, ClearRestoresHiddenObjectsThenEmptiesTheGraph) {
  RecordingGraph G;
  std::vector<node> v = addNodes(G, 3);
  edge a = G.new_edge(v[0], v[1]);
  G.new_edge(v[1], v[2]);
  G.hide_edge(a);
  G.hide_node(v[2]);
  G.new_face(nullptr);
  G.take();
  // clear first restores hidden objects with their events: node 2, then edge 0, then edge 1, which
  // was hidden together with node 2. Only then does it empty the graph.
  G.clear();
  std::vector<std::string> calls = G.take();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), "pre_clear");
  EXPECT_EQ(calls.back(), "post_clear");
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end() - 1),
            (std::vector<std::string>{"pre_restore_node(2)", "post_restore_node(2)", "pre_restore_edge(0)",
                                      "post_restore_edge(0)", "pre_restore_edge(1)", "post_restore_edge(1)"}));
  EXPECT_EQ(G.max_node_index, -1);
  EXPECT_EQ(G.max_edge_index, -1);
  EXPECT_EQ(G.max_face_index, -1);
  EXPECT_EQ(graphDefect(G), "");
  node x = G.new_node();
  // After clear, numbering starts again at 0.
  EXPECT_EQ(x->index(), 0);
  EXPECT_EQ(G.new_edge(x, x)->index(), 0);
  EXPECT_EQ(graphDefect(G), "");
}

TEST(Graph, DestructionGivesEveryRecordBack) {
  // Records the allocator's state. After every graph in the inner scope is destroyed, no
  // difference may remain.
  AllocatorBaseline baseline;
  {
    // Goes through copy, join, del_all_edges, clear and a face on a cleared graph, so that each
    // path gives its records back.
    for (bool undirected : {false, true}) {
      Messy m(undirected);
      graph C(m.G);
      graph J;
      if (undirected) J.make_undirected();
      addNodes(J, 2);
      J.join(C);
      J.del_all_edges();
      graph K(m.G);
      K.clear();
      K.new_face(nullptr);
    }
  }
  EXPECT_EQ(baseline.changes(), std::vector<std::string>());
}

TEST(Graph, DeletingAHiddenNodeWithEdgesToAnotherHiddenNode) {
  RecordingGraph G;
  std::vector<node> v = addNodes(G, 3);
  // Edges: a is 0->1, b is 2->0, c is 0->0. Hiding v[1] and then v[0] hides all three. a connects
  // two hidden nodes and c is a self-loop, and each must be deleted exactly once.
  auto [a, b, c] = addEdges(G, v, {{0, 1}, {2, 0}, {0, 0}});
  G.hide_node(v[1]);
  G.hide_node(v[0]);
  ASSERT_EQ(graphDefect(G), "");
  G.take();
  G.del_node(v[0]);
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(G.number_of_nodes(), 1);
  EXPECT_EQ(G.number_of_edges(), 0);
  EXPECT_TRUE(G.e_hidden.empty());
  // All three records go to the free list, and none stays in the hidden list.
  EXPECT_EQ(G.e_free.count, 3);
  std::vector<std::string> calls = G.take();
  EXPECT_EQ(calls.front(), "start_del_node(0)");
  EXPECT_EQ(calls.back(), "post_del_node");
  for (edge e : {a, b, c}) {
    std::string pre = "pre_del_edge(" + std::to_string(e->index()) + ")";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), pre), 1) << pre;
  }
  G.restore_node(v[1]);
  EXPECT_EQ(graphDefect(G), "");
}

TEST(Graph, DelNodeOfAVisibleNodeTakesItsHiddenEdges) {
  RecordingGraph G;
  std::vector<node> v = addNodes(G, 3);
  // a and b touch node 0, while keep (1->2) does not. Deleting node 0 must also delete its hidden
  // edges, in the event order shown. Only keep stays hidden.
  auto [a, b, keep] = addEdges(G, v, {{0, 1}, {2, 0}, {1, 2}});
  G.hide_edge(a);
  G.hide_edge(b);
  G.hide_edge(keep);
  G.take();
  G.del_node(v[0]);
  EXPECT_EQ(graphDefect(G), "") << "no hidden edge may keep a deleted end";
  EXPECT_EQ(G.take(), (std::vector<std::string>{"start_del_node(0)", "pre_del_edge(0)", "post_del_edge(0,1)",
                                                "pre_del_edge(1)", "post_del_edge(2,0)", "pre_del_node(0)",
                                                "post_del_node"}));
  EXPECT_EQ(G.e_hidden.count, 1);
  G.restore_all_edges();
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(G.number_of_edges(), 1);
}

TEST(Graph, DelEdgeOfAHiddenEdgeAtAHiddenNode) {
  graph G;
  std::vector<node> v = addNodes(G, 2);
  edge a = G.new_edge(v[0], v[1]);
  // Hiding node 1 also hides a, so this deletes a hidden edge whose end is hidden.
  G.hide_node(v[1]);
  G.del_edge(a);
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(G.e_free.count, 1);
}

TEST(Graph, DelAllEdgesWithHiddenEdgesAtHiddenNodes) {
  graph G;
  std::vector<node> v = addNodes(G, 3);
  edge c = addEdges(G, v, {{0, 1}, {1, 2}, {2, 0}})[2];
  // c is hidden on its own, and hiding v[1] hides edges 0 and 1. del_all_edges must remove hidden
  // edges too, so restoring v[1] brings no edge back and numbering restarts at 0.
  G.hide_edge(c);
  G.hide_node(v[1]);
  G.del_all_edges();
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(G.max_edge_index, -1);
  EXPECT_EQ(G.number_of_edges(), 0);
  G.restore_node(v[1]);
  EXPECT_EQ(G.new_edge(v[1], v[0])->index(), 0);
  EXPECT_EQ(graphDefect(G), "");
}

TEST(Graph, MergeNodes) {
  graph G;
  std::vector<node> v = addNodes(G, 4);
  auto [uo, ui, uv, vo, vi, vo2] = addEdges(G, v, {{0, 2}, {2, 0}, {0, 1}, {1, 3}, {3, 1}, {1, 2}});
  // v[1]'s out-edges are appended after v[0]'s, and its in-edges after v[0]'s in-edges. The call
  // returns the node that remains.
  EXPECT_EQ(G.merge_nodes(v[0], v[1]), v[0]);
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(outIds(v[0]), (Ids{uo->index(), uv->index(), vo->index(), vo2->index()}));
  EXPECT_EQ(inIds(v[0]), (Ids{ui->index(), uv->index(), vi->index()}));
  EXPECT_EQ(uv->source, v[0]);
  EXPECT_EQ(uv->target, v[0]) << "the edge between them becomes a self-loop";
  EXPECT_EQ(G.number_of_nodes(), 3);
  EXPECT_EQ(G.merge_nodes(v[0], v[0]), v[0]);
  EXPECT_EQ(graphDefect(G), "") << "merging a node with itself changes nothing";
  edge hidden = G.new_edge(v[3], v[2]);
  G.hide_edge(hidden);
  G.merge_nodes(v[0], v[3]);
  EXPECT_EQ(graphDefect(G), "");
  // The hidden edge's source is moved even though it is not in any visible list. When restored, it
  // comes first in v[0]'s out-list.
  EXPECT_EQ(hidden->source, v[0]) << "a hidden edge follows its end into the merged node";
  G.restore_edge(hidden);
  EXPECT_EQ(static_cast<edge>(v[0]->first_adj_edge[0]), hidden);

  graph H;
  std::vector<node> w = addNodes(H, 3);
  auto [a, b, c, d, f] = addEdges(H, w, {{0, 2}, {0, 2}, {1, 2}, {2, 1}, {1, 0}});
  // Passing an edge merges w1 into that edge's source and inserts w1's out-edges right after the
  // edge. w0's out-list {a,b} becomes {a,c,f,b}. The in-edges are appended, giving {f,d}.
  H.merge_nodes(a, w[1]);
  EXPECT_EQ(graphDefect(H), "");
  EXPECT_EQ(outIds(w[0]), (Ids{a->index(), c->index(), f->index(), b->index()}));
  EXPECT_EQ(inIds(w[0]), (Ids{f->index(), d->index()}));
  H.merge_nodes(b, w[2]);  // b is last: a plain merge
  EXPECT_EQ(graphDefect(H), "");
  EXPECT_EQ(H.number_of_nodes(), 1);
}

TEST(Graph, SplitEdgeKeepsBothPlaces) {
  for (bool undirected : {false, true}) {
    RecordingGraph G;
    std::vector<node> v = addNodes(G, 3);
    auto [before, e, after, other] = addEdges(G, v, {{0, 1}, {0, 1}, {0, 1}, {2, 1}});
    if (undirected) G.make_undirected();
    G.take();
    edge e1 = nullptr, e2 = nullptr;
    // e keeps its record and becomes v0->u. The new e2 (u->v1) takes e's old place in v1's list,
    // between before and after. The new node u is appended to v_list.
    node u = G.split_edge(e, nullptr, e1, e2);
    EXPECT_EQ(graphDefect(G), "") << undirected;
    EXPECT_TRUE(G.calls.empty()) << "splitting raises no events";
    EXPECT_EQ(e1, e);
    EXPECT_EQ(e->source, v[0]);
    EXPECT_EQ(e->target, u);
    EXPECT_EQ(e2->source, u);
    EXPECT_EQ(e2->target, v[1]);
    EXPECT_EQ(static_cast<node>(G.v_list.tail), u);
    EXPECT_EQ(outIds(v[0]), (Ids{before->index(), e->index(), after->index()}));
    int L = undirected ? 0 : 1;
    EXPECT_EQ(adjIds(v[1], L), (Ids{before->index(), e2->index(), after->index(), other->index()}));
    if (undirected)
      EXPECT_EQ(adjIds(u, 0), (Ids{e->index(), e2->index()}));
    else {
      EXPECT_EQ(outIds(u), Ids{e2->index()});
      EXPECT_EQ(inIds(u), Ids{e->index()});
    }
  }
}

TEST(Graph, CopyAndClearEntriesWalkVisibleThenHiddenObjects) {
  struct Counting : graph {
    mutable std::vector<std::string> seen;
    void copy_node_entry(void*& x) const override { seen.push_back("cn" + std::to_string(reinterpret_cast<long>(x))); }
    void copy_edge_entry(void*& x) const override { seen.push_back("ce" + std::to_string(reinterpret_cast<long>(x))); }
    void clear_node_entry(void*& x) const override { seen.push_back("xn" + std::to_string(reinterpret_cast<long>(x))); }
    void clear_edge_entry(void*& x) const override { seen.push_back("xe" + std::to_string(reinterpret_cast<long>(x))); }
  } G;
  node a = G.new_node(reinterpret_cast<void*>(1));
  node b = G.new_node(reinterpret_cast<void*>(2));
  G.new_edge(a, b, reinterpret_cast<void*>(3));
  G.new_edge(b, a, reinterpret_cast<void*>(4));
  // Hiding a also hides both edges, since each touches a. The node order shows that visible nodes
  // (b, data 2) are walked before hidden ones (a, data 1). Both hooks walk in the same order.
  G.hide_node(a);
  G.copy_all_entries();
  EXPECT_EQ(G.seen, (std::vector<std::string>{"cn2", "cn1", "ce3", "ce4"}));
  G.seen.clear();
  G.clear_all_entries();
  EXPECT_EQ(G.seen, (std::vector<std::string>{"xn2", "xn1", "xe3", "xe4"}));
}

TEST(GraphDeathTest, DefaultHandlerEndsTheProcessOnAForeignNode) {
  graph G;
  graph H;
  node x = H.new_node();
  // The default handler prints its header and the message and ends the process. The parentheses
  // are escaped because the pattern is a regular expression.
  EXPECT_DEATH(G.del_node(x), "GRAPHLIB ERROR HANDLER\n\tdel_node\\(v\\): v is not in G");
}

TEST(Graph, PrintEdge) {
  graph G;
  node a = G.new_node();
  node b = G.new_node();
  edge e = G.new_edge(a, b);
  std::ostringstream directed;
  // Edges print as node indices in brackets: an arrow for a directed graph and "====" for an
  // undirected one.
  G.print_edge(e, directed);
  EXPECT_EQ(directed.str(), "[0]---->[1]");
  G.make_undirected();
  std::ostringstream undirected;
  G.print_edge(e, undirected);
  EXPECT_EQ(undirected.str(), "[0]====[1]");
}

}  // namespace
