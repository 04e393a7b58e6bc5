// Map texts, their layers, the scene pieces and the path wrapper of the map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui/sprite.h"
#include "legacy/mapbattle/load_map_logic.h"
#include "legacy/mapbattle/map_mannager.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"

namespace {

using eng::GameObject;

// One text and the grid expected from it. The cells are listed row after row and always number
// rows * cols.
struct ParseCase {
    const char* name;
    std::string text;
    int rows, cols;
    std::vector<int32_t> cells;
    int logged;  // log lines
};

TEST(MapText, ParsesCellsInOneRunningSequence) {
    // The first line sets the number of columns, and values then fill the grid one after another
    // without regard to line ends. In "1,2,3\n4\n5,6,7" the 5 therefore lands at index 4, right
    // behind the 4, and the last two cells stay 0. Cells no value reaches are not logged, an empty
    // one is logged once, and an unreadable or out-of-range one twice.
    const std::vector<ParseCase> cases = {
        {"plain", "3,1\n2,0", 2, 2, {3, 1, 2, 0}, 0},
        {"two trailing breaks are dropped", "3,1\n2,0\n\n", 2, 2, {3, 1, 2, 0}, 0},
        {"five trailing breaks leave an empty row", "1,2\n3,4\n\n\n\n\n", 3, 2, {1, 2, 3, 4, 0, 0}, 1},
        {"a trailing comma adds a column", "1,2,3,\n4", 2, 4, {1, 2, 3, 0, 4, 0, 0, 0}, 1},
        {"blanks and a carriage return", " 7\r\n", 1, 1, {7}, 0},
        {"a letter reads 0 and logs twice", "a,1", 1, 2, {0, 1}, 2},
        {"short lines shift later cells", "1,2,3\n4\n5,6,7", 3, 3, {1, 2, 3, 4, 5, 6, 7, 0, 0}, 0},
        {"cells past the grid are ignored", "1,2\n3,4,5", 2, 2, {1, 2, 3, 4}, 0},
        {"signs and the 32-bit range", "-5,+6,2147483648,-2147483648", 1, 4, {-5, 6, 0, INT32_MIN}, 2},
        {"empty text", "", 1, 1, {0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> logs;
        const MapGrid g =
            LoadMapLogic::ParseMapText(c.text, [&](const std::string& m) { logs.push_back(m); });
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.cols, c.cols);
        EXPECT_EQ(g.cells, c.cells);
        EXPECT_EQ(static_cast<int>(logs.size()), c.logged);
    }
}

TEST(MapText, ReportsCellsByTheirIndex) {
    std::vector<std::string> logs;
    // The index in a message counts cells from 0 over the whole text. The blank at index 1 gives
    // one line and the x at index 2 gives two, three in all.
    LoadMapLogic::ParseMapText("1, ,x", [&](const std::string& m) { logs.push_back(m); });
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0], "mapstrdata [i]= null    i=1");
    EXPECT_EQ(logs[1], "mapstrdata [i]=x i=2");
}

TEST(MapText, RefusesATextTooLargeToHold) {
    std::string text(2000, '\n');
    // 1000 commas make a first line of 1001 columns; with some 2000 rows below it, the grid would
    // need about two million cells. The parser refuses by returning an empty grid and giving the
    // reason through its last argument.
    text.insert(0, std::string(1000, ','));
    std::string why;
    const MapGrid g = LoadMapLogic::ParseMapText(
        text, [](const std::string&) {}, &why);
    EXPECT_TRUE(g.empty());
    EXPECT_NE(why.find("too large"), std::string::npos) << why;
}

TEST(MapText, HeaderMustFitBothLayers) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // Cell 0 holds the height of one layer, and the text must contain that many rows twice: first
    // the tiles, then the objects. A header of 2 needs four rows. A header of 3 needs six, so a
    // text of four is refused.
    const std::vector<Case> cases = {
        {"two layers of two rows", "2,1\n1,1\n0,5\n0,0", true},
        {"rows past both layers are ignored", "1,1\n0,5\n9,9", true},
        {"header taller than the text", "3,1\n1,1\n0,5\n0,0", false},
        {"header 0", "0,1\n1,1", false},
        {"negative header", "-2,1\n1,1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapLayers layers;
        std::string why;
        const bool ok = LoadMapLogic::SplitLayers(LoadMapLogic::ParseMapText(c.text), layers, &why);
        EXPECT_EQ(ok, c.ok) << why;
        if (ok) {
            EXPECT_EQ(layers.width, 2);
            // Column 1 of the last object row tells the layers apart. At height 2 that is text row
            // 3, which holds 0; at height 1 it is text row 1, which holds 5.
            EXPECT_EQ(layers.objects[layers.height - 1][1], layers.height == 2 ? 0 : 5);
        }
    }
}

