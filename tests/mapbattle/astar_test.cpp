// The grid path finder: golden paths where several equal paths exist (the
// heap's own moves decide), blocked cells, no path, and the node rules.
#include "legacy/mapbattle/astar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;  // (column, row)

Cells Walk(const std::vector<AStarNode*>& path) {
    Cells out;
    for (auto* n : path) out.emplace_back(n->nodeX, n->nodeY);
    return out;
}

// Walls through impassable units, as the map's wrapper makes them.
struct Grid {
    AStarUtils g;
    std::vector<std::unique_ptr<AStarUnit>> units;
    Grid(int cols, int rows, bool fourWay, const Cells& walls) : g(cols, rows, fourWay) {
        for (auto [x, y] : walls) {
            units.push_back(std::make_unique<AStarUnit>());
            EXPECT_TRUE(g.GetNode(x, y)->AddUnit(units.back().get()));
        }
    }
    Cells Find(std::pair<int, int> a, std::pair<int, int> b) {
        return Walk(g.FindPath(g.GetNode(a.first, a.second), g.GetNode(b.first, b.second)));
    }
};

struct PathCase {
    const char* name;
    int cols, rows;
    bool fourWay;
    Cells walls;
    std::pair<int, int> from, to;
    Cells expected;  // empty: no path
};

