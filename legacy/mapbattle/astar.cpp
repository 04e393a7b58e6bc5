/*
 * Finds paths and reachable areas on a grid whose nodes carry ready-made links to walkable
 * neighbours. FindPath runs one search, which keeps taking the open node with the smallest f from
 * the heap, follows its links and leaves parent pointers that are then read back into a list;
 * WalkableRange repeats this for nodes around a start. When a node is blocked or reopened it fires
 * an event, and the grid rebuilds the links around it. Searches write f, g and parents into the
 * shared nodes, so these values hold only until the next search.
 */
#include "legacy/mapbattle/astar.h"

#include <algorithm>
#include <cstdlib>

// --- events and units ---------------------------------------------------------

void AStarCallback::AddHeuristic(const HeuristicCallback& cb) {
    if (cb) OnHeuristic.push_back(cb);
}
void AStarCallback::RemoveHeuristic(const HeuristicCallback& cb) {
    auto it = std::find(OnHeuristic.begin(), OnHeuristic.end(), cb);
    if (it != OnHeuristic.end()) OnHeuristic.erase(it);
}
void AStarCallback::AddIsPassableChange(const IsPassableChangeCallback& cb) {
    if (cb) OnIsPassableChange.push_back(cb);
}
void AStarCallback::RemoveIsPassableChange(const IsPassableChangeCallback& cb) {
    auto it = std::find(OnIsPassableChange.begin(), OnIsPassableChange.end(), cb);
    if (it != OnIsPassableChange.end()) OnIsPassableChange.erase(it);
}
void AStarCallback::InvokeHeuristic(void* param) {
    // With the copy, a handler removed during the round is still called in it, and one added waits
    // for the next.
    auto handlers = OnHeuristic;  // a handler may unsubscribe
    for (auto& h : handlers) h(param);
}
void AStarCallback::InvokeIsPassableChange() {
    auto handlers = OnIsPassableChange;
    for (auto& h : handlers) h();
}

void AStarUnit::setIsPassable(bool value) {
    if (value == _isPassable) return;
    _isPassable = value;
    aStarCallback.InvokeIsPassableChange();
}

int32_t AStarManhattanHeuristic::Heuristic(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    // From (1,1) to (4,3) this gives (3 + 2) * 10 = 50. With diagonal links it can exceed the real
    // cost: a step of 14 is estimated at 20.
    return (std::abs(x1 - x2) + std::abs(y1 - y2)) * AStarUtils::STRAIGHT_COST;
}

int32_t AStarDiagonalHeuristic::Heuristic(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    // Covers the shorter distance diagonally and the rest straight: dx 3 and dy 2 give 2 * 14 + 1
    // * 10 = 38.
    const int32_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    return std::min(dx, dy) * AStarUtils::DIAG_COST + std::abs(dx - dy) * AStarUtils::STRAIGHT_COST;
}

// --- nodes ----------------------------------------------------------------------

bool AStarNode::AddUnit(IAStarUnit* unit) {
    // A blocked node takes no more units, so after a unit that is not passable went in, further
    // calls return false until the node is reopened.
    if (!walkable || !unit) return false;
    if (std::find(units.begin(), units.end(), unit) != units.end()) return false;
    units.push_back(unit);
    RefreshPassCost();
    return true;
}

bool AStarNode::RemoveUnit(IAStarUnit* unit) {
    auto it = std::find(units.begin(), units.end(), unit);
    if (it == units.end()) return false;
    units.erase(it);
    RefreshPassCost();
    return true;
}

// Works in one direction only: it can close the node, while reopening goes through
// UpdatePassStatusEx(true). The first unit that is not passable decides.
void AStarNode::RefreshPassCost() {
    for (IAStarUnit* u : units) {
        if (u->isPassable()) continue;
        if (walkable) {
            // The flag must change before the event, because the link refresh it triggers reads
            // walkable.
            walkable = false;
            aStarCallback.InvokeHeuristic(aStarNodeParam);
        }
        return;
    }
}

void AStarNode::UpdatePassStatus(bool pass) {
    if (units.empty()) return;
    UpdatePassStatusEx(pass);
}