// The piece templates under MapRoot/map; each copy says which template it
// came from through its sprite name.
class MapTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        mm_ = &MapMannager::Instance();
        auto* root = GameObject::Create("MapRoot");
        map = GameObject::Create("map", root);
        info = GameObject::Create("info", map);
        mask = GameObject::Create("mapmask", map);
        auto* model = GameObject::Create("model", map);
        Template(model, "item", "model/item")->SetActive(false);
        for (const char* group : {"0", "2", "3"}) GameObject::Create(group, model);
        for (const char* n : {"up1", "up2", "up", "rightconner", "left", "leftconner", "right", "down",
                              "upleft", "upright", "downleft", "downright"})
            Template(model->transform()->Find("0")->gameObject(), n, std::string("model/0/") + n);
        for (const char* n : {"1", "upright1", "upright", "updown", "up", "up1", "upleft1", "upleft",
                              "leftrightdown", "leftright", "downleft", "downright", "down", "left", "right"})
            Template(model->transform()->Find("2")->gameObject(), n, std::string("model/2/") + n);
        for (const char* n : {"right", "left"}) {
            // Only the templates of group 3 get a child named Sprite. The shade test below relies
            // on that to find their pieces.
            auto* t = Template(model->transform()->Find("3")->gameObject(), n, std::string("model/3/") + n);
            GameObject::Create("Sprite", t)->AddComponent<eng::ui::UISprite>();
        }
    }
    GameObject* Template(GameObject* parent, const std::string& name, const std::string& path) {
        auto* go = GameObject::Create(name, parent);
        go->AddComponent<eng::ui::UISprite>()->SetSpriteName(path);
        return go;
    }
    // The template name of the piece at a tile, "" when none.
    std::string PieceAt(int row, int column) const {
        for (auto& c : info->children()) {
            // A destroyed piece can still be among the children, so without this check an old
            // piece could answer for a new one at the same tile.
            if (c->IsDestroyed()) continue;
            const auto p = c->transform()->localPosition;
            // Tiles are 64 wide and pieces sit at their centres, with y running downwards: row 2,
            // column 2 is at (160, -160).
            if (p == eng::Vector3(32.0f + 64 * column, -(64.0f * row + 32), 0))
                return c->GetComponent<eng::ui::UISprite>()->spriteName();
        }
        return "";
    }
    int Pieces() const { return info->transform()->childCount(); }
    // The loader traces every map it reads at error level: the map's name,
    // then the text's width and height.
    static ExpectLog LoadTraces(const std::string& name) {
        ExpectLog::Line(name);
        return ExpectLog({"width =", "height ="});
    }

    GameObject *map = nullptr, *info = nullptr, *mask = nullptr;
    MapMannager* mm_ = nullptr;
};

