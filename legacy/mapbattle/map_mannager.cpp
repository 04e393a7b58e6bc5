/*
 * Turns a map's two number layers into scene pieces and a walkable grid, and answers which cells
 * can be reached. LoadMapData stores the layers and builds the pieces. InitAstar must follow,
 * because it clears the tiles under some objects and fills the grid and the pass table that
 * FindPath and BCouldReach use. UpdateTileState later opens or closes single cells in both. The
 * pass table and the unit pool are static, so initialising another AStarPath replaces the flags
 * that earlier ones read.
 */
#include "legacy/mapbattle/map_mannager.h"

#include <cmath>
#include <cstdlib>

#include "core/global_function.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui/sprite.h"

std::vector<bool> AStarPath::m_NodePassList;
std::vector<std::unique_ptr<AStarUnit>> AStarPath::m_ReadyUtilList;

namespace {
// The constant exists for its initialiser, which runs during static initialisation and registers a
// hook, so that a registry reset also empties the two static tables.
const bool kResetHook = [] {
    SingletonRegistry::AddResetHook([] {
        AStarPath::m_NodePassList.clear();
        AStarPath::m_ReadyUtilList.clear();
    });
    return true;
}();
}  // namespace

// --- path wrapper ---------------------------------------------------------------

void AStarPath::Init(const std::vector<bool>& flags, int32_t width, int32_t height) {
    if (width < 0 || height < 0) return;
    // A wrapper already large enough in both directions keeps its grid. A fresh one has width and
    // height 0, so a real map takes the other branch.
    if (m_Width >= width && m_Height >= height) {
        UpdateNodeList(flags, width, height);
    } else {
        m_AstarUtils = std::make_unique<AStarUtils>(width, height, true);
        // The pool is shared by every wrapper and one map lives at a time, so
        // it only grows to the largest map instead of by every map's size.
        const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
        while (m_ReadyUtilList.size() < cells) m_ReadyUtilList.push_back(std::make_unique<AStarUnit>());
        m_NodePassList.clear();
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column) {
                // Going row by row makes the index column + row * width, the formula UpdateNode
                // and bPass use: column 2 of row 3 in a map 5 wide is 17.
                const size_t i = static_cast<size_t>(row) * width + column;
                const bool flag = i < flags.size() && flags[i];
                AStarUnit* unit = m_ReadyUtilList[i].get();
                unit->setIsPassable(flag);
                m_AstarUtils->GetNode(column, row)->AddUnit(unit);
                m_NodePassList.push_back(flag);
            }
        m_Width = width;
        m_Height = height;
    }
    m_InitFinished = true;
}

void AStarPath::UpdateNodeList(const std::vector<bool>& flags, int32_t width, int32_t height) {
    if (!m_InitFinished || int64_t(m_Width) * m_Height < int64_t(width) * height || m_Height <= 0) return;
    // The flags are packed by the new map's width while the table keeps the old one, so they need
    // separate counters. With a table 4 wide and a 2 by 2 map, flags[2] belongs to column 0 of row
    // 1, which is table entry 4. Cells beyond the new map become impassable.
    size_t next = 0;
    for (int32_t row = 0; row < m_Height; ++row)
        for (int32_t column = 0; column < m_Width; ++column) {
            const size_t i = static_cast<size_t>(row) * m_Width + column;
            if (i >= m_NodePassList.size()) return;
            if (row < height && column < width) {
                const bool flag = next < flags.size() && flags[next];
                ++next;
                if (flag != m_NodePassList[i]) m_NodePassList[i] = flag;
            } else {
                m_NodePassList[i] = false;
            }
        }
}

void AStarPath::UpdateNode(bool flag, int32_t column, int32_t row) {
    if (!m_AstarUtils || !m_InitFinished) return;
    AStarNode* node = m_AstarUtils->GetNode(column, row);
    if (!node) return;
    // The node is what the path search uses and the table is what bPass reads, so both have to
    // change together.
    node->UpdatePassStatus(flag);
    const size_t i = static_cast<size_t>(column) + static_cast<size_t>(row) * m_Width;
    if (i < m_NodePassList.size()) m_NodePassList[i] = flag;
}

bool AStarPath::bPass(int32_t column, int32_t row) const {
    if (!m_InitFinished || column < 0 || row < 0 || column >= m_Width || row >= m_Height) return false;
    const size_t i = static_cast<size_t>(column) + static_cast<size_t>(row) * m_Width;
    return i < m_NodePassList.size() && m_NodePassList[i];
}