// Tells only the first unit, and fires the node event even when the value stays the same. The
// unit's own handlers run before the links are rebuilt.
void AStarNode::UpdatePassStatusEx(bool pass) {
    walkable = pass;
    // Without a unit there is nobody to tell; the node and its links still follow.
    if (!units.empty()) units.front()->setIsPassable(pass);
    aStarCallback.InvokeHeuristic(aStarNodeParam);
}

void AStarNode::AddHeuristic(const AStarCallback::HeuristicCallback& cb, void* param) {
    aStarNodeParam = param;
    aStarCallback.AddHeuristic(cb);
}

void AStarNode::RemoveHeuristic(const AStarCallback::HeuristicCallback& cb) {
    aStarCallback.RemoveHeuristic(cb);
}

// --- heap -------------------------------------------------------------------------

BinaryHeapUtils::BinaryHeapUtils(int32_t cacheSize) {
    cacheSize = std::max(cacheSize, 0);
    nodes.assign(static_cast<size_t>(cacheSize), nullptr);
    for (int32_t i = 0; i < cacheSize; ++i) {
        owned_.push_back(std::make_unique<BinaryHeapNode>());
        cacheNodes.push_back(owned_.back().get());
    }
}

BinaryHeapNode* BinaryHeapUtils::GetCell(AStarNode* data) {
    BinaryHeapNode* cell;
    if (!cacheNodes.empty()) {
        cell = cacheNodes.back();
        cacheNodes.pop_back();
    } else {
        owned_.push_back(std::make_unique<BinaryHeapNode>());
        cell = owned_.back().get();
    }
    cell->data = data;
    return cell;
}

void BinaryHeapUtils::ReturnCell(BinaryHeapNode* cell) {
    cell->parentNode = cell->leftNode = cell->rightNode = nullptr;
    cell->data = nullptr;
    cacheNodes.push_back(cell);
}

// nodeLength is the next free position, one more than the number of open nodes, as position 0
// stays empty. A table of size 0 first grows to 2, which makes position 1 valid.
BinaryHeapNode* BinaryHeapUtils::InsertNode(AStarNode* node) {
    // The position table grows with the open list instead of overrunning the
    // size it was made with (small grids open more than half their nodes).
    if (static_cast<size_t>(nodeLength) >= nodes.size())
        nodes.resize(std::max<size_t>(nodes.size() * 2, static_cast<size_t>(nodeLength) + 1), nullptr);
    BinaryHeapNode* cell = GetCell(node);
    if (!headNode) {
        headNode = cell;
        nodes[1] = cell;
        nodeLength = 2;
        node->binaryHeapNode = cell;
        return cell;
    }
    // Halving finds the parent: the fifth node goes to position 5 under position 2, whose left
    // child already sits at 4, so it becomes the right child.
    BinaryHeapNode* parent = nodes[static_cast<size_t>(nodeLength / 2)];
    if (!parent->leftNode)
        parent->leftNode = cell;
    else
        parent->rightNode = cell;
    cell->parentNode = parent;
    nodes[static_cast<size_t>(nodeLength)] = cell;
    ++nodeLength;
    return SiftUp(cell);
}

// Moves node pointers between cells while the cells keep their place, so the position table and
// tree links need no change. Each moved node records its new cell, which ModifyNode depends on.
BinaryHeapNode* BinaryHeapUtils::SiftUp(BinaryHeapNode* cell) {
    AStarNode* moving = cell->data;
    while (cell->parentNode && cell->parentNode->data->f > moving->f) {
        cell->data = cell->parentNode->data;
        cell->data->binaryHeapNode = cell;
        cell = cell->parentNode;
    }
    cell->data = moving;
    moving->binaryHeapNode = cell;
    return cell;
}

BinaryHeapNode* BinaryHeapUtils::SiftDown(BinaryHeapNode* cell) {
    AStarNode* moving = cell->data;
    for (;;) {
        BinaryHeapNode* child = nullptr;
        if (cell->leftNode && cell->rightNode)
            child = cell->rightNode->data->f < cell->leftNode->data->f ? cell->rightNode : cell->leftNode;
        else if (cell->leftNode)
            child = cell->leftNode;
        if (!child || !(child->data->f < moving->f)) break;
        cell->data = child->data;
        cell->data->binaryHeapNode = cell;
        cell = child;
    }
    cell->data = moving;
    moving->binaryHeapNode = cell;
    return cell;
}