TEST(AStar, FindsTheHeapsOwnPathAmongEqualOnes) {
    const std::vector<PathCase> cases = {
        // Six equal four-way paths: the ties go column 0 first, then zig-zag.
        {"open 3x3 four-way", 3, 3, true, {}, {0, 0}, {2, 2}, {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}}},
        {"open 3x3 eight-way", 3, 3, false, {}, {0, 0}, {2, 2}, {{0, 0}, {1, 1}, {2, 2}}},
        // The blocked centre removes every diagonal (no corner cutting): two
        // equal rings remain and the heap takes the one along column 0.
        {"ring eight-way", 3, 3, false, {{1, 1}}, {0, 0}, {2, 2}, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"ring four-way", 3, 3, true, {{1, 1}}, {0, 0}, {2, 2}, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"detour around a wall",
         3,
         3,
         true,
         {{1, 0}, {1, 1}},
         {0, 0},
         {2, 0},
         {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}},
        {"begin is end", 3, 3, true, {}, {1, 1}, {1, 1}, {{1, 1}}},
        {"wall splits the grid", 3, 3, true, {{1, 0}, {1, 1}, {1, 2}}, {0, 0}, {2, 0}, {}},
        {"diagonal past one blocked corner", 2, 2, false, {{1, 0}}, {0, 0}, {1, 1}, {{0, 0}, {0, 1}, {1, 1}}},
        {"end on a wall", 3, 1, true, {{2, 0}}, {0, 0}, {2, 0}, {}},
        // A blocked begin still expands its links.
        {"begin on a wall", 3, 1, true, {{0, 0}}, {0, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
        // One column: the open list outgrows the position table made for
        // half the cells.
        {"corridor", 1, 5, true, {}, {0, 0}, {0, 4}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid(c.cols, c.rows, c.fourWay, c.walls);
        EXPECT_EQ(grid.Find(c.from, c.to), c.expected);
        // The same search again gives the same answer (nothing is cleared
        // between searches; the check numbers move on).
        EXPECT_EQ(grid.Find(c.from, c.to), c.expected);
    }
}

TEST(AStar, EightWayCentreOpensMoreThanTheTableWasMadeFor) {
    // 3 x 3 makes a table of 4 positions; a search from the centre opens 8.
    Grid grid(3, 3, false, {});
    EXPECT_EQ(grid.g.binaryHeapUtils.nodes.size(), 4u);
    EXPECT_EQ(grid.Find({1, 1}, {0, 0}), (Cells{{1, 1}, {0, 0}}));
    EXPECT_EQ(grid.Find({1, 1}, {2, 2}), (Cells{{1, 1}, {2, 2}}));
}

TEST(AStar, HeapPrefersTheLeftChildOnEqualValues) {
    BinaryHeapUtils heap(2);
    AStarNode a(0, 0), b(1, 0), c(2, 0), d(3, 0);
    a.f = 5, b.f = 5, c.f = 3, d.f = 5;
    for (auto* n : {&a, &b, &c, &d}) EXPECT_EQ(heap.InsertNode(n), n->binaryHeapNode);
    std::vector<AStarNode*> order;
    while (heap.headNode) order.push_back(heap.PopNode());
    // Insertion order does not break the tie: d, inserted last, comes second.
    EXPECT_EQ(order, (std::vector<AStarNode*>{&c, &d, &a, &b}));
    // Freed cells come back last freed first.
    EXPECT_EQ(heap.nodeLength, 1);
    BinaryHeapNode* lastFreed = heap.cacheNodes.back();
    EXPECT_EQ(heap.InsertNode(&a), lastFreed);
}

TEST(AStar, SiftDownTakesTheLeftOfTwoEqualChildren) {
    BinaryHeapUtils heap(4);
    AStarNode a(0, 0), b(1, 0), c(2, 0), d(3, 0);
    a.f = 1, b.f = 5, c.f = 5, d.f = 9;
    for (auto* n : {&a, &b, &c, &d}) heap.InsertNode(n);
    std::vector<AStarNode*> order;
    while (heap.headNode) order.push_back(heap.PopNode());
    EXPECT_EQ(order, (std::vector<AStarNode*>{&a, &b, &c, &d}));
}

TEST(AStar, ModifiedNodeMovesUpOnlyWhenStrictlySmaller) {
    BinaryHeapUtils heap(0);
    AStarNode a(0, 0), b(1, 0), c(2, 0);
    a.f = 1, b.f = 4, c.f = 6;
    heap.InsertNode(&a);
    heap.InsertNode(&b);
    heap.InsertNode(&c);
    c.f = 1;  // equal to the root: stays below it
    heap.ModifyNode(c.binaryHeapNode);
    EXPECT_EQ(heap.headNode->data, &a);
    c.f = 0;
    heap.ModifyNode(c.binaryHeapNode);
    EXPECT_EQ(heap.headNode->data, &c);
    EXPECT_EQ(a.binaryHeapNode->data, &a);
    heap.Reset();
    EXPECT_EQ(heap.headNode, nullptr);
    EXPECT_EQ(heap.cacheNodes.size(), 3u);
}

TEST(AStar, NodesFollowTheirUnits) {
    AStarUtils g(3, 3, false);
    AStarNode* centre = g.GetNode(1, 1);
    AStarUnit passable, blocking;
    passable.setIsPassable(true);
    EXPECT_TRUE(centre->AddUnit(&passable));
    EXPECT_FALSE(centre->AddUnit(&passable));  // the same unit twice
    EXPECT_TRUE(centre->walkable);
    EXPECT_TRUE(centre->AddUnit(&blocking));
    EXPECT_FALSE(centre->walkable);
    AStarUnit another;
    EXPECT_FALSE(centre->AddUnit(&another));  // nothing joins a blocked node
    // Neighbours dropped their links to it and the diagonals around it.
    for (const auto& l : g.GetNode(0, 0)->links) EXPECT_NE(l.node, centre);
    EXPECT_EQ(g.GetNode(0, 1)->links.size(), 2u);  // (0,0) and (0,2); no diagonal past the centre
    // The node keeps its own links.
    EXPECT_EQ(centre->links.size(), 8u);

    // Opened again through its first unit.
    centre->UpdatePassStatus(true);
    EXPECT_TRUE(centre->walkable);
    EXPECT_TRUE(passable.isPassable());
    EXPECT_EQ(g.GetNode(0, 0)->links.size(), 3u);

    // A node without units is left alone.
    AStarNode* corner = g.GetNode(2, 2);
    corner->UpdatePassStatus(false);
    EXPECT_TRUE(corner->walkable);
}

TEST(AStar, UnitRaisesItsEventOnlyOnAChange) {
    AStarUnit u;
    int changes = 0;
    const AStarCallback::IsPassableChangeCallback cb = [&] { ++changes; };
    u.AddIsPassableChange(cb);
    u.setIsPassable(false);
    u.setIsPassable(true);
    u.setIsPassable(true);
    u.RemoveIsPassableChange(cb);
    u.setIsPassable(false);
    EXPECT_EQ(changes, 1);
}

TEST(AStar, HeuristicsAndKeys) {
    EXPECT_EQ(AStarManhattanHeuristic().Heuristic(0, 0, 3, -2), 50);
    EXPECT_EQ(AStarDiagonalHeuristic().Heuristic(0, 0, 3, -2), 2 * 14 + 10);
    EXPECT_EQ(AStarUtils::GetNodeKey(3, 12), "3:12");
    AStarUtils g(4, 2, true);
    EXPECT_EQ(g.GetNode(4, 0), nullptr);
    EXPECT_EQ(g.GetNode(0, -1), nullptr);
    EXPECT_EQ(g.binaryHeapUtils.nodes.size(), 4u);
    EXPECT_EQ(AStarUtils(3, 3, true).binaryHeapUtils.cacheNodes.size(), 4u);
}

TEST(AStar, WalkableRangeStaysWithinTheCost) {
    Grid grid(5, 5, true, {{1, 0}, {1, 1}});
    auto range = Walk(grid.g.WalkableRange(grid.g.GetNode(0, 0), 20));
    std::sort(range.begin(), range.end());
    EXPECT_EQ(range, (Cells{{0, 0}, {0, 1}, {0, 2}}));
}

}  // namespace