std::vector<AStarNode*> AStarPath::FindPath(int32_t bc, int32_t br, int32_t ec, int32_t er) {
    if (bc < 0 || br < 0 || ec < 0 || er < 0 || bc >= m_Width || ec >= m_Width || br >= m_Height ||
        er >= m_Height || !m_AstarUtils)
        return {};
    m_BeginNode = m_AstarUtils->GetNode(bc, br);
    m_EndNode = m_AstarUtils->GetNode(ec, er);
    // Both flags are read before either node is changed, so a blocked cell that is begin and end
    // at once is still restored to blocked.
    const bool beginWalkable = m_BeginNode->walkable, endWalkable = m_EndNode->walkable;
    // A walk may start or end on a blocked cell (a unit standing there).
    if (!beginWalkable) m_BeginNode->UpdatePassStatus(true);
    if (!endWalkable) m_EndNode->UpdatePassStatus(true);
    m_PathList = m_AstarUtils->FindPath(m_BeginNode, m_EndNode);
    if (!beginWalkable) m_BeginNode->UpdatePassStatus(false);
    if (!endWalkable) m_EndNode->UpdatePassStatus(false);
    return m_PathList;
}

// --- map manager ------------------------------------------------------------------

bool MapMannager::LoadMapData(int32_t id) {
    const MapGrid grid = LoadMapLogic::Instance().LoadMap(id);
    // An empty grid was already reported with its reason.
    return !grid.empty() && SetMapGrid(grid, "mapdata/" + std::to_string(id));
}

bool MapMannager::SetMapGrid(const MapGrid& grid, const std::string& name) {
    MapLayers layers;
    std::string why;
    if (!LoadMapLogic::SplitLayers(grid, layers, &why)) {
        eng::Log::Error(name + ": " + why);
        return false;
    }
    // InitMap reads the layers and the size from these members, so they are set before it runs.
    mdata = std::move(layers.tiles);
    mExdata = std::move(layers.objects);
    height = layers.height;
    width = layers.width;
    InitMap();
    aStarPath = std::make_unique<AStarPath>();
    return true;
}

namespace {

struct Around {
    int32_t u, d, l, r, ul, ur, dl, dr;
};

// Picks the template for a tile 0 from the floor tiles (value 1) around it. Order decides: a pair
// of sides is tested before the single sides it contains, and diagonals come last. Floor below and
// to the left therefore gives "model/0/up1" and never reaches "model/0/up". Null means that no
// piece is placed.
const char* WallPiece0(const Around& a) {
    auto one = [](int32_t v) { return v == 1; };
    if (one(a.d) && one(a.l)) return "model/0/up1";
    if (one(a.d) && one(a.r)) return "model/0/up2";
    if (one(a.d)) return "model/0/up";
    if (one(a.r) && one(a.u)) return "model/0/rightconner";
    if (one(a.r)) return "model/0/left";
    if (one(a.l) && one(a.u)) return "model/0/leftconner";
    if (one(a.l)) return "model/0/right";
    if (one(a.u)) return "model/0/down";
    if (a.d == 0 && a.r == 0 && one(a.dr)) return "model/0/upleft";
    if (a.d == 0 && a.l == 0 && one(a.dl)) return "model/0/upright";
    if (a.r == 0 && a.u == 0 && one(a.ur)) return "model/0/downleft";
    if (a.l == 0 && a.u == 0 && one(a.ul)) return "model/0/downright";
    return nullptr;
}

// Looks at the four sides only, testing larger combinations before the parts they contain. Floor
// above and to the right, with none below or to the left, gives "model/2/upright". Null is
// returned when no side is floor.
const char* WallPiece2(const Around& a) {
    const bool U = a.u == 1, D = a.d == 1, L = a.l == 1, R = a.r == 1;
    if (U && D && L && R) return "model/2/1";
    if (U && !L) {
        if (R && D) return "model/2/upright1";
        if (R) return "model/2/upright";
        if (D) return "model/2/updown";
        return "model/2/up";
    }
    if (U && L) {
        if (R) return "model/2/up1";
        if (D) return "model/2/upleft1";
        return "model/2/upleft";
    }
    if (L && R && D) return "model/2/leftrightdown";
    if (L && R) return "model/2/leftright";
    if (D && L) return "model/2/downleft";
    if (D && R) return "model/2/downright";
    if (D) return "model/2/down";
    if (L) return "model/2/left";
    if (R) return "model/2/right";
    return nullptr;
}

// The left neighbours are tested first, so a tile with floor on both sides becomes
// "model/3/right".
const char* WallPiece3(const Around& a) {
    if (a.l == 1 || a.dl == 1 || a.ul == 1) return "model/3/right";
    if (a.r == 1 || a.dr == 1 || a.ur == 1) return "model/3/left";
    return nullptr;
}

}  // namespace