AStarNode* BinaryHeapUtils::PopNode() {
    if (!headNode) return nullptr;
    AStarNode* result = headNode->data;
    // The last cell gives its node to the root and is unhooked before the sift, so SiftDown cannot
    // meet a cell about to be freed. A lone root simply empties the heap.
    --nodeLength;
    BinaryHeapNode* last = nodes[static_cast<size_t>(nodeLength)];
    nodes[static_cast<size_t>(nodeLength)] = nullptr;
    if (last == headNode) {
        headNode = nullptr;
    } else {
        BinaryHeapNode* parent = last->parentNode;
        if (parent->leftNode == last)
            parent->leftNode = nullptr;
        else
            parent->rightNode = nullptr;
        headNode->data = last->data;
        SiftDown(headNode);
    }
    ReturnCell(last);
    // The popped node keeps its old binaryHeapNode, so that pointer may be used only while the
    // node is marked open.
    return result;
}

void BinaryHeapUtils::ModifyNode(BinaryHeapNode* cell) {
    if (cell->parentNode && cell->parentNode->data->f > cell->data->f)
        SiftUp(cell);
    else
        SiftDown(cell);
}

void BinaryHeapUtils::Reset() {
    for (int32_t i = 1; i < nodeLength; ++i) {
        if (nodes[static_cast<size_t>(i)]) ReturnCell(nodes[static_cast<size_t>(i)]);
        nodes[static_cast<size_t>(i)] = nullptr;
    }
    headNode = nullptr;
    nodeLength = 1;
}

// --- grid -------------------------------------------------------------------------

AStarUtils::AStarUtils(int32_t cols, int32_t rows, bool fourWay)
    : numCols(std::max(cols, 0)),
      numRows(std::max(rows, 0)),
      isFourWay(fourWay),
      iAStarHeuristic(std::make_unique<AStarManhattanHeuristic>()),
      binaryHeapUtils(numCols * numRows / 2) {
    const auto cb = AStarCallback::HeuristicCallback::Bind(this, &AStarUtils::OnNodeHeuristic);
    nodes_.reserve(static_cast<size_t>(numCols) * static_cast<size_t>(numRows));
    for (int32_t x = 0; x < numCols; ++x)
        for (int32_t y = 0; y < numRows; ++y) {
            nodes_.push_back(std::make_unique<AStarNode>(x, y));
            AStarNode* n = nodes_.back().get();
            n->AddHeuristic(cb, n);
        }
    RefreshLinksOfAllNodes();
}

std::string AStarUtils::GetNodeKey(int32_t x, int32_t y) {
    return std::to_string(x) + ":" + std::to_string(y);
}

AStarNode* AStarUtils::GetNode(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= numCols || y >= numRows) return nullptr;
    // With 8 rows, (2,3) is at 2 * 8 + 3 = 19; the constructor's loop order must match.
    return nodes_[static_cast<size_t>(x) * static_cast<size_t>(numRows) + static_cast<size_t>(y)].get();
}

std::vector<AStarNode*> AStarUtils::GetAdjacentNodes(const AStarNode* node) const {
    std::vector<AStarNode*> out;
    // Clamping keeps GetNode from returning null in the loop. The visiting order, x then y
    // ascending, becomes the link order and so influences which of several equal paths is found.
    const int32_t x0 = std::max(0, node->nodeX - 1), x1 = std::min(numCols - 1, node->nodeX + 1);
    const int32_t y0 = std::max(0, node->nodeY - 1), y1 = std::min(numRows - 1, node->nodeY + 1);
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y) {
            if (x == node->nodeX && y == node->nodeY) continue;
            if (isFourWay && x != node->nodeX && y != node->nodeY) continue;
            out.push_back(GetNode(x, y));
        }
    return out;
}

// Reads the neighbours' walkable flags but not the node's own, so a blocked node keeps its
// outgoing links and a search can start on it.
void AStarUtils::RefreshNodeLinks(AStarNode* node) {
    node->links.clear();
    for (AStarNode* n : GetAdjacentNodes(node)) {
        if (!n->walkable) continue;
        if (n->nodeX == node->nodeX || n->nodeY == node->nodeY) {
            node->links.push_back({n, STRAIGHT_COST});
            continue;
        }
        // No corner cutting: both orthogonal corners must be walkable.
        AStarNode* c1 = GetNode(node->nodeX, n->nodeY);
        AStarNode* c2 = GetNode(n->nodeX, node->nodeY);
        if (c1 && c1->walkable && c2 && c2->walkable) node->links.push_back({n, DIAG_COST});
    }
}

