#pragma once
// The tile map of the map battle: the tile and object layers of the loaded
// map, the scene pieces built from the templates under "MapRoot/map", and
// the path wrapper over a four-way A* grid of its floor tiles.
//
// Grid positions put the row first (x = row, y = column); the A* grid and
// the wrapper's operations take the column first.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/math.h"
#include "legacy/mapbattle/astar.h"
#include "legacy/mapbattle/load_map_logic.h"

class AStarPath {
  public:
    void Init(const std::vector<bool>& flags, int32_t width, int32_t height);
    void UpdateNodeList(const std::vector<bool>& flags, int32_t width, int32_t height);
    void UpdateNode(bool flag, int32_t column, int32_t row);
    // The cell's flag from the pass table; false outside it.
    bool bPass(int32_t column, int32_t row) const;
    // Begin to end, both included; empty when there is no path.
    std::vector<AStarNode*> FindPath(int32_t beginColumn, int32_t beginRow, int32_t endColumn,
                                     int32_t endRow);

    std::unique_ptr<AStarUtils> m_AstarUtils;
    AStarNode* m_BeginNode = nullptr;
    AStarNode* m_EndNode = nullptr;
    std::vector<AStarNode*> m_PathList;
    int32_t m_Width = 0, m_Height = 0;
    bool m_InitFinished = false;

    // Shared by every wrapper: one flag per cell (column + row * m_Width) of
    // the initialised map, and one unit per cell, reused from map to map.
    static std::vector<bool> m_NodePassList;
    static std::vector<std::unique_ptr<AStarUnit>> m_ReadyUtilList;
};

class MapMannager : public Singleton<MapMannager> {
    friend class Singleton<MapMannager>;

  public:
    // Loads, splits and builds the pieces; false (logged with the map's
    // name, nothing changed) when the text is missing or its header does
    // not fit it.
    bool LoadMapData(int32_t id);
    // The same from a grid already read; `name` names the map in the log.
    bool SetMapGrid(const MapGrid& grid, const std::string& name);
    void InitMap();
    void InitAstar();
    // Start and end as (row, column); empty when there is no path.
    std::vector<AStarNode*> FindPath(eng::Vector2 start, eng::Vector2 end);
    int32_t GetMapInfo(int32_t row, int32_t column) const;
    // (row, column) of the first object cell of that value, or (0, 0).
    eng::Vector2 GetDataInfoPos(int32_t value) const;
    void UpdateTileState(eng::Vector2 pos, bool flag);
    void UpdateTileState(int32_t row, int32_t column, bool flag);
    bool BCouldReach(eng::Vector3 scenePosition) const;
    bool BCouldReach(int32_t column, int32_t row) const;
    void SetMapMask(bool flag);
    void ClearMap();

    std::vector<std::vector<int32_t>> mdata, mExdata;
    int32_t width = 0, height = 0;
    std::unique_ptr<AStarPath> aStarPath;

  private:
    MapMannager() = default;
};
