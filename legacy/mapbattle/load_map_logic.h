#pragma once
// Map texts: "mapdata/<id>" resources of comma-separated integers, read into
// one grid. Cell [0, 0] is the height H of the tile layer; rows 0 to H - 1
// are the tiles and rows H to 2H - 1 the objects on them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/singleton.h"

// R rows by C columns, row-major.
struct MapGrid {
    int32_t rows = 0, cols = 0;
    std::vector<int32_t> cells;
    int32_t At(int32_t r, int32_t c) const { return cells[static_cast<size_t>(r) * cols + c]; }
    bool empty() const { return rows <= 0 || cols <= 0; }
};

// The two layers of a map, H rows by W columns each.
struct MapLayers {
    int32_t height = 0, width = 0;
    std::vector<std::vector<int32_t>> tiles, objects;
};

class LoadMapLogic : public Singleton<LoadMapLogic> {
    friend class Singleton<LoadMapLogic>;

  public:
    static constexpr int32_t MapTiledWidth = 64;
    static constexpr int32_t MapTiledHeight = 64;
    // A text naming more cells than this is refused rather than allocated.
    static constexpr int64_t kMaxCells = 1 << 20;

    using LogSink = std::function<void(const std::string&)>;

    // The grid of one map text. Empty and unparsable cells read 0 and are
    // reported to the sink (the error log when none); a text whose size
    // exceeds kMaxCells gives an empty grid and `error` says why.
    static MapGrid ParseMapText(std::string_view text, const LogSink& log = nullptr,
                                std::string* error = nullptr);
    // Splits a grid into its layers after checking its header; false with
    // `error` set when the header does not fit the grid.
    static bool SplitLayers(const MapGrid& grid, MapLayers& out, std::string* error = nullptr);

    // Loads "mapdata/<id>"; an empty grid (logged with the map's name) when
    // the text is missing or too large.
    MapGrid LoadMap(int32_t id);
    MapGrid LoadMapData();
    const MapGrid& GetMapData() const { return map_data; }

    int32_t mid = 0;
    MapGrid map_data;
    int32_t height = 0, width = 0;

  private:
    LoadMapLogic() = default;
};
