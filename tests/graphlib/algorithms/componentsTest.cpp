// Component numbering against a union-find labelling written here, and the
// node partition.
#include "graphlib/algorithms/components.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "GraphTestSupport.h"

namespace {

using graphlib::edge;
using graphlib::graph;
using graphlib::node;
using graphlib::node_array;

// Collects the nodes by walking the graph's node list from head through succ, so the result
// follows list order; after a deletion and a new node this differs from creation order.
std::vector<node> nodeList(const graph& G) {
  std::vector<node> out;
  for (graphlib::graph_object* x = G.v_list.head; x; x = x->succ) out.push_back(static_cast<node>(x));
  return out;
}

// Union-find over node positions, then components numbered by the position of
// their first node in the node list.
std::vector<int> expectedNumbers(const graph& G, int& count) {
  std::vector<node> V = nodeList(G);
  // Maps each node to its list position so the union-find below can work on plain indices.
  std::map<node, size_t> pos;
  for (size_t i = 0; i < V.size(); i++) pos[V[i]] = i;
  std::vector<size_t> parent(V.size());
  for (size_t i = 0; i < V.size(); i++) parent[i] = i;
  // Path halving: each step points i at its grandparent, which keeps the trees shallow.
  auto find = [&](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (graphlib::graph_object* x = G.e_list.head; x; x = x->succ) {
    edge e = static_cast<edge>(x);
    // Each edge joins the roots of its two ends whatever its direction; a loop joins a root with
    // itself and changes nothing.
    parent[find(pos[e->source])] = find(pos[e->target]);
  }
  std::map<size_t, int> label;
  std::vector<int> out;
  for (size_t i = 0; i < V.size(); i++) {
    size_t r = find(i);
    // Since C++17 the right side is evaluated before label[r] inserts, so roots get 0, 1, 2, … in
    // the order their first node appears in the list; roots seen as r5, r5, r2 give 0, 0, 1.
    if (!label.count(r)) label[r] = static_cast<int>(label.size());
    out.push_back(label[r]);
  }
  count = static_cast<int>(label.size());
  return out;
}

// Reads the computed numbers in node-list order, so they compare position by position with
// expectedNumbers.
std::vector<int> numbers(const graph& G, const node_array<int>& comp) {
  std::vector<int> out;
  for (node v : nodeList(G)) out.push_back(comp[v]);
  return out;
}

TEST(Components, BothNumberingsMatchUnionFindOnRandomGraphs) {
  struct Shape {
    int n, m;
  };
  // Each shape is a node count n and an edge count m; {1, 0} is a lone node and {40, 80} is dense
  // enough for most nodes to join.
  const Shape shapes[] = {{1, 0}, {5, 0}, {10, 3}, {12, 8}, {20, 15}, {30, 25}, {40, 80}};
  std::mt19937 rng(16);
  for (const Shape& s : shapes) {
    for (int trial = 0; trial < 15; trial++) {
      graph G;
      std::vector<node> v;
      for (int i = 0; i < s.n; i++) v.push_back(G.new_node());
      std::uniform_int_distribution<int> pick(0, s.n - 1);
      // Loops and parallel edges come with the draws; a few deletions make the
      // node list order differ from index order.
      for (int k = 0; k < s.m; k++) testing_support::newDrawnEdge(G, [&] { return v[static_cast<size_t>(pick(rng))]; });
      // Every third trial on more than three nodes deletes v[1] and appends w, so the list order
      // is no longer the index order; v[1] is not used after its deletion.
      if (s.n > 3 && trial % 3 == 0) {
        G.del_node(v[1]);
        node w = G.new_node();
        G.new_edge(w, v[static_cast<size_t>(s.n - 1)]);
        G.new_edge(v[0], v[0]);
      }
      int expectedCount = 0;
      std::vector<int> expected = expectedNumbers(G, expectedCount);
      // -7 is never a component number, so any node the algorithm left unset makes the comparison
      // fail.
      node_array<int> c0(G, -7), c1(G, -7);
      EXPECT_EQ(graphlib::COMPONENTS(G, c0), expectedCount);
      EXPECT_EQ(numbers(G, c0), expected);
      EXPECT_EQ(graphlib::COMPONENTS1(G, c1), expectedCount);
      EXPECT_EQ(numbers(G, c1), expected);
    }
  }
}

TEST(Components, EdgesInAnyDirectionJoinAndIsolatedNodesCountInOrder) {
  graph G;
  std::vector<node> v;
  for (int i = 0; i < 5; i++) v.push_back(G.new_node());
  // 1->3 and 4->3 share only their target, so the component {1, 3, 4} forms only if edge direction
  // is ignored; the loop and the repeated 1->3 change nothing.
  G.new_edge(v[1], v[3]);
  G.new_edge(v[4], v[3]);
  G.new_edge(v[4], v[4]);
  G.new_edge(v[1], v[3]);
  node_array<int> c(G, -7);
  EXPECT_EQ(graphlib::COMPONENTS(G, c), 3);
  // Node 0 opens component 0, node 1 opens component 1, node 2 opens component 2, and nodes 3 and
  // 4 join node 1's component.
  EXPECT_EQ(numbers(G, c), std::vector<int>({0, 1, 2, 1, 1}));
  node_array<int> d(G, -7);
  EXPECT_EQ(graphlib::COMPONENTS1(G, d), 3);
  EXPECT_EQ(numbers(G, d), std::vector<int>({0, 1, 2, 1, 1}));

  graph E;
  // The graph has no nodes, so the count must be 0 and no entry is written.
  node_array<int> e(E, 0);
  EXPECT_EQ(graphlib::COMPONENTS(E, e), 0);
  EXPECT_EQ(graphlib::COMPONENTS1(E, e), 0);
}

// A path far longer than a recursive search could follow on a small stack.
TEST(Components, LongPathNeedsNoDeepRecursion) {
  graph G;
  node prev = G.new_node();
  for (int i = 1; i < 100000; i++) {
    node v = G.new_node();
    // Each edge points back to the node before it, so the path is one component of 100000 nodes,
    // and the last node gets the first node's number 0.
    G.new_edge(v, prev);
    prev = v;
  }
  node_array<int> c(G, -1);
  EXPECT_EQ(graphlib::COMPONENTS(G, c), 1);
  EXPECT_EQ(c[prev], 0);
}

TEST(NodePartition, SplitOfAWholeBlockMakesEachNodeItsOwnRepresentative) {
  graph G;
  std::vector<node> v;
  for (int i = 0; i < 5; i++) v.push_back(G.new_node());
  // Every node starts in its own block, so there are 5 blocks.
  graphlib::node_partition P(G);
  EXPECT_EQ(P.block_count, 5);
  P.union_blocks(v[0], v[2]);
  // Joining {0, 2} and then {4, 2} merges three nodes into one block: 5 - 2 = 3 blocks.
  P.union_blocks(v[4], v[2]);
  EXPECT_EQ(P.block_count, 3);
  EXPECT_EQ(P.find(v[0]), P.find(v[4]));
  EXPECT_NE(P.find(v[0]), P.find(v[1]));

  graphlib::list<node> L;
  L.append(v[4]);
  L.append(v[0]);
  L.append(v[2]);
  // L holds exactly the merged block {0, 2, 4}, listed out of creation order; after the split each
  // of the five nodes is alone again and is its own representative.
  P.split(L);
  EXPECT_EQ(P.block_count, 5);
  for (node x : v) EXPECT_EQ(P.find(x), x);
}

}  // namespace