// The node itself is left out because its links do not depend on its own flag. Neighbours that use
// it as a diagonal corner are covered.
void AStarUtils::RefreshLinksOfAdjacentNodes(AStarNode* node) {
    for (AStarNode* n : GetAdjacentNodes(node)) RefreshNodeLinks(n);
}

void AStarUtils::RefreshLinksOfAllNodes() {
    for (auto& n : nodes_) RefreshNodeLinks(n.get());
}

void AStarUtils::OnNodeHeuristic(void* param) {
    if (param) RefreshLinksOfAdjacentNodes(static_cast<AStarNode*>(param));
}

// n must exceed every mark left by earlier searches. With n = 4, older marks are at most 3, 4
// means in the heap and 5 taken out. The search ends when end is taken out, not when first seen,
// so a cheaper route found meanwhile still counts.
bool AStarUtils::SearchBaseBinaryHeap(AStarNode* start, AStarNode* end, int32_t n) {
    binaryHeapUtils.Reset();
    start->g = 0;
    start->f = iAStarHeuristic->Heuristic(start->nodeX, start->nodeY, end->nodeX, end->nodeY);
    AStarNode* current = start;
    for (;;) {
        current->searchPathCheckNum = n + 1;
        if (current == end) return true;
        for (const AStarLinkNode& link : current->links) {
            AStarNode* nb = link.node;
            const int32_t g = current->g + link.cost;
            if (nb->searchPathCheckNum < n) {
                nb->parentNode = current;
                nb->g = g;
                nb->f = g + iAStarHeuristic->Heuristic(nb->nodeX, nb->nodeY, end->nodeX, end->nodeY);
                nb->binaryHeapNode = binaryHeapUtils.InsertNode(nb);
                nb->searchPathCheckNum = n;
            } else if (nb->g > g) {
                nb->parentNode = current;
                nb->g = g;
                nb->f = g + iAStarHeuristic->Heuristic(nb->nodeX, nb->nodeY, end->nodeX, end->nodeY);
                // A node marked n + 1 has left the heap, so it gets the better parent and g but is
                // not queued again.
                if (nb->searchPathCheckNum == n) binaryHeapUtils.ModifyNode(nb->binaryHeapNode);
            }
        }
        if (!binaryHeapUtils.headNode) return false;
        current = binaryHeapUtils.PopNode();
    }
}

std::vector<AStarNode*> AStarUtils::FindPath(AStarNode* begin, AStarNode* end) {
    if (!begin || !end) return {};
    searchPathCheckNum += 2;
    if (!SearchBaseBinaryHeap(begin, end, searchPathCheckNum)) return {};
    // A placeholder first, then the parents from the end back to the begin.
    std::vector<AStarNode*> path{begin};
    // For A to C through B the list grows to A, B, A; writing C into slot 0 and reversing gives A,
    // B, C. When begin equals end the loop is skipped and one node remains.
    for (AStarNode* n = end; n != begin; n = n->parentNode) path.push_back(n->parentNode);
    path[0] = end;
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<AStarNode*> AStarUtils::WalkableRange(AStarNode* start, int32_t limit) {
    std::vector<AStarNode*> out;
    if (!start) return out;
    const int32_t m = ++walkableRangeCheckNum;
    // A step moves at most one column and one row and costs at least 10, so a limit of 35 cannot
    // reach further than 3 nodes either way.
    const int32_t r = limit / 10;
    const int32_t x0 = std::max(0, start->nodeX - r), x1 = std::min(numCols - 1, start->nodeX + r);
    const int32_t y0 = std::max(0, start->nodeY - r), y1 = std::min(numRows - 1, start->nodeY + r);
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y) {
            AStarNode* n = GetNode(x, y);
            if (!n->walkable || n->walkableRangeCheckNum == m) continue;
            auto path = FindPath(start, n);
            if (path.empty() || path.back()->f > limit) continue;
            // Nodes along an affordable path are in range too, so marking them here saves their
            // own searches. The result follows path order, not distance.
            for (AStarNode* p : path)
                if (p->walkableRangeCheckNum != m) {
                    p->walkableRangeCheckNum = m;
                    out.push_back(p);
                }
        }
    return out;
}
