/*
 * Unit tests for graph_map and the typed node, edge and face arrays built on it, checked against
 * the graph's registration lists and a defect check after changes. They cover how a table's size
 * follows the largest index, rounded up to a power of two. They check that growable maps resize
 * with the graph while fixed arrays keep their size, and that a write made through a held
 * reference survives one resize through the old table. Other tests cover how data slots are handed
 * out and given back, and how boxed entries are deep-copied and freed. A long random run compares
 * an edge map with a plain mirror.
 */
#include "graphlib/graph/graph_map.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "AllocatorUsage.h"
#include "GraphInvariants.h"
#include "GraphTestSupport.h"
#include "RecordingErrorHandler.h"
#include "graphlib/graph/graph.h"
#include "graphlib/graph/node_array.h"

namespace {

using graphlib::edge;
using graphlib::edge_array;
using graphlib::edge_map;
using graphlib::face;
using graphlib::face_array;
using graphlib::graph;
using graphlib::list;
using graphlib::node;
using graphlib::node_array;
using testing_support::addNodes;
using testing_support::items;
using testing_support::graphDefect;
using testing_support::GraphlibError;
using testing_support::RecordingErrorHandler;

typedef graphlib::graph_map<graph> graph_map;

TEST(GraphMap, NextPower) {
  graph_map M(nullptr, 0, 0);
  // Each pair is an input and the power of two it rounds up to; 0 stays 0 and negatives give 1,
  // while 1000 lies between 512 and 1024 and so gives 1024.
  const int cases[][2] = {{0, 0}, {1, 1}, {-3, 1}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {1000, 1024}};
  for (const auto& c : cases) EXPECT_EQ(M.next_power(c[0]), c[1]) << c[0];
}

TEST(GraphMap, TableSizeFollowsTheLargestIndex) {
  graph G;
  // With no nodes yet, no index needs a cell, so no table is allocated.
  node_array<int> none(G, 7);
  EXPECT_EQ(none.table, nullptr);
  EXPECT_EQ(none.table_size, 0);
  std::vector<node> v = addNodes(G, 5);
  node_array<int> A(G, 7);
  // Five nodes have indices 0 to 4, which round up to 8 cells; every cell, including the three
  // past the last node, holds the default.
  EXPECT_EQ(A.table_size, 8);
  for (int i = 0; i < 8; i++) EXPECT_EQ(graphlib::graphlib_slot_value<int>(A.table[i]), 7) << i;
  // A slot of -1 means the values live in the table rather than in the nodes' data cells.
  EXPECT_EQ(A.slot, -1);
  EXPECT_EQ(A.kind, 0);
  EXPECT_EQ(A.owner, &G);
  EXPECT_EQ(G.reg.maps[0].length(), 2) << "table maps are registered";
  A[v[3]] = 11;
  EXPECT_EQ(A[v[3]], 11);
  EXPECT_EQ(A[v[4]], 7);
  EXPECT_EQ(graphDefect(G), "");
}

TEST(GraphMap, ReusedIndexStartsAgainAndFixedArraysDoNotGrow) {
  graph G;
  std::vector<node> v = addNodes(G, 8);
  node_array<int> A(G, -1);
  // Each node's value is its index times ten, so v[4] still reads 40 after v[3] goes.
  for (int i = 0; i < 8; i++) A[v[i]] = i * 10;
  // Deleting node 3 frees its index; the next new node takes it, and its cell is reset to the
  // default -1 instead of keeping 30.
  G.del_node(v[3]);
  node n = G.new_node();
  ASSERT_EQ(n->index(), 3);
  EXPECT_EQ(A[n], -1) << "cleared and initialised again";
  EXPECT_EQ(A[v[4]], 40);
  node ninth = G.new_node();
  // The ninth node gets index 8, one past A's 8 cells.
  EXPECT_EQ(ninth->index(), 8);
  EXPECT_EQ(A.table_size, 8) << "a fixed array does not cover later objects";

  std::vector<edge> e;
  for (int i = 0; i < 8; i++) e.push_back(G.new_edge(v[0], v[1]));
  edge_map<int> M(G, 5);
  edge_array<int> F(G, 5);
  // Eight edges have indices 0 to 7, so both edge containers start with 8 cells.
  EXPECT_EQ(M.table_size, 8);
  M[e[2]] = 22;
  // This edge has index 8; the edge_map doubles to 16 cells with the default 5 in the new cell,
  // while the edge_array stays at 8.
  edge extra = G.new_edge(v[1], v[0]);
  EXPECT_EQ(M.table_size, 16) << "a growable map grows with the graph";
  EXPECT_EQ(F.table_size, 8);
  EXPECT_EQ(M[extra], 5);
  EXPECT_EQ(M[e[2]], 22);
  EXPECT_EQ(graphDefect(G), "");
}

TEST(GraphMap, GrowableMapCarriesAWriteAcrossOneResize) {
  graph G;
  graph_map M(&G, 8, 1);
  M.old_index = 0;
  // The reference points into the 8-cell table; asking for index 20 needs 32 cells, so the table
  // is replaced but the old one is kept pending.
  void*& r = M.table_map_access(5);
  r = reinterpret_cast<void*>(0x55);
  M.table_map_access(20);
  EXPECT_EQ(M.table_size, 32);
  EXPECT_NE(M.old_table, nullptr) << "the old table waits for the next access";
  r = reinterpret_cast<void*>(0x56);  // still into the old table
  // This next access copies old cell 5 into the new table and frees the old one, so the late write
  // 0x56 is what survives.
  M.table_map_access(1);
  EXPECT_EQ(M.old_table, nullptr);
  EXPECT_EQ(M.table[5], reinterpret_cast<void*>(0x56));
  EXPECT_EQ(M.table[20], nullptr) << "new cells of a hook-less map start nil";
}

TEST(GraphMap, ReusedIndexIsNotOverwrittenByACarriedWrite) {
  graph G;
  node a = G.new_node();
  edge x = G.new_edge(a, a);
  edge z = G.new_edge(a, a);
  // Both maps are growable over edges, one with default -7 and one with empty lists, so the third
  // edge below grows them together.
  edge_map<int> M(G, -7);
  edge_map<list<edge>> L(G);
  M[x] = 5;
  L[x].append(x);
  G.new_edge(a, a);  // grows both maps; the tables before wait for a carry-over
  ASSERT_NE(M.old_table, nullptr);
  // x's index is reused while the old tables still wait; the carry-over must not bring back x's 5
  // or its one-element list into the reset cells.
  G.del_edge(x);
  edge again = G.new_edge(a, a);
  ASSERT_EQ(again->index(), x->index());
  // The access through z is what triggers the pending carry-over.
  M[z] = 1;
  L[z].append(z);
  EXPECT_EQ(M[again], -7) << "the deleted edge's value came back";
  EXPECT_TRUE(L[again].empty());
}

TEST(GraphMap, HookLessGrowableMapCellsStartNil) {
  // The shape of a graph's edge-to-face map: no entry hooks, one cell at first, growable.
  graph G;
  node a = G.new_node();
  graph_map* M = new graph_map(&G, 1, 1);
  M->old_index = 0;
  // Once installed as the graph's edge_to_face, the map is deleted by the graph in del_all_faces.
  G.edge_to_face = M;
  std::vector<edge> e;
  for (int i = 0; i < 5; i++) e.push_back(G.new_edge(a, a));
  // Five edges, indices 0 to 4, grow the single cell to 8.
  ASSERT_EQ(M->table_size, 8);
  for (edge x : e) M->table_map_access(x->index()) = x;
  G.del_edge(e[2]);
  edge again = G.new_edge(a, a);
  ASSERT_EQ(again->index(), 2);
  EXPECT_EQ(M->table_map_access(2), nullptr) << "no stale entry for a reused index";
  // Eight more edges take indices 5 to 12, so the table grows to 16; cells from 5 on were never
  // written and must be nil.
  for (int i = 0; i < 8; i++) G.new_edge(a, a);
  for (int i = 5; i < M->table_size; i++) EXPECT_EQ(M->table[i], nullptr) << i;
  G.del_all_faces();  // deletes the map
  EXPECT_EQ(G.edge_to_face, nullptr);
  // Edge maps are registered in maps[1], and deleting the map empties that list.
  EXPECT_TRUE(G.reg.maps[1].empty());
}

TEST(GraphMap, DataSlotsAreHandedOutAndGivenBack) {
  // These arguments leave room for two slot maps: A and B get slots 1 and 2, and C falls back to a
  // table.
  graph G(2, 0);
  std::vector<node> v = addNodes(G, 3);
  node_array<int> A, B, C, D;
  // init returns the slot it took, or -1 when the map uses a table.
  EXPECT_EQ(A.init(&G, 0, 0, true), 1);
  EXPECT_EQ(B.init(&G, 0, 0, true), 2);
  EXPECT_EQ(C.init(&G, 0, 0, true), -1) << "no slot left: a table map";
  EXPECT_EQ(graphDefect(G), "");
  // Re-initialising A with no graph gives its slot 1 back to the graph.
  A.init(nullptr, 0, 0, true);
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(D.init(&G, 0, 0, true), 1) << "the slot given back last is handed out next";
  EXPECT_EQ(graphDefect(G), "");

  // Slot maps live in the objects' cells: initialised, cleared and reused with them.
  node_array<int> S;
  graph H(1, 0);
  std::vector<node> w = addNodes(H, 2);
  S.init(&H, 0, 0, true);
  // With null arguments no table is set up, so values go straight into each node's data cell.
  S.init_table(nullptr, nullptr);
  EXPECT_EQ(S.slot, 1);
  EXPECT_EQ(S.table, nullptr);
  S[w[0]] = 4;
  // The int 4 is stored as the pointer value 4 in the node's cell.
  EXPECT_EQ(w[0]->data[S.slot], reinterpret_cast<void*>(4));
  node x = H.new_node();
  // A node created after the map gets the default 0 in its slot cell.
  EXPECT_EQ(S[x], 0);
  // Copying a slot map gives a table map: three nodes, indices 0 to 2, round up to 4 cells.
  node_array<int> copy(S);
  EXPECT_EQ(copy.slot, -1);
  EXPECT_EQ(copy.table_size, 4) << "a copy of a slot map covers every object in a table";
  EXPECT_EQ(copy[w[0]], 4);
  EXPECT_EQ(copy[x], 0);
  EXPECT_EQ(graphDefect(H), "");
}

TEST(GraphMap, InitKeepsTheTableWhenTheSizeStays) {
  graph G;
  addNodes(G, 5);
  node_array<int> A(G, 1);
  void** table = A.table;
  G.new_node();
  // Six nodes still need 8 cells, so the same table is refilled with the new default 2.
  A.init(G, 2);
  EXPECT_EQ(A.table, table) << "6 nodes still fit the table of 8";
  EXPECT_EQ(graphlib::graphlib_slot_value<int>(A.table[5]), 2);
  addNodes(G, 4);
  // Ten nodes need 16 cells, so a new table is allocated.
  A.init(G, 3);
  EXPECT_EQ(A.table_size, 16);
  EXPECT_EQ(G.reg.maps[0].length(), 1) << "re-initialising does not register twice";
  graph H;
  // Re-initialising onto another, empty graph moves the registration from G to H and, with no
  // nodes, leaves no table.
  A.init(H, 3);
  EXPECT_EQ(G.reg.maps[0].length(), 0);
  EXPECT_EQ(H.reg.maps[0].length(), 1);
  EXPECT_EQ(A.table, nullptr);
}

TEST(GraphMap, CopyAndAssignment) {
  graph G;
  std::vector<node> v = addNodes(G, 3);
  node_array<int> A(G, 9);
  A[v[1]] = 5;
  // The copy gets its own table and its own registration, so writes to B do not reach A.
  node_array<int> B(A);
  EXPECT_EQ(B[v[1]], 5);
  EXPECT_EQ(B[v[0]], 9);
  B[v[1]] = 6;
  EXPECT_EQ(A[v[1]], 5);
  EXPECT_EQ(G.reg.maps[0].length(), 2);

  graph H;
  std::vector<node> w = addNodes(H, 2);
  node_array<int> C(H, 1);
  // Assignment rebinds C to A's graph: C leaves H's list and joins G's, which then holds three
  // arrays.
  C = A;
  EXPECT_EQ(C.owner, &G);
  EXPECT_EQ(C[v[1]], 5);
  EXPECT_EQ(H.reg.maps[0].length(), 0);
  EXPECT_EQ(G.reg.maps[0].length(), 3);
  // Self-assignment through a dereferenced pointer must keep C's values.
  C = *&C;
  EXPECT_EQ(C[v[1]], 5);
  EXPECT_EQ(graphDefect(G), "");
  EXPECT_EQ(graphDefect(H), "");
}

TEST(GraphMap, BoxedEntriesAreOwnedByTheirArray) {
  // The baseline records allocator usage so the end can check that every list made inside the
  // block was freed.
  testing_support::AllocatorBaseline baseline;
  {
    graph G;
    std::vector<node> v = addNodes(G, 4);
    edge e = G.new_edge(v[0], v[1]);
    list<edge> one;
    one.append(e);
    // Each node's cell holds its own list copied from the one-edge default.
    node_array<list<edge>> A(G, one);
    EXPECT_EQ(A[v[2]].length(), 1);
    A[v[0]].append(e);
    {
      node_array<list<edge>> B(A);
      EXPECT_EQ(B[v[0]].length(), 2);
      B[v[0]].clear();
      EXPECT_EQ(A[v[0]].length(), 2) << "the copy owns its own lists";
      node_array<list<edge>> C;
      C = A;
      C[v[0]].append(e);
      EXPECT_EQ(A[v[0]].length(), 2);
    }
    // Deleting v[0] frees its two-edge list; the node that reuses index 0 gets a new copy of the
    // one-edge default.
    G.del_node(v[0]);
    node n = G.new_node();
    EXPECT_EQ(A[n].length(), 1) << "a reused index gets a fresh copy of the default";
    // Without a default argument, an edge array's lists start empty.
    edge_array<list<edge>> E(G);
    EXPECT_TRUE(E[e].empty());
  }
  EXPECT_EQ(baseline.changes(), std::vector<std::string>());
}

TEST(GraphMap, GraphAndArraysDestroyedInEitherOrder) {
  testing_support::AllocatorBaseline baseline;
  {
    graph* G = new graph;
    std::vector<node> v = addNodes(*G, 3);
    edge e = G->new_edge(v[0], v[1]);
    node_array<list<edge>>* A = new node_array<list<edge>>(*G);
    (*A)[v[1]].append(e);
    edge_map<int>* M = new edge_map<int>(*G, 3);
    // Deleting the graph first detaches both arrays by nulling their owner, so deleting them
    // afterwards does not touch the freed graph.
    delete G;
    EXPECT_EQ(A->owner, nullptr);
    EXPECT_EQ(M->owner, nullptr);
    delete A;
    delete M;

    graph H;
    std::vector<node> w = addNodes(H, 3);
    auto* B = new node_array<list<edge>>(H);
    (*B)[w[2]].append(H.new_edge(w[2], w[0]));
    // Deleting the array first takes it off H's node list and frees the list held for w[2].
    delete B;
    EXPECT_TRUE(H.reg.maps[0].empty());
    EXPECT_EQ(graphDefect(H), "");
  }
  EXPECT_EQ(baseline.changes(), std::vector<std::string>());
}

TEST(GraphMap, EntryHooksAndTypeCodes) {
  graph G;
  // Only int, float and double get a nonzero code here; bool, handles and lists all give 0.
  EXPECT_EQ(node_array<int>(G).elem_type_id(), 3);
  EXPECT_EQ(edge_array<float>(G).elem_type_id(), 5);
  EXPECT_EQ(node_array<double>(G).elem_type_id(), 6);
  EXPECT_EQ(node_array<bool>(G).elem_type_id(), 0);
  EXPECT_EQ(node_array<node>(G).elem_type_id(), 0);
  EXPECT_EQ(edge_array<list<edge>>(G).elem_type_id(), 0);
  EXPECT_EQ(face_array<node>(G).elem_type_id(), 0);

  node_array<bool> flags(G, true);
  void* cell = reinterpret_cast<void*>(0x7f01);
  flags.copy_entry(cell);
  EXPECT_EQ(cell, reinterpret_cast<void*>(1)) << "a bool copy keeps only its low byte";
  node_array<int> ints(G);
  cell = reinterpret_cast<void*>(0x7f01);
  ints.copy_entry(cell);
  EXPECT_EQ(cell, reinterpret_cast<void*>(0x7f01));
  EXPECT_EQ(ints.cmp_entry(nullptr, cell), 0);

  edge_array<float> weights(G, 0.25f);
  // init_entry writes the map's default, 0.25, into the given cell.
  weights.init_entry(cell);
  EXPECT_EQ(graphlib::graphlib_slot_value<float>(cell), 0.25f);

  RecordingErrorHandler handler;
  std::ostringstream out;
  std::istringstream in("5");
  // Without that build flag, both I/O hooks raise error 1 and write nothing.
  const GraphlibError io{1, "Compile with -DGRAPHLIB_GMAP_IO for graph_map I/O."};
  EXPECT_EQ(handler.raisedBy([&] { ints.write_entry(out, cell); }), io);
  EXPECT_EQ(handler.raisedBy([&] { ints.read_entry(in, cell); }), io);
  EXPECT_EQ(out.str(), "");
}

TEST(GraphMap, FaceArraysFollowTheFaces) {
  graph G;
  face f0 = G.new_face(nullptr);
  face f1 = G.new_face(nullptr);
  // Two faces, indices 0 and 1, give a 2-cell table.
  face_array<int> A(G, 3);
  A[f1] = 8;
  EXPECT_EQ(A.table_size, 2);
  // add_face brings back the deleted face object: its cell is reset to 3, f1 keeps 8, and the face
  // list puts f1 before f0.
  G.del_face(f0);
  face f2 = G.add_face(nullptr);
  EXPECT_EQ(f2, f0);
  EXPECT_EQ(A[f2], 3);
  EXPECT_EQ(A[f1], 8);
  EXPECT_EQ(testing_support::faceIds(G.f_list), (testing_support::Ids{1, 0}));
}

TEST(GraphMap, ClearTableOfAnInfoMapDoesNothing) {
  graph G;
  // The node's own info 0x1234 sits in data cell 0.
  node v = G.new_node(reinterpret_cast<void*>(0x1234));
  node_array<list<edge>> info;
  // This init call makes an info map over slot 0 that is not registered with the graph.
  info.init(&G, 0);
  EXPECT_EQ(info.slot, 0);
  EXPECT_TRUE(G.reg.maps[0].empty());
  // clear_table must leave slot 0 alone because it holds the node's own info.
  info.clear_table();
  EXPECT_EQ(v->data[0], reinterpret_cast<void*>(0x1234));
  // A copy keeps reading slot 0 and has no table.
  node_array<list<edge>> copy(info);
  EXPECT_EQ(copy.slot, 0);
  EXPECT_EQ(copy.table, nullptr);
}

// Random creations and deletions against a plain mirror of the values written.
TEST(GraphMap, MatchesAMirrorThroughRandomChanges) {
  // A fixed seed keeps the run repeatable.
  std::mt19937 rng(20240611);
  graph G;
  std::vector<node> nodes = addNodes(G, 4);
  std::vector<edge> edges;
  edge_map<int> M(G, -7);
  node_array<int> fixed(G, -1);
  std::unordered_map<edge, int> mirror;
  for (int step = 0; step < 3000; step++) {
    int op = static_cast<int>(rng() % 10);
    // Half the steps add an edge, and every step adds one while none exist; two in ten delete an
    // edge and three in ten write a value.
    if (op < 5 || edges.empty()) {
      edge e = testing_support::newDrawnEdge(G, [&] { return nodes[rng() % nodes.size()]; });
      edges.push_back(e);
      // A new edge, even one reusing a deleted index, must read the default -7.
      mirror[e] = -7;
    } else if (op < 7) {
      size_t k = rng() % edges.size();
      G.del_edge(edges[k]);
      mirror.erase(edges[k]);
      edges.erase(edges.begin() + static_cast<long>(k));
    } else {
      edge e = edges[rng() % edges.size()];
      int value = static_cast<int>(rng() % 1000);
      M[e] = value;
      mirror[e] = value;
    }
    // Every 97 steps, all live edges are compared with the mirror and the graph is checked.
    if (step % 97 == 0) {
      for (edge e : edges) ASSERT_EQ(M[e], mirror[e]) << "step " << step;
      ASSERT_EQ(graphDefect(G), "") << "step " << step;
    }
  }
  // The map must cover the largest edge index used.
  EXPECT_GE(M.table_size, G.max_edge_index + 1);
  // The fixed node array is never written and nodes never change, so all four values stay -1.
  for (node v : nodes) EXPECT_EQ(fixed[v], -1);
}

}  // namespace