void MapMannager::InitMap() {
    eng::GameObject* map = eng::GameObject::FindPath("MapRoot/map");
    eng::Transform* info = map ? map->transform()->Find("info") : nullptr;
    if (!map || !info) {
        eng::Log::Error("InitMap: no MapRoot/map with its info container");
        return;
    }
    if (eng::Transform* item = map->transform()->Find("model/item")) item->gameObject()->SetActive(true);
    // The outer ring is skipped because the choice of a piece reads all eight neighbours, which a
    // border cell does not have. Pieces are added to whatever info already holds, so ClearMap has
    // to run first when another map was shown.
    for (int32_t r = 1; r <= height - 2; ++r)
        for (int32_t c = 1; c <= width - 2; ++c) {
            const Around a{mdata[r - 1][c],     mdata[r + 1][c],     mdata[r][c - 1],
                           mdata[r][c + 1],     mdata[r - 1][c - 1], mdata[r - 1][c + 1],
                           mdata[r + 1][c - 1], mdata[r + 1][c + 1]};
            const int32_t tile = mdata[r][c];
            const char* path = tile == 0   ? WallPiece0(a)
                               : tile == 1 ? "model/item"
                               : tile == 2 ? WallPiece2(a)
                               : tile == 3 ? WallPiece3(a)
                                           : nullptr;
            if (!path) continue;
            eng::Transform* tmpl = map->transform()->Find(path);
            if (!tmpl) {
                eng::Log::Error(std::string("InitMap: no template ") + path);
                continue;
            }
            eng::GameObject* piece = eng::GameObject::Instantiate(*tmpl->gameObject(), info->gameObject());
            piece->transform()->localScale = eng::Vector3::one();
            // Puts the piece at the tile centre, with y falling as the row grows: row 2, column 3
            // gives x = 224 and y = -160.
            piece->transform()->localPosition = {32.0f + 64.0f * c, -(64.0f * r + 32.0f), 0};
            if (tile == 3)
                if (eng::Transform* s = piece->transform()->Find("Sprite"))
                    if (auto* sprite = s->gameObject()->GetComponent<eng::ui::UISprite>())
                        sprite->SetSpriteName(r % 2 == 1 ? "xuying2" : "xuying1");
        }
}

void MapMannager::InitAstar() {
    std::vector<bool> flags;
    flags.reserve(static_cast<size_t>(width) * height);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            // The stored tile itself is rewritten, so GetMapInfo then reads 0 there and
            // UpdateTileState ignores the cell. Pieces that InitMap has already placed were chosen
            // from the old value.
            if (mExdata[r][c] > 300) mdata[r][c] = 0;
            flags.push_back(mdata[r][c] == 1);
        }
    aStarPath = std::make_unique<AStarPath>();
    aStarPath->Init(flags, width, height);
}

std::vector<AStarNode*> MapMannager::FindPath(eng::Vector2 start, eng::Vector2 end) {
    if (!aStarPath) return {};
    // Positions hold the row in x, so the parts swap here: a start of (2, 3) becomes column 3, row
    // 2.
    return aStarPath->FindPath(static_cast<int32_t>(start.y), static_cast<int32_t>(start.x),
                               static_cast<int32_t>(end.y), static_cast<int32_t>(end.x));
}

int32_t MapMannager::GetMapInfo(int32_t row, int32_t column) const {
    // Row 0 and column 0 are refused as well and read as 0, whatever the layer holds there.
    if (row < 1 || column < 1 || row >= height || column >= width) return 0;
    return mdata[row][column];
}

eng::Vector2 MapMannager::GetDataInfoPos(int32_t value) const {
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            if (mExdata[r][c] == value) return {static_cast<float>(r), static_cast<float>(c)};
    // A match in cell (0, 0) gives the same answer, so a caller cannot tell it from no match.
    return {0, 0};
}

void MapMannager::UpdateTileState(eng::Vector2 pos, bool flag) {
    UpdateTileState(static_cast<int32_t>(pos.x), static_cast<int32_t>(pos.y), flag);
}

void MapMannager::UpdateTileState(int32_t row, int32_t column, bool flag) {
    // A tile 0 cannot be opened this way, which also covers the cells that InitAstar cleared.
    if (row < 0 || column < 0 || row >= height || column >= width || mdata[row][column] == 0) return;
    if (aStarPath) aStarPath->UpdateNode(flag, column, row);
}

bool MapMannager::BCouldReach(eng::Vector3 p) const {
    // Cuts the position to whole tiles and drops the sign of y: x = 200, y = -130 gives column 3,
    // row 2.
    const int32_t column = static_cast<int32_t>(p.x / 64.0f);
    const int32_t row = std::abs(static_cast<int32_t>(p.y / 64.0f));
    return BCouldReach(column, row);
}

bool MapMannager::BCouldReach(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return false;
    // The pass table is shared and only an initialised wrapper has filled it
    // for this map: before InitAstar nothing is reachable.
    return aStarPath && aStarPath->bPass(column, row);
}

void MapMannager::SetMapMask(bool flag) {
    if (eng::GameObject* map = eng::GameObject::FindPath("MapRoot/map"))
        if (eng::Transform* mask = map->transform()->Find("mapmask")) mask->gameObject()->SetActive(flag);
}

void MapMannager::ClearMap() {
    // Only the pieces go; the layers and the path grid stay as they are.
    if (eng::GameObject* map = eng::GameObject::FindPath("MapRoot/map"))
        GlobalFunction::ClearChild(map->transform()->Find("info"));
}