TEST_F(MapTest, WallPiecesFollowTheFloorAround) {
    struct Case {
        const char* name;
        std::vector<std::string> block;  // rows 1 to 3, columns 1 to 3 of a 5 x 5 map
        std::string piece;               // at row 2, column 2
    };
    // The tile's own value selects the template group and the floors (1) around it select the
    // piece. Group 0 names the side away from the floor, so a floor on the left gives "right",
    // while group 2 names the floor sides themselves. A diagonal floor counts only where the sides
    // between are 0: a 1 down right alone gives "upleft", but with a 2 below there is no piece.
    const std::vector<Case> cases = {
        {"floor", {"000", "010", "000"}, "model/item"},
        {"0: floor below and left", {"000", "100", "010"}, "model/0/up1"},
        {"0: floor below and right", {"000", "001", "010"}, "model/0/up2"},
        {"0: floor below", {"000", "000", "010"}, "model/0/up"},
        {"0: floor right and above", {"010", "001", "000"}, "model/0/rightconner"},
        {"0: floor left", {"000", "100", "000"}, "model/0/right"},
        {"0: floor above", {"010", "000", "000"}, "model/0/down"},
        {"0: floor only down right", {"000", "000", "001"}, "model/0/upleft"},
        {"0: floor only up left", {"100", "000", "000"}, "model/0/downright"},
        {"0: a 2 below is no 0", {"000", "000", "021"}, ""},
        {"2: floor all round", {"010", "121", "010"}, "model/2/1"},
        {"2: above and right", {"010", "021", "000"}, "model/2/upright"},
        {"2: left, right and below", {"000", "121", "010"}, "model/2/leftrightdown"},
        {"3: floor up left", {"100", "030", "000"}, "model/3/right"},
        {"3: floor up right", {"001", "030", "000"}, "model/3/left"},
        {"other values", {"111", "171", "111"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_->ClearMap();
        // Ten rows of five are two layers of height 5. The object layer, rows 5 to 9, stays 0 so
        // that no object alters a floor.
        MapGrid g{10, 5, std::vector<int32_t>(50, 0)};
        g.cells[0] = 5;
        // The block is shifted by one row and one column, which puts its middle at row 2, column 2
        // (index 12) and leaves a frame of zeros around it. The header in cell 0 is not touched.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) g.cells[(r + 1) * 5 + col + 1] = c.block[r][col] - '0';
        ASSERT_TRUE(mm_->SetMapGrid(g, "test"));
        EXPECT_EQ(PieceAt(2, 2), c.piece);
    }
}

TEST_F(MapTest, LoadsTheShippedMapAndBuildsItsPieces) {
    ExpectLog traces = LoadTraces("mapdata/1");
    ASSERT_TRUE(mm_->LoadMapData(1));
    EXPECT_EQ(traces.Count(), 2);
    EXPECT_EQ(mm_->height, 6);
    EXPECT_EQ(mm_->width, 8);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "mapdata/1"));
    // 22 floors, the 2 at (2, 2) and the 3 at (2, 5); the frame gets none.
    EXPECT_EQ(Pieces(), 24);
    EXPECT_EQ(PieceAt(2, 2), "model/2/1");
    EXPECT_EQ(PieceAt(2, 5), "model/3/right");
    EXPECT_EQ(mm_->GetMapInfo(2, 2), 2);
    EXPECT_EQ(mm_->GetMapInfo(0, 3), 0);
    // The height is 6, so row 6 is the first one outside; it reads 0 instead of failing.
    EXPECT_EQ(mm_->GetMapInfo(6, 3), 0);
    EXPECT_EQ(mm_->GetDataInfoPos(5), eng::Vector2(1, 1));
    // 77 is not in the map. The answer (0, 0) is also a valid tile, so a caller cannot tell the
    // two apart by the value.
    EXPECT_EQ(mm_->GetDataInfoPos(77), eng::Vector2(0, 0));

    mm_->SetMapMask(false);
    EXPECT_FALSE(mask->activeSelf());
    mm_->ClearMap();
    EXPECT_EQ(Pieces(), 0);
}

TEST_F(MapTest, ThreeTilesAlternateTheirShade) {
    MapGrid g{10, 5, std::vector<int32_t>(50, 0)};
    g.cells[0] = 5;
    for (int r : {1, 2}) {
        // The 1 next to each 3 gives it a neighbouring floor, since the pieces are chosen by the
        // floors around a tile.
        g.cells[r * 5 + 1] = 1;
        g.cells[r * 5 + 2] = 3;
    }
    ASSERT_TRUE(mm_->SetMapGrid(g, "test"));
    // Matching the row alone is enough: of the two pieces in a row, only the one for the 3 has a
    // Sprite child.
    auto shade = [&](int row) {
        for (auto& c : info->children())
            if (c->transform()->localPosition.y == -(64.0f * row + 32) && c->transform()->Find("Sprite"))
                return c->transform()
                    ->Find("Sprite")
                    ->gameObject()
                    ->GetComponent<eng::ui::UISprite>()
                    ->spriteName();
        return std::string();
    };
    // Neighbouring rows in the same column must differ; the odd row gets xuying2 and the even one
    // xuying1.
    EXPECT_EQ(shade(1), "xuying2");
    EXPECT_EQ(shade(2), "xuying1");
}

