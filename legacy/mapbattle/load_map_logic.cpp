/*
 * Turns comma-separated map texts into a grid of integers and splits such a grid into tile and
 * object layers. LoadMap stores the id and LoadMapData fetches the text, parses it and keeps the
 * result with its size. SplitLayers is a separate step on a parsed grid, and it checks the header
 * that ParseMapText does not look at.
 */
#include "legacy/mapbattle/load_map_logic.h"

#include "engine/log.h"
#include "engine/resources.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal 32-bit integer with an optional sign; false (with a reason) otherwise.
bool ParseInt(std::string_view s, int32_t& out, std::string& why) {
    std::string_view digits = s;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Rejects a lone sign as well as inner spaces or letters, so the loop below sees digits only.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        why = "not a decimal integer";
        return false;
    }
    int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        // Stops long before 64 bits could overflow. 2147483648 itself must pass, because with a
        // minus sign it is the smallest valid value.
        if (v > 2147483648LL) break;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) {
        why = "outside the 32-bit range";
        return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

MapGrid LoadMapLogic::ParseMapText(std::string_view text, const LogSink& logSink, std::string* error) {
    const LogSink log = logSink ? logSink : LogSink([](const std::string& m) { eng::Log::Error(m); });
    // Drops up to four final line breaks so that they do not count as rows: "1,2\n3,4\n" gives 2
    // rows, not 3.
    for (int i = 0; i < 4; ++i)
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);

    // Both counts start at 1, so an empty text still gives one cell holding 0. The first line
    // alone sets the column count.
    int64_t rows = 1;
    for (char c : text) rows += c == '\n';
    const std::string_view first = text.substr(0, text.find('\n'));
    int64_t cols = 1;
    for (char c : first) cols += c == ',';

    MapGrid grid;
    if (rows * cols > kMaxCells) {
        if (error) *error = std::to_string(rows) + " rows of " + std::to_string(cols) + " cells is too large";
        return grid;
    }
    grid.rows = static_cast<int32_t>(rows);
    grid.cols = static_cast<int32_t>(cols);
    grid.cells.assign(static_cast<size_t>(rows * cols), 0);

    // Cells run through the whole text; a line break separates like a comma.
    size_t start = 0;
    // Cells are filled by running number, so a short line pulls the next one forward: in
    // "1,2,3\n4\n5,6,7" the 5 lands in row 1, column 1, and the last two cells stay 0. The <= lets
    // an empty cell after a final comma be read and reported.
    for (int64_t i = 0; i < rows * cols && start <= text.size(); ++i) {
        size_t end = text.find_first_of(",\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        const std::string_view cell = Trim(raw);
        if (cell.empty()) {
            log("mapstrdata [i]= null  " + std::string(raw) + " i=" + std::to_string(i));
        } else if (cell != "0") {
            int32_t v = 0;
            std::string why;
            if (ParseInt(cell, v, why)) {
                grid.cells[static_cast<size_t>(i)] = v;
            } else {
                log("mapstrdata [i]=" + std::string(raw) + " i=" + std::to_string(i));
                log("\"" + std::string(cell) + "\": " + why);
            }
        }
        // Steps over the separator; after the last cell this passes the end of the text and stops
        // the loop.
        start = end + 1;
    }
    return grid;
}

// With a header of 2, rows 0 and 1 become tiles and rows 2 and 3 objects; further rows are
// ignored. The header cell itself is copied as tile [0][0]. On failure `out` is left untouched.
bool LoadMapLogic::SplitLayers(const MapGrid& grid, MapLayers& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (grid.empty()) return fail("the map text is empty");
    const int32_t h = grid.At(0, 0);
    if (h < 1) return fail("the header height " + std::to_string(h) + " is below 1");
    // Widened to 64 bits because doubling a huge header would overflow.
    if (static_cast<int64_t>(h) * 2 > grid.rows)
        return fail("the header height " + std::to_string(h) + " needs " + std::to_string(int64_t(h) * 2) +
                    " rows, the text has " + std::to_string(grid.rows));
    out.height = h;
    out.width = grid.cols;
    out.tiles.assign(static_cast<size_t>(h), std::vector<int32_t>(static_cast<size_t>(grid.cols)));
    out.objects = out.tiles;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < grid.cols; ++c) {
            out.tiles[r][c] = grid.At(r, c);
            out.objects[r][c] = grid.At(h + r, c);
        }
    return true;
}

MapGrid LoadMapLogic::LoadMap(int32_t id) {
    mid = id;
    return LoadMapData();
}

// Reads the map named by mid. The name and size go to the error log on success too, so those lines
// alone do not mean a failure.
MapGrid LoadMapLogic::LoadMapData() {
    const std::string name = "mapdata/" + std::to_string(mid);
    eng::Log::Error(name);
    MapGrid grid;
    auto asset = eng::Resources::Load<eng::TextAsset>(name);
    if (!asset) {
        eng::Log::Error(name + ": no such map text");
    } else {
        std::string why;
        grid = ParseMapText(asset->text(), nullptr, &why);
        if (grid.empty()) eng::Log::Error(name + ": " + why);
    }
    // Stored even after a failed load, so an empty grid replaces the previous map. height counts
    // all rows of the text, both layers together, not the header height.
    map_data = grid;
    height = grid.rows;
    width = grid.cols;
    eng::Log::Error("width =" + std::to_string(width));
    eng::Log::Error("height =" + std::to_string(height));
    return grid;
}
