#pragma once
// Grid A* of the map battle: nodes addressed column first, precomputed links
// to walkable neighbours (10 straight, 14 diagonal, no corner cutting), a
// Manhattan estimate and an open list in a pointer-linked binary heap.
//
// Which of several equal paths a search finds follows from the heap's own
// moves (left child preferred on equal children, moves only on strictly
// smaller f), so the heap is kept exactly as it is; a standard priority
// queue would pick other paths.
//
// Nodes are never cleared between searches: every search raises the grid's
// check number by 2 and reads n as "open", n + 1 as "closed".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/callback.h"

class AStarNode;

// The node events: the heuristic callback (one object argument; the grid
// subscribes its link refresh) and the passability change of a unit.
class AStarCallback {
  public:
    using HeuristicCallback = eng::Callback<void(void*)>;
    using IsPassableChangeCallback = eng::Callback<void()>;

    void AddHeuristic(const HeuristicCallback& cb);
    void RemoveHeuristic(const HeuristicCallback& cb);
    void AddIsPassableChange(const IsPassableChangeCallback& cb);
    void RemoveIsPassableChange(const IsPassableChangeCallback& cb);

    void InvokeHeuristic(void* param);
    void InvokeIsPassableChange();

  private:
    std::vector<HeuristicCallback> OnHeuristic;
    std::vector<IsPassableChangeCallback> OnIsPassableChange;
};

class IAStarUnit {
  public:
    virtual ~IAStarUnit() = default;
    virtual void AddIsPassableChange(const AStarCallback::IsPassableChangeCallback& cb) = 0;
    virtual void RemoveIsPassableChange(const AStarCallback::IsPassableChangeCallback& cb) = 0;
    virtual bool isPassable() const = 0;
    virtual void setIsPassable(bool value) = 0;
};

class AStarUnit : public IAStarUnit {
  public:
    void AddIsPassableChange(const AStarCallback::IsPassableChangeCallback& cb) override {
        aStarCallback.AddIsPassableChange(cb);
    }
    void RemoveIsPassableChange(const AStarCallback::IsPassableChangeCallback& cb) override {
        aStarCallback.RemoveIsPassableChange(cb);
    }
    bool isPassable() const override { return _isPassable; }
    void setIsPassable(bool value) override;

  private:
    bool _isPassable = false;
    AStarCallback aStarCallback;
};

class IAStarHeuristic {
  public:
    virtual ~IAStarHeuristic() = default;
    virtual int32_t Heuristic(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const = 0;
};

class AStarManhattanHeuristic : public IAStarHeuristic {
  public:
    int32_t Heuristic(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const override;
};

class AStarDiagonalHeuristic : public IAStarHeuristic {
  public:
    int32_t Heuristic(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const override;
};

struct AStarLinkNode {
    AStarNode* node = nullptr;
    int32_t cost = 0;
};

class BinaryHeapNode {
  public:
    BinaryHeapNode* parentNode = nullptr;
    BinaryHeapNode* leftNode = nullptr;
    BinaryHeapNode* rightNode = nullptr;
    AStarNode* data = nullptr;
};

class AStarNode {
  public:
    AStarNode(int32_t x, int32_t y) : nodeX(x), nodeY(y) {}

    int32_t nodeX, nodeY;
    AStarNode* parentNode = nullptr;
    BinaryHeapNode* binaryHeapNode = nullptr;
    std::vector<AStarLinkNode> links;
    int32_t searchPathCheckNum = 0;
    int32_t walkableRangeCheckNum = 0;
    bool walkable = true;
    int32_t f = 0, g = 0;
    // Not owned: whoever adds a unit keeps it alive.
    std::vector<IAStarUnit*> units;
    AStarCallback aStarCallback;
    void* aStarNodeParam = nullptr;

    int32_t unitCount() const { return static_cast<int32_t>(units.size()); }

    bool AddUnit(IAStarUnit* unit);
    bool RemoveUnit(IAStarUnit* unit);
    void UpdatePassStatus(bool pass);
    void UpdatePassStatusEx(bool pass);
    void RefreshPassCost();
    void AddHeuristic(const AStarCallback::HeuristicCallback& cb, void* param);
    void RemoveHeuristic(const AStarCallback::HeuristicCallback& cb);
};

// The open list: a complete binary tree of cells. Position 1 is the root and
// position i has its parent at i / 2; freed cells are reused last freed first.
class BinaryHeapUtils {
  public:
    explicit BinaryHeapUtils(int32_t cacheSize);

    BinaryHeapNode* InsertNode(AStarNode* node);
    AStarNode* PopNode();
    void ModifyNode(BinaryHeapNode* cell);
    void Reset();

    BinaryHeapNode* headNode = nullptr;
    int32_t nodeLength = 1;
    std::vector<BinaryHeapNode*> nodes;       // positions
    std::vector<BinaryHeapNode*> cacheNodes;  // free list

  private:
    BinaryHeapNode* GetCell(AStarNode* data);
    void ReturnCell(BinaryHeapNode* cell);
    BinaryHeapNode* SiftUp(BinaryHeapNode* cell);
    BinaryHeapNode* SiftDown(BinaryHeapNode* cell);
    std::vector<std::unique_ptr<BinaryHeapNode>> owned_;
};

class AStarUtils {
  public:
    static constexpr int32_t STRAIGHT_COST = 10;
    static constexpr int32_t DIAG_COST = 14;

    AStarUtils(int32_t numCols, int32_t numRows, bool isFourWay);
    AStarUtils(const AStarUtils&) = delete;
    AStarUtils& operator=(const AStarUtils&) = delete;

    static std::string GetNodeKey(int32_t x, int32_t y);
    AStarNode* GetNode(int32_t x, int32_t y) const;
    std::vector<AStarNode*> GetAdjacentNodes(const AStarNode* node) const;
    void RefreshNodeLinks(AStarNode* node);
    void RefreshLinksOfAdjacentNodes(AStarNode* node);
    void RefreshLinksOfAllNodes();
    bool SearchBaseBinaryHeap(AStarNode* start, AStarNode* end, int32_t checkNum);
    // Begin to end, both included; empty when there is no path.
    std::vector<AStarNode*> FindPath(AStarNode* begin, AStarNode* end);
    bool HasPath(AStarNode* begin, AStarNode* end) { return !FindPath(begin, end).empty(); }
    std::vector<AStarNode*> WalkableRange(AStarNode* start, int32_t costLimit);

    int32_t numCols, numRows;
    bool isFourWay;
    int32_t searchPathCheckNum = 0;
    int32_t walkableRangeCheckNum = 0;
    std::unique_ptr<IAStarHeuristic> iAStarHeuristic;
    BinaryHeapUtils binaryHeapUtils;

  private:
    void OnNodeHeuristic(void* param);
    // Column-major, as built: the node of (x, y) is at x * numRows + y, the
    // same node the text key GetNodeKey(x, y) names.
    std::vector<std::unique_ptr<AStarNode>> nodes_;
};