TEST_F(MapTest, BadMapsAreErrorsThatNameThem) {
    ExpectLog traces = LoadTraces("mapdata/1");
    ASSERT_TRUE(mm_->LoadMapData(1));
    // Drops the messages of the good load, so the checks below see only those of the bad maps.
    eng::Log::Clear();
    ExpectLog missingTraces = LoadTraces("mapdata/99"), missing("mapdata/99: no such map text"),
              tooShort("mapdata/7: the header height 4");
    EXPECT_FALSE(mm_->LoadMapData(99));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "mapdata/99: no such map text"));
    // A header of 4 would need eight rows and the text has two. The grid is refused before it
    // replaces anything, which the height check below confirms.
    EXPECT_FALSE(mm_->SetMapGrid(LoadMapLogic::ParseMapText("4,1\n1,1"), "mapdata/7"));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "mapdata/7: the header height 4"));
    EXPECT_EQ(mm_->height, 6);  // the loaded map stays
    EXPECT_EQ(missing.Count(), 1);
    EXPECT_EQ(tooShort.Count(), 1);
}

TEST_F(MapTest, PathsOnTheMap) {
    LoadTraces("mapdata/1");
    ASSERT_TRUE(mm_->LoadMapData(1));
    // Nothing is reachable before the path grid exists.
    EXPECT_FALSE(mm_->BCouldReach(1, 2));
    // FindPath takes tiles as row and column, but BCouldReach takes column first, and a node's
    // nodeX is the column. A path to {1, 3} therefore ends at node (3, 1).
    EXPECT_TRUE(mm_->FindPath({1, 1}, {1, 3}).empty());
    mm_->InitAstar();
    EXPECT_TRUE(mm_->BCouldReach(1, 2));
    EXPECT_TRUE(mm_->BCouldReach(eng::Vector3(96, -160, 0)));  // column 1, row 2
    EXPECT_FALSE(mm_->BCouldReach(2, 2));                      // the 2 is a wall
    // Column 8 is the first one outside a map 8 wide.
    EXPECT_FALSE(mm_->BCouldReach(8, 1));

    // An object above 300 blocks its floor and turns it into a wall; 300 does not.
    EXPECT_EQ(mm_->GetMapInfo(3, 4), 0);
    EXPECT_FALSE(mm_->BCouldReach(4, 3));
    EXPECT_EQ(mm_->GetMapInfo(4, 2), 1);
    EXPECT_TRUE(mm_->BCouldReach(2, 4));

    auto cells = [](const std::vector<AStarNode*>& p) {
        std::vector<std::pair<int, int>> out;
        for (auto* n : p) out.emplace_back(n->nodeX, n->nodeY);
        return out;
    };
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(cells(mm_->FindPath({1, 1}, {1, 3})), (P{{1, 1}, {2, 1}, {3, 1}}));
    // Begin or end on a wall: the walk starts or ends there, and the cells
    // are walls again afterwards.
    EXPECT_EQ(cells(mm_->FindPath({2, 2}, {2, 3})), (P{{2, 2}, {3, 2}}));
    EXPECT_EQ(cells(mm_->FindPath({1, 2}, {2, 2})), (P{{2, 1}, {2, 2}}));
    EXPECT_FALSE(mm_->aStarPath->m_AstarUtils->GetNode(2, 2)->walkable);
    // Row -1 and, in the next check, row 6 lie just outside the six rows; a begin or end off the
    // map gives an empty path.
    EXPECT_TRUE(mm_->FindPath({-1, 1}, {1, 3}).empty());
    EXPECT_TRUE(mm_->FindPath({1, 1}, {6, 3}).empty());

    // Closing a floor tile; a 0 tile is left alone.
    mm_->UpdateTileState(eng::Vector2(1, 2), false);
    EXPECT_FALSE(mm_->BCouldReach(2, 1));
    // Column 2 is closed on rows 1 and 2: the one shortest way is by row 3.
    EXPECT_EQ(cells(mm_->FindPath({1, 1}, {1, 3})),
              (P{{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}}));
    mm_->UpdateTileState(0, 3, true);
    EXPECT_FALSE(mm_->BCouldReach(3, 0));
}

TEST_F(MapTest, UnitPoolGrowsOnlyToTheLargestMap) {
    LoadTraces("mapdata/1");
    ASSERT_TRUE(mm_->LoadMapData(1));
    mm_->InitAstar();
    // Repeated calls, also after loading the map again, must reuse the static lists. The map has 6
    // * 8 = 48 tiles, so three calls still leave 48 entries and not 144.
    mm_->InitAstar();
    ASSERT_TRUE(mm_->LoadMapData(1));
    mm_->InitAstar();
    EXPECT_EQ(AStarPath::m_ReadyUtilList.size(), 48u);
    EXPECT_EQ(AStarPath::m_NodePassList.size(), 48u);
}

}  // namespace
