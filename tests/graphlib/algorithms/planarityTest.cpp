/*
 * Checks the planarity tests (Is_Planar, PLANAR, BL_PLANAR, make_planar_map) and the embedding
 * steps PLAN_EMBED_K and PLAN_EMBED against named graphs and random planar and non-planar families
 * from planar_families. A plain test runs on a graph built one way and must leave it exactly as
 * Snapshot recorded it. An embedding runs on a bidirected copy: it must keep the multiset of edge
 * ends, and a planar answer must come with a rotation that embeddingDefect accepts. Error paths
 * run under a RecordingErrorHandler, in throwing or returning mode, and check both the message and
 * that the graph did not change. Long paths, cycles and deep families check that the code does not
 * depend on recursion depth, and a disabled test prints timings.
 */
#include "graphlib/algorithms/planarity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sstream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "GraphInvariants.h"
#include "GraphTestSupport.h"
#include "RecordingErrorHandler.h"
#include "graphlib/algorithms/graph_properties.h"
#include "graphlib/algorithms/st_number.h"
#include "tests/graphlib/algorithms/PlanarFamilies.h"

namespace {

using graphlib::edge;
using graphlib::graph;
using graphlib::node;
using planar_families::Pairs;
using planar_families::Rng;
using planar_families::Snapshot;
using testing_support::graphDefect;
using testing_support::RecordingErrorHandler;

Pairs petersen() {
  // The outer 5-cycle i-(i+1)%5, the spokes i-(i+5), and the inner pentagram joining i+5 to
  // (i+2)%5+5; for i = 0 the edges are 0-1, 0-5 and 5-7, giving 15 edges over 10 nodes.
  Pairs p{10, {}};
  for (int i = 0; i < 5; i++) {
    p.edges.emplace_back(i, (i + 1) % 5);
    p.edges.emplace_back(i, i + 5);
    p.edges.emplace_back(i + 5, (i + 2) % 5 + 5);
  }
  return p;
}

Pairs withoutFirstEdge(Pairs p) {
  // The parameter is taken by value, so the caller's list is left as it was; K5 and K3,3 look the
  // same from every edge, so it does not matter which edge comes first.
  p.edges.erase(p.edges.begin());
  return p;
}

// Two copies side by side; with share, the second copy's node 0 is the first's.
Pairs twoCopies(const Pairs& g, bool share) {
  Pairs p = g;
  // With share the copy's nodes 1..n-1 move up by n-1 and its node 0 maps to 0; for K4 that gives
  // offset 3, 7 nodes, and copy nodes 0, 4, 5, 6.
  int offset = share ? g.n - 1 : g.n;
  p.n = g.n + offset;
  for (const auto& e : g.edges) {
    auto name = [&](int v) { return share && v == 0 ? 0 : v + offset; };
    p.edges.emplace_back(name(e.first), name(e.second));
  }
  return p;
}

// The plain test must leave G exactly as it was; with embed, a planar answer
// must come with a planar map of the same edges.
void expectAnswer(const Pairs& p, bool planar, const std::string& what) {
  SCOPED_TRACE(what);
  graph G;
  planar_families::build(G, p, false);
  // Records the graph before the plain test, which must not add, remove or reorder anything.
  Snapshot before(G);
  EXPECT_EQ(graphlib::BL_PLANAR(G, false), planar);
  EXPECT_TRUE(before == Snapshot(G));
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(graphlib::Is_Planar(G), planar);
  EXPECT_EQ(graphlib::PLANAR(G, false), planar);

  graph M;
  // Built as a bidirected copy, which is what the embedding form needs.
  planar_families::build(M, p, true);
  std::multiset<std::pair<int, int>> ends = planar_families::endsOf(M);
  EXPECT_EQ(graphlib::BL_PLANAR(M, true), planar);
  EXPECT_EQ(graphDefect(M), "");
  EXPECT_TRUE(planar_families::endsOf(M) == ends) << "the embedding changed the edges";
  // Only a planar answer promises a planar rotation; a refused embedding is checked here only for
  // keeping its edges.
  if (planar) {
    EXPECT_EQ(planar_families::embeddingDefect(M), "");
  }
}

TEST(PlanarityTest, KnownGraphs) {
  struct Case {
    const char* name;
    Pairs graph;
    bool planar;
  };
  // K5, K3,3 and the Petersen graph are not planar. Removing one edge from K5 or K3,3 makes it
  // planar. A cut node or a second component keeps a planar graph planar and a non-planar graph
  // non-planar.
  const Case cases[] = {
      {"K4", planar_families::complete(4), true},
      {"K5", planar_families::complete(5), false},
      {"K5 minus an edge", withoutFirstEdge(planar_families::complete(5)), true},
      {"K3,3", planar_families::completeBipartite(3, 3), false},
      {"K3,3 minus an edge", withoutFirstEdge(planar_families::completeBipartite(3, 3)), true},
      {"K2,7", planar_families::completeBipartite(2, 7), true},
      {"Petersen graph", petersen(), false},
      {"two K4 apart", twoCopies(planar_families::complete(4), false), true},
      {"two K4 sharing a cut node", twoCopies(planar_families::complete(4), true), true},
      {"two K5 minus an edge sharing a cut node", twoCopies(withoutFirstEdge(planar_families::complete(5)), true),
       true},
      {"K5 beside a K4", [] {
         Pairs p = planar_families::complete(5);
         // The K4 is moved to nodes 5..8, so it is a second component beside the K5.
         for (const auto& e : planar_families::complete(4).edges) p.edges.emplace_back(e.first + 5, e.second + 5);
         p.n = 9;
         return p;
       }(),
       false},
      {"K3,3 with isolated nodes", [] {
         Pairs p = planar_families::completeBipartite(3, 3);
         // Three extra nodes with no edges must not change the answer.
         p.n += 3;
         return p;
       }(),
       false},
      {"6x6 grid", planar_families::grid(6, 6), true},
      {"a path", planar_families::grid(1, 9), true},
  };
  for (const Case& c : cases) expectAnswer(c.graph, c.planar, c.name);
}

TEST(PlanarityTest, PlanarFamiliesAreEmbedded) {
  // A fixed seed makes each failing case reproducible.
  Rng rng(1907);
  for (int round = 0; round < 4; round++) {
    for (int n : {5, 12, 40, 90}) {
      struct Family {
        const char* name;
        std::function<Pairs()> make;
      };
      const Family families[] = {
          {"triangulation", [&] { return planar_families::triangulation(n, rng); }},
          {"grid", [&] { return planar_families::grid(2 + n / 10, 2 + n / 7); }},
          {"tree", [&] { return planar_families::tree(n, rng); }},
          {"outerplanar", [&] { return planar_families::outerplanar(n, rng); }},
          {"random planar", [&] { return planar_families::randomPlanar(n, rng); }},
      };
      for (const Family& f : families)
        expectAnswer(planar_families::shuffled(f.make(), rng), true, f.name + (" n=" + std::to_string(n)));
    }
  }
}

TEST(PlanarityTest, NonPlanarFamiliesAreRefused) {
  Rng rng(1908);
  for (int round = 0; round < 6; round++) {
    for (int n : {6, 15, 40}) {
      struct Family {
        const char* name;
        std::function<Pairs()> make;
      };
      const Family families[] = {
          {"K5 subdivision", [&] { return planar_families::subdivide(planar_families::complete(5), 3, rng); }},
          {"K3,3 subdivision",
           [&] { return planar_families::subdivide(planar_families::completeBipartite(3, 3), 3, rng); }},
          {"dense", [&] { return planar_families::dense(n, rng); }},
          {"triangulation plus an edge", [&] { return planar_families::triangulationPlusEdge(n, rng); }},
      };
      for (const Family& f : families)
        expectAnswer(planar_families::shuffled(f.make(), rng), false, f.name + (" n=" + std::to_string(n)));
    }
  }
}

TEST(PlanarityTest, EmbeddingCheckRejectsABrokenRotation) {
  graph G;
  planar_families::build(G, planar_families::complete(4), true);
  // Bidirected K4 must embed and pass the embedding check before it is broken on purpose.
  ASSERT_TRUE(graphlib::BL_PLANAR(G, true));
  ASSERT_EQ(planar_families::embeddingDefect(G), "");
  // K4 has only its planar rotation and the mirror image: turning one node
  // around gives a rotation on the torus.
  node v = static_cast<node>(G.v_list.head);
  std::vector<edge> order;
  std::vector<size_t> at_v;
  for (graphlib::graph_object* x = G.e_list.head; x; x = x->succ) {
    // Records where v's out-edges sit in the edge list, so only their relative order is changed.
    if (static_cast<edge>(x)->source == v) at_v.push_back(order.size());
    order.push_back(static_cast<edge>(x));
  }
  ASSERT_EQ(at_v.size(), 3u);
  // With three out-edges, swapping the first and the third reverses v's cyclic order and leaves
  // every other node as it was.
  std::swap(order[at_v[0]], order[at_v[2]]);
  graphlib::list<edge> L;
  for (edge e : order) L.append(e);
  G.sort_edges(L);
  EXPECT_NE(planar_families::embeddingDefect(G), "");
  // Deleting the reverse of an edge leaves that edge without a partner, which the check must also
  // reject.
  G.del_edge(static_cast<edge>(G.e_list.head)->rev);
  EXPECT_NE(planar_families::embeddingDefect(G), "");
}

TEST(PlanarityTest, NonPlanarEmbedKeepsTheListOrder) {
  graph G;
  planar_families::build(G, planar_families::complete(5), true);
  // K5 cannot embed; afterwards its adjacency lists and edges must equal those of a freshly built
  // K5, so the failed run left the lists in their built order.
  EXPECT_FALSE(graphlib::BL_PLANAR(G, true));
  Snapshot paired(G);
  std::vector<std::vector<int>> lists = paired.adjacency;
  graph H;
  planar_families::build(H, planar_families::complete(5), true);
  EXPECT_EQ(Snapshot(H).adjacency, lists);
  EXPECT_EQ(Snapshot(H).edges, paired.edges);
}

TEST(PlanarityTest, AtMostFourNodesAlwaysPassThePlainTest) {
  // Self-loops and parallel edges included: such graphs are planar.
  Rng rng(404);
  for (int round = 0; round < 60; round++) {
    graph G;
    // K4 is planar, so every graph on at most four nodes is planar, whatever loops or repeated
    // edges the up to 14 draws bring.
    int n = planar_families::pick(rng, 1, 4);
    std::vector<node> v;
    for (int i = 0; i < n; i++) v.push_back(G.new_node());
    for (int m = planar_families::pick(rng, 1, 14); m > 0; m--)
      testing_support::newDrawnEdge(G, [&] { return v[static_cast<size_t>(planar_families::pick(rng, 0, n - 1))]; });
    Snapshot before(G);
    EXPECT_TRUE(graphlib::BL_PLANAR(G, false));
    EXPECT_TRUE(before == Snapshot(G));
    EXPECT_EQ(graphDefect(G), "");
  }
}

TEST(PlanarityTest, EdgelessGraphsArePlanarAndUntouched) {
  for (int n : {0, 1, 2, 7, 60}) {
    for (bool embed : {false, true}) {
      graph G;
      for (int i = 0; i < n; i++) G.new_node();
      // An unchanged max_edge_index shows that no auxiliary edges were made, not even temporarily,
      // for any of the node counts 0 to 60.
      int max_edge = G.max_edge_index;
      EXPECT_TRUE(graphlib::BL_PLANAR(G, embed)) << n;
      EXPECT_EQ(G.number_of_edges(), 0);
      EXPECT_EQ(G.max_edge_index, max_edge);
      EXPECT_EQ(G.number_of_nodes(), n);
    }
  }
}

TEST(PlanarityTest, AuxiliaryEdgesAreDeletedAgain) {
  // Disconnected and with cut nodes: the test adds edges and deletes them;
  // the graph keeps its edges while its index bound may grow.
  Rng rng(77);
  // A shuffled 30-node tree plus 5 isolated nodes has cut nodes and several components, so the
  // test must add edges to connect it.
  Pairs p = planar_families::shuffled(planar_families::tree(30, rng), rng);
  p.n += 5;
  graph G;
  planar_families::build(G, p, false);
  Snapshot before(G);
  int max_edge = G.max_edge_index;
  EXPECT_TRUE(graphlib::BL_PLANAR(G, false));
  EXPECT_TRUE(before == Snapshot(G));
  EXPECT_EQ(graphDefect(G), "");
  // The higher bound is the trace of the added and deleted edges.
  EXPECT_GT(G.max_edge_index, max_edge);
  // Freed indices come back: the next edge reuses one of them.
  node a = static_cast<node>(G.v_list.head);
  // A loop on the first node; its index must stay within the bound.
  edge e = G.new_edge(a, a);
  EXPECT_LE(e->index(), G.max_edge_index);
  EXPECT_EQ(graphDefect(G), "");
}

TEST(PlanarityTest, EmbeddingIsRefusedForAGraphThatIsNotBidirected) {
  {
    // The default handler mode raises, and raisedBy returns the raised error as code 1 and
    // message.
    RecordingErrorHandler handler;
    graph G;
    planar_families::build(G, planar_families::complete(4), false);
    EXPECT_EQ(handler.raisedBy([&] { graphlib::BL_PLANAR(G, true); }),
              (testing_support::GraphlibError{1, "BL_PLANAR: can only embed maps."}));
  }
  // In returning mode the call gives false instead, and exactly one error must be recorded.
  RecordingErrorHandler handler(RecordingErrorHandler::Mode::Return);
  graph G;
  planar_families::build(G, planar_families::complete(4), false);
  Snapshot before(G);
  EXPECT_FALSE(graphlib::BL_PLANAR(G, true));
  ASSERT_EQ(handler.size(), 1u);
  EXPECT_EQ(handler.last().message, "BL_PLANAR: can only embed maps.");
  EXPECT_EQ(Snapshot(G).adjacency, before.adjacency);
  // The graph built one way has K4's 6 edges and none were added.
  EXPECT_EQ(G.number_of_edges(), 6);
  EXPECT_EQ(graphDefect(G), "");
}

TEST(PlanarityTest, MakePlanarMap) {
  struct Case {
    const char* name;
    Pairs graph;
    bool bidirected;
    int components;
    const char* error;  // nullptr: becomes a planar map with faces
  };
  Rng rng(5);
  const Case cases[] = {
      {"triangulation", planar_families::triangulation(30, rng), true, 1, nullptr},
      {"two grids", twoCopies(planar_families::grid(3, 4), false), true, 2, nullptr},
      {"K5", planar_families::complete(5), true, 1, "graph::make_planar_map: Graph is not planar."},
      {"K4 one way", planar_families::complete(4), false, 1, "graph::make_planar_map: graph is not bidirected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingErrorHandler handler(RecordingErrorHandler::Mode::Return);
    graph G;
    planar_families::build(G, c.graph, c.bidirected);
    G.make_planar_map();
    EXPECT_EQ(graphDefect(G), "");
    // For a map, Euler gives 2·components − nodes + edges/2 faces, since each edge is stored
    // twice: the 30-node triangulation has 168 edge records, so 2 − 30 + 84 = 56 faces.
    if (c.error == nullptr) {
      EXPECT_TRUE(handler.empty());
      EXPECT_EQ(planar_families::embeddingDefect(G), "");
      // Euler's formula per component gives the number of faces.
      EXPECT_EQ(G.number_of_faces(), 2 * c.components - G.number_of_nodes() + G.number_of_edges() / 2);
      // Every edge record must belong to a face.
      for (graphlib::graph_object* x = G.e_list.head; x; x = x->succ)
        EXPECT_NE(G.access_face(static_cast<edge>(x)), nullptr);
    } else {
      ASSERT_EQ(handler.size(), 1u);
      EXPECT_EQ(handler.last(), (testing_support::GraphlibError{1, c.error}));
      // A refused map gets no faces.
      EXPECT_EQ(G.number_of_faces(), 0);
    }
  }
}

TEST(PlanarityTest, FailedEmbeddingRunReportsItsProgressAndChangesNothing) {
  Rng rng(31);
  for (int round = 0; round < 10; round++) {
    graph G;
    // A triangulation with one more edge cannot be planar and is already biconnected, which is why
    // Make_Biconnected must add nothing.
    planar_families::build(G, planar_families::shuffled(planar_families::triangulationPlusEdge(25, rng), rng), true);
    ASSERT_TRUE(G.make_map());
    graphlib::list<edge> B;
    graphlib::Make_Biconnected(G, B);
    EXPECT_TRUE(B.empty());
    graphlib::node_array<int> numbers(G, 0);
    graphlib::list<node> L;
    graphlib::ST_NUMBERING(G, numbers, L, nullptr);
    std::vector<int> before;
    // Records the st-numbers in list order, to show that the failed embedding does not renumber or
    // reorder them.
    for (graphlib::dlink* it = L.first(); it; it = it->succ) before.push_back(numbers[L.contents(it)]);
    Snapshot graph_before(G);
    int k = graphlib::PLAN_EMBED_K(G, numbers, L);
    // PLAN_EMBED_K gives the number of steps that passed: at least the first, but fewer than all
    // nodes, because the graph is not planar.
    EXPECT_GE(k, 1);
    EXPECT_LT(k, G.number_of_nodes());
    EXPECT_FALSE(graphlib::PLAN_EMBED(G, numbers, L));
    std::vector<int> after;
    for (graphlib::dlink* it = L.first(); it; it = it->succ) after.push_back(numbers[L.contents(it)]);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(graph_before == Snapshot(G));
  }
}

TEST(PlanarityTest, EmbeddingStepsCountEveryNodeOfAnEdgelessGraph) {
  // Regression: an edgeless graph used to report one successful step
  // whatever its size, so the embedding answered "not planar".
  for (int n : {0, 1, 2, 6}) {
    graph G;
    graphlib::list<node> L;
    for (int i = 0; i < n; i++) L.append(G.new_node());
    graphlib::node_array<int> numbers(G, 0);
    int k = 1;
    // Numbers 1..n in list order, as an st-numbering would give; with no edges every step must
    // pass, so the count is n.
    for (graphlib::dlink* it = L.first(); it; it = it->succ) numbers[L.contents(it)] = k++;
    EXPECT_EQ(graphlib::PLAN_EMBED_K(G, numbers, L), n);
    EXPECT_TRUE(graphlib::PLAN_EMBED(G, numbers, L));
  }
}

// The st-list may leave out the nodes without edges: when every node of it
// passes, the graph is embedded all the same.
TEST(PlanarityTest, EmbeddingStepsTakeAListWithoutTheNodesWithoutEdges) {
  Rng rng(23);
  const Pairs tri = planar_families::shuffled(planar_families::triangulation(10, rng), rng);
  struct Case {
    const char* name;
    Pairs graph;
    std::vector<int> lone;  // nodes without edges, inserted at these positions in turn
  };
  const Case cases[] = {
      {"K4, one node first", planar_families::complete(4), {0}},
      {"K4, nodes among and last", planar_families::complete(4), {2, 5}},
      {"triangulation, nodes first, among and last", tri, {0, 6, 12}},
  };
  int scrambled = 0;  // inputs whose rotation was not planar to begin with
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Node i of the input becomes the i-th node that is not lone.
    std::vector<int> at;
    // Skips the slots taken by lone nodes; for K4 with lone {2, 5} the input nodes go to 0, 1, 3
    // and 4, with 6 nodes in all.
    for (int i = 0, v = 0; i < c.graph.n; i++, v++) {
      while (std::find(c.lone.begin(), c.lone.end(), v) != c.lone.end()) v++;
      at.push_back(v);
    }
    const Pairs p = planar_families::place(c.graph, at, c.graph.n + static_cast<int>(c.lone.size()));
    graph G;
    std::vector<node> v = planar_families::build(G, p, true);
    ASSERT_TRUE(G.make_map());
    // Counts the inputs whose rotation is not planar as built; the check at the end ensures that
    // at least one case needed real embedding work.
    if (planar_families::embeddingDefect(G) != "") scrambled++;
    const std::multiset<planar_families::Pair> ends = planar_families::endsOf(G);
    graphlib::node_array<int> numbers(G, 0);
    graphlib::list<node> L;
    // Numbering starts from the first out-edge of the first real node, and the list must hold only
    // the nodes that have edges.
    graphlib::ST_NUMBERING(G, numbers, L, v[static_cast<size_t>(at[0])]->first_adj_edge[0]);
    ASSERT_EQ(L.length(), c.graph.n);
    // Every listed node must pass, and the result must still be a planar map with the same edges.
    EXPECT_EQ(graphlib::PLAN_EMBED_K(G, numbers, L), c.graph.n);
    EXPECT_TRUE(planar_families::endsOf(G) == ends);
    EXPECT_EQ(planar_families::embeddingDefect(G), "");
    EXPECT_EQ(graphDefect(G), "");
  }
  EXPECT_GT(scrambled, 0) << "no input needed an embedding";
}

TEST(PlanarityTest, LongCycleIsEmbeddedWithoutDeepRecursion) {
  // The completion walk goes as deep as the cycle is long. The cycle is
  // already biconnected, so the test's steps are called directly.
  const int n = 80000;
  Pairs p{n, {}};
  // The edges are i -> (i+1) % n, and the bidirected build also adds their reverses.
  for (int i = 0; i < n; i++) p.edges.emplace_back(i, (i + 1) % n);
  graph G;
  planar_families::build(G, p, true);
  ASSERT_TRUE(G.make_map());
  graphlib::node_array<int> numbers(G, 0);
  graphlib::list<node> L;
  graphlib::ST_NUMBERING(G, numbers, L, nullptr);
  EXPECT_TRUE(graphlib::PLAN_EMBED(G, numbers, L));
  // Any rotation of a cycle is planar: what can go wrong is a lost edge.
  EXPECT_EQ(G.number_of_edges(), 2 * n);
  int in_lists = 0;
  // The out-degrees must add up to all 2n edge records, so no edge fell out of the adjacency
  // lists.
  for (graphlib::graph_object* x = G.v_list.head; x; x = x->succ) in_lists += G.outdeg(static_cast<node>(x));
  EXPECT_EQ(in_lists, 2 * n);
}

using planar_families::Entry;

class DeepPlanarInputs : public planar_families::DeepCase {};

// Inputs whose searches go as deep as the graph is long, at the default stack:
// the plain forms leave G exactly as it was, the embedding forms make a planar
// map of the same edges (with its faces for make_planar_map).
TEST_P(DeepPlanarInputs, ArePlanarAndEmbedded) {
  const Entry entry = this->entry();
  const Pairs p = input();
  RecordingErrorHandler handler;
  graph G;
  // The three plain entries get a one-way graph; the embedding entries get the bidirected build
  // they need.
  const bool plain = entry == Entry::IsPlanar || entry == Entry::Planar || entry == Entry::BlPlanar;
  planar_families::build(G, p, !plain);
  if (plain) {
    Snapshot before(G);
    bool planar = entry == Entry::IsPlanar ? graphlib::Is_Planar(G)
                  : entry == Entry::Planar ? graphlib::PLANAR(G, false)
                                           : graphlib::BL_PLANAR(G, false);
    EXPECT_TRUE(planar);
    EXPECT_TRUE(before == Snapshot(G));
    return;
  }
  const std::multiset<std::pair<int, int>> ends = planar_families::endsOf(G);
  if (entry == Entry::MakePlanarMap)
    G.make_planar_map();
  else
    EXPECT_TRUE(entry == Entry::PlanarEmbed ? graphlib::PLANAR(G, true) : graphlib::BL_PLANAR(G, true));
  EXPECT_TRUE(handler.empty());
  EXPECT_TRUE(planar_families::endsOf(G) == ends) << "the embedding changed the edges";
  EXPECT_EQ(planar_families::embeddingDefect(G), "");
  // Only make_planar_map builds faces, so only that entry has its faces checked.
  if (entry == Entry::MakePlanarMap) {
    // Every family is connected: Euler's formula gives the faces.
    EXPECT_EQ(G.number_of_faces(), 2 - G.number_of_nodes() + G.number_of_edges() / 2);
    for (graphlib::graph_object* x = G.e_list.head; x; x = x->succ)
      ASSERT_NE(G.access_face(static_cast<edge>(x)), nullptr);
  }
}

// Runs each deep family through each of the six entries.
INSTANTIATE_TEST_SUITE_P(
    Families, DeepPlanarInputs,
    testing::Combine(testing::ValuesIn(planar_families::deepPlanarFamilies()),
                     testing::Values(Entry::IsPlanar, Entry::Planar, Entry::BlPlanar, Entry::PlanarEmbed,
                                     Entry::BlPlanarEmbed, Entry::MakePlanarMap)),
    DeepPlanarInputs::name);

// The full 1000 x 1000 grid, for the test that copies it.
TEST(PlanarityTest, LargeGridIsPlanar) {
  const int side = planar_families::deepSize(1000, 300);
  graph G;
  planar_families::build(G, planar_families::grid(side, side), false);
  Snapshot before(G);
  EXPECT_TRUE(graphlib::Is_Planar(G));
  EXPECT_TRUE(before == Snapshot(G));
}

TEST(PlanarityTest, EmbeddingStepsRefuseAGraphThatIsNotAMap) {
  // In throwing mode raisedBy reports the message; in returning mode it reports an empty message
  // and PLAN_EMBED_K gives 0.
  for (auto mode : RecordingErrorHandler::modes) {
    RecordingErrorHandler handler(mode);
    graph G;
    planar_families::build(G, planar_families::complete(5), false);
    Snapshot before(G);
    graphlib::node_array<int> numbers(G, 0);
    graphlib::list<node> L;
    graphlib::ST_NUMBERING(G, numbers, L, nullptr);
    int k = -1;
    EXPECT_EQ(handler.raisedBy([&] { k = graphlib::PLAN_EMBED_K(G, numbers, L); }).message,
              mode == RecordingErrorHandler::Mode::Throw ? "PLAN_EMBED_K: graph is not a map." : "");
    if (mode == RecordingErrorHandler::Mode::Return) {
      EXPECT_EQ(k, 0);
      EXPECT_FALSE(graphlib::PLAN_EMBED(G, numbers, L));
      // One record from PLAN_EMBED_K and one from PLAN_EMBED, both with the same message.
      ASSERT_EQ(handler.size(), 2u);
      EXPECT_EQ(handler.last(), (testing_support::GraphlibError{1, "PLAN_EMBED_K: graph is not a map."}));
    }
    EXPECT_TRUE(before == Snapshot(G));
  }
}

// Run by hand (--gtest_also_run_disabled_tests, optimised build): the processor
// time per edge of the plain test and of the embedding should stay roughly
// constant as the triangulations grow. The pairing of the bidirected copy
// into a map is timed on its own.
TEST(PlanarityTest, DISABLED_LinearTimeOnTriangulations) {
  Rng rng(100000);
  // Converts the clock ticks between a and b to milliseconds.
  auto ms = [](std::clock_t a, std::clock_t b) { return 1000.0 * static_cast<double>(b - a) / CLOCKS_PER_SEC; };
  std::printf("%8s %8s %10s %10s %10s %10s %12s\n", "nodes", "edges", "test ms", "ns/edge", "embed ms", "ns/edge",
              "pairing ms");
  for (int n : {1000, 3000, 10000, 30000, 100000}) {
    Pairs p = planar_families::shuffled(planar_families::triangulation(n, rng), rng);
    graph G;
    planar_families::build(G, p, false);
    graph M;
    planar_families::build(M, p, true);
    // t0 to t1 times the plain test on G, t1 to t2 times the pairing of M, and t2 to t3 times the
    // embedding of M; ms · 1e6 / m gives ns per edge, so 3 ms over 300000 edges is 10 ns.
    std::clock_t t0 = std::clock();
    bool plain = graphlib::BL_PLANAR(G, false);
    std::clock_t t1 = std::clock();
    bool paired = M.make_map();
    std::clock_t t2 = std::clock();
    bool embedded = graphlib::BL_PLANAR(M, true);
    std::clock_t t3 = std::clock();
    EXPECT_TRUE(plain);
    EXPECT_TRUE(paired);
    EXPECT_TRUE(embedded);
    double m = static_cast<double>(p.edges.size());
    std::printf("%8d %8d %10.1f %10.1f %10.1f %10.1f %12.1f\n", n, static_cast<int>(p.edges.size()), ms(t0, t1),
                ms(t0, t1) * 1e6 / m, ms(t2, t3), ms(t2, t3) * 1e6 / m, ms(t1, t2));
  }
}

TEST(PlanarityTest, NodeArraysOfNodesHaveNoTextForm) {
  graph G;
  G.new_node();
  graphlib::node_array<node> A(G, nullptr);
  std::ostringstream out;
  // Writing must give back the same stream and produce no text.
  EXPECT_EQ(&(out << A), &out);
  EXPECT_EQ(out.str(), "");
  std::istringstream in("3 4");
  // Reading must consume nothing: the stream stays good and the next read still gets 3.
  EXPECT_EQ(&(in >> A), &in);
  EXPECT_TRUE(in.good());
  int x = 0;
  in >> x;
  EXPECT_EQ(x, 3);
}

}  // namespace
