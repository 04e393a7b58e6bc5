// The battle screen binds the run and shows it; taps reach the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/screen_links.h"
#include "battle/panels/battle_ui.h"
#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "config/data_manager.h"
#include "core/game_event_mgr.h"
#include "engine/ui/draw.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "save/map_data.h"
#include "tests/battle/screen_env.h"
#include "ui/panel_manager.h"
#include "ui/screen_events.h"
#include "ui/ui_logic_type.h"

using namespace screentest;

namespace {

// Drives the battle screen as a player would: OpenBattle shows it and binds the run, taps and
// passing time go in through h(), and results are read from labels, widgets, the draw list or the
// Battlelogic singleton. The open screen is what moves the run forward, so a tap is followed by
// some frames before its effect is checked. The first tests cover state and input, and the later
// ones measure layout, pictures and motion. The helper looks for one exact text among the toasts.
bool HasToast(const std::vector<std::string>& t, const std::string& s) {
    return std::find(t.begin(), t.end(), s) != t.end();
}

}  // namespace

TEST_F(ScreenTest, BindingStartsTheRunAndShowsItsState) {
    OpenBattle();
    auto& b = Battlelogic::Instance();
    ASSERT_TRUE(b.Hero);
    EXPECT_EQ(Text("info/top/name"), b.StageNameText());
    EXPECT_EQ(Text("TL/jb/Label"), "0");
    EXPECT_EQ(Text("TL/jb/effectnum"), "");
    EXPECT_EQ(Text("info/auto/sp"), "关");
    EXPECT_FALSE(b.AutoAttack);
    EXPECT_EQ(Text("TL/jf/num"), std::to_string(b.GetScore()));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(b.CardList[static_cast<size_t>(i)]) << i;
    // The frame step is the run's: the wait counts down only with the screen.
    b.ChangeState(EBattleState_Wait, 0.2f);
    // Twice the wait of 0.2 s, so the state must have returned to Normal by then.
    h().Seconds(0.4);
    EXPECT_EQ(b.battleState, EBattleState_Normal);

    const auto shot = Shot("battle_screen.png");
    // The size only tells that an image with some content was written, not that the content is
    // right.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

TEST_F(ScreenTest, ATapOnARowSlotReachesTheRun) {
    OpenBattle();
    auto& b = Battlelogic::Instance();
    // The card is noted before the tap, so the check compares with what the slot held at that
    // moment even if the run changes the row afterwards.
    const auto tapped = b.CardList[1];
    ASSERT_TRUE(h().Tap(std::string(kBattle) + "/info/card/1")) << h().LastError();
    h().Frames(2);
    EXPECT_EQ(b.LastChoiceCard, tapped);
}

// The same button is tapped on both sides of the gate. A refused tap must leave the label and the
// run's flag as they were, and an accepted one must change both, so the two cannot drift apart.
TEST_F(ScreenTest, AutoAttackNeedsStageTwo) {
    OpenBattle();
    auto& b = Battlelogic::Instance();
    ASSERT_TRUE(h().Tap(std::string(kBattle) + "/info/auto"));
    h().Frames(2);
    EXPECT_TRUE(HasToast(Toasts(), "幻境二开启"));
    EXPECT_EQ(Text("info/auto/sp"), "关");
    EXPECT_FALSE(b.AutoAttack);

    // The stage is opened while the screen is up, so the button has to ask for it at each tap and
    // not once at binding.
    MapData::Instance().AddStageOpen(2);
    h().Seconds(0.5);  // past the button's own repeat guard
    ASSERT_TRUE(h().Tap(std::string(kBattle) + "/info/auto"));
    h().Frames(2);
    EXPECT_EQ(Text("info/auto/sp"), "开");
    EXPECT_TRUE(b.AutoAttack);
    EXPECT_TRUE(HasToast(Toasts(), "20%血量以上，连续攻击"));
}

// Only a gain above 0 gets a plus sign; a loss carries its own minus and 0 stands bare.
TEST_F(ScreenTest, GainLabelShowsTheSignedAmount) {
    OpenBattle();
    struct Case {
        int gain;
        const char* shown;
    } cases[] = {{12, "+12"}, {-30, "-30"}, {0, "0"}};
    for (const auto& c : cases) {
        // This feeds the label alone and leaves the run's gold untouched, which matters for the
        // total checked at the end.
        BattleUI::Instance().AddGoldEff(c.gain);
        EXPECT_EQ(Text("TL/jb/effectnum"), c.shown) << c.gain;
    }
    // Through the run: a gain of 0 outside the merge window shows 0 as well.
    Battlelogic::Instance().AddAndUpdateGold(7);
    EXPECT_EQ(Text("TL/jb/effectnum"), "+7");
    h().Seconds(0.5);
    Battlelogic::Instance().AddAndUpdateGold(0);
    EXPECT_EQ(Text("TL/jb/effectnum"), "0");
    // The run's gold reaches the counting label.
    Battlelogic::Instance().AddAndUpdateGold(25);
    // The label counts up to its value, so it needs time to arrive. The total is 7 + 0 + 25 = 32,
    // without the amounts given to AddGoldEff above.
    h().Seconds(2.0);
    EXPECT_EQ(Text("TL/jb/Label"), "32");
}

TEST_F(ScreenTest, ClosingTheScreenStopsTheHeartbeatAndTheRunsFrameStep) {
    OpenBattle();
    // A non-zero ID is planted by hand, so the 0 read later comes from closing the screen.
    CHero::XintiaoSoundID = 7;
    auto& b = Battlelogic::Instance();
    PanelManager::Instance().ClosePanel(EUILogicType::BattleUI);
    h().Frames(2);
    EXPECT_EQ(CHero::XintiaoSoundID, 0);
    EXPECT_FALSE(BattleUI::Instance().host);
    // Without the screen nothing drives the run, and the gold label is left alone.
    b.ChangeState(EBattleState_Wait, 0.2f);
    // Longer than the 0.2 s wait, so a run that was still being stepped would have left the Wait
    // state.
    h().Seconds(0.5);
    EXPECT_EQ(b.battleState, EBattleState_Wait);
    // No check follows because the call only has to return quietly now that the host is gone.
    BattleUI::Instance().UpdateGold(99);
}

TEST_F(ScreenTest, TheTopRightButtonsOpenTheSettingsWithTheirFlag) {
    OpenBattle();
    std::vector<bool> opened;
    auto& events = EventManager::Instance();
    // The usual listener is taken off first, so the two taps only record their flag and do not
    // open the settings over the battle screen.
    events.RemoveEventListener(screenevents::kOpenSettings);
    events.AddEventListener<bool>(screenevents::kOpenSettings, [&](bool back) { opened.push_back(back); });
    ASSERT_TRUE(h().Tap(std::string(kBattle) + "/TR/setting"));
    ASSERT_TRUE(h().Tap(std::string(kBattle) + "/TR/back"));
    events.RemoveEventListener(screenevents::kOpenSettings);
    // Puts the usual links back after the recording listener is gone. Without them the last tap
    // would have nobody to open the settings.
    LinkScreens();
    EXPECT_EQ(opened, (std::vector<bool>{false, true}));

    h().Seconds(0.5);  // past the button's repeat guard
    ASSERT_TRUE(h().Tap(std::string(kBattle) + "/TR/back"));
    EXPECT_TRUE(h().RunUntil([&] { return Active("GameSetUI"); }, 30));
}

TEST_F(ScreenTest, TheHerosNameClearsTheSkillSlotsBelowIt) {
    OpenBattle();
    // A missing widget is reported with its path and yields an empty rectangle, so the test goes
    // on without reading through a null pointer.
    auto rect = [&](const std::string& path) {
        auto* go = h().Find(std::string(kBattle) + "/info/hero/info/" + path);
        auto* w = go ? go->GetComponent<eng::ui::UIWidget>() : nullptr;
        EXPECT_NE(w, nullptr) << path;
        return w ? w->worldRect() : eng::Rect{};
    };
    const eng::Rect name = rect("head/Label");
    // An empty rectangle could slip through the overlap test below, so the name must have a real
    // width for the result to mean anything.
    ASSERT_GT(name.width, 0.f) << "the name is shown";
    for (const char* other :
         {"skill/grid/0", "skill/grid/0/s/level", "skill/grid/1", "skill/grid/1/s/level"}) {
        const eng::Rect r = rect(other);
        // The comparisons are strict, so rectangles that only share an edge do not count as
        // overlapping.
        const bool overlap = name.x < r.x + r.width && r.x < name.x + name.width && name.y < r.y + r.height &&
                             r.y < name.y + name.height;
        EXPECT_FALSE(overlap) << other;
    }
}

TEST_F(ScreenTest, CardsBobWhenDealtSwellWhenTheyAttackAndFlashWhenHit) {
    OpenBattle();
    h().Seconds(0.6);  // the last model's bob is over
    for (int i = 0; i < 3; ++i) {
        auto* bob = h().Find(std::string(kBattle) + "/info/card/" + std::to_string(i) + "/info/model")
                        ->GetComponent<eng::ui::TweenPosition>();
        ASSERT_NE(bob, nullptr);
        // A factor of 1 means that the tween has run to its end, whereas one that had not finished
        // would read less.
        EXPECT_FLOAT_EQ(bob->tweenFactor(), 1.0f) << "slot " << i << ": the deal played the model's bob";
    }
    auto card = Battlelogic::Instance().CardList[0];
    ASSERT_TRUE(card);
    auto* face = h().Find(std::string(kBattle) + "/info/card/0/info")->transform();
    card->AttackEff();
    h().Frames(3);
    // The swell is caught three frames in, while it is still under way; 0.3 s later the scale must
    // be exactly back at 1, or the card would stay enlarged.
    EXPECT_GT(face->localScale.x, 1.05f) << "the attack motion";
    h().Seconds(0.3);
    EXPECT_FLOAT_EQ(face->localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(face->localScale.y, 1.0f);

    auto* model =
        h().Find(std::string(kBattle) + "/info/card/0/info/model")->GetComponent<eng::ui::UIWidget>();
    // With 1000 hit points the hit of 1 cannot kill the card, so the model is still there to
    // flash.
    card->HP = card->MaxHp = 1000;
    card->DecHP(DamageResult(EDamageType::Normal, 1, nullptr), "", HeadTextColorType::DecHp, 0);
    h().Frames(3);
    // The flash shows as a drop in the green channel, which returns to 1 when it is over.
    EXPECT_LT(model->color.g, 0.9f) << "the hit flash";
    h().Seconds(0.3);
    EXPECT_FLOAT_EQ(model->color.g, 1.0f);
}

// A monster's buff tags lie inside its card and are drawn over its picture,
// their layer counts over the tags.
TEST_F(ScreenTest, BuffTagsStayInsideTheirCardAndOverItsPicture) {
    OpenBattle();
    std::vector<int32_t> shown;  // buffs of the game's table that show a tag
    // Takes the first five buffs that show a tag from the loaded table, so the test does not
    // depend on fixed IDs.
    for (int32_t id = 1; id <= 200 && shown.size() < 5; ++id)
        if (auto row = DataManager::Instance().GetBuffData(id); row && row->Bshow() > 0) shown.push_back(id);
    ASSERT_GE(shown.size(), 3u);
    // Monsters in every slot, each with its tags.
    auto& b = Battlelogic::Instance();
    for (int slot = 0; slot < 3; ++slot) {
        b.PlaceCard(slot, b.GetMonsterID());
        auto card = b.CardList[static_cast<size_t>(slot)];
        ASSERT_TRUE(card && card->buffManager) << slot;
        for (int32_t id : shown) card->buffManager->AddBuff(id, 2, nullptr, 0);
        // The tags are rebuilt once after all the buffs are in, and the frames that follow let the
        // grid lay them out.
        card->UpdateBuffIcon();
    }
    h().Frames(2);
    const std::vector<eng::ui::DrawItem> drawn = eng::ui::BuildDrawList();
    // The place in the draw list is the painting order, so a higher index lies on top. An object
    // that is not drawn gives -1, which also makes an undrawn tag fail the check against the
    // picture.
    auto order = [&](const eng::GameObject* g) {
        for (size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i].source == g) return static_cast<int>(i);
        return -1;
    };
    for (int slot = 0; slot < 3; ++slot) {
        const std::string base = std::string(kBattle) + "/info/card/" + std::to_string(slot) + "/info";
        const int picture = order(h().Find(base + "/model"));
        ASSERT_GE(picture, 0) << slot;
        const eng::Rect face = h().Find(base)->GetComponent<eng::ui::UIWidget>()->worldRect();
        auto* grid = h().Find(base + "/m/bs/buff");
        ASSERT_NE(grid, nullptr);
        int tags = 0;
        for (const auto& icon : grid->children()) {
            // Unused icons remain in the grid as inactive children and have no place to check.
            if (!icon->activeInHierarchy()) continue;
            auto* m = icon->transform()->Find("m");
            ASSERT_NE(m, nullptr);
            const eng::Rect r = m->gameObject()->GetComponent<eng::ui::UIWidget>()->worldRect();
            // Half a unit of slack absorbs rounding in the layout.
            EXPECT_GE(r.x, face.x - 0.5f) << icon->Path();
            EXPECT_LE(r.x + r.width, face.x + face.width + 0.5f) << icon->Path();
            EXPECT_GT(order(m->gameObject()), picture) << icon->Path() << " is hidden under the picture";
            // The layer count is compared only when it is drawn, as a tag may show none.
            if (auto* layer = icon->transform()->Find("layer"); layer && order(layer->gameObject()) >= 0) {
                EXPECT_GT(order(layer->gameObject()), order(m->gameObject())) << icon->Path();
            }
            ++tags;
        }
        // Without this count a grid with no visible tags would pass every check above.
        EXPECT_GT(tags, 0) << slot;
    }
}

// Tall phones show 600 design units of width: every control of the screen
// must lie inside them.
TEST_F(ScreenTest, EveryControlFitsTheNarrowSafeArea) {
    OpenBattle();
    auto* root = h().Find(kBattle);
    ASSERT_NE(root, nullptr);
    // Positions are measured from the middle of the screen, so 600 units of width become 300 to
    // each side, plus half a unit for rounding.
    const float cx = root->transform()->position().x;
    int checked = 0;
    // Visits the tree depth first and turns back at an inactive object, so nothing below it is
    // measured. It is a std::function because the lambda has to call itself.
    std::function<void(eng::GameObject*)> walk = [&](eng::GameObject* g) {
        if (!g->activeInHierarchy()) return;
        // A BoxCollider marks what can be tapped. The object named bg is left out, so its width is
        // not held to the limit.
        if (g->GetComponent<eng::ui::BoxCollider>() && g->name() != "bg")
            if (auto* w = g->GetComponent<eng::ui::UIWidget>()) {
                const eng::Rect r = w->worldRect();
                EXPECT_GE(r.x - cx, -300.5f) << g->Path();
                EXPECT_LE(r.x + r.width - cx, 300.5f) << g->Path();
                ++checked;
            }
        for (const auto& c : g->children()) walk(c.get());
    };
    walk(root);
    EXPECT_GE(checked, 6);  // three slots, the hero button, auto, settings
}

// Every kind of card shows its own picture on the row: the texture drawn for
// it is its model's generated picture, never a bare panel.
TEST_F(ScreenTest, EveryCardKindShowsItsOwnPicture) {
    OpenBattle();
    auto& b = Battlelogic::Instance();
    // Seven rows of three cards, 21 in all, since the screen has only three slots to show at a
    // time.
    const std::vector<std::vector<int32_t>> rows = {
        {1, 3, 4}, {5, 8, 10}, {12, 13, 15}, {16, 17, 18}, {19, 20, 21}, {49, 101, 113}, {110, 157, 201}};
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int i = 0; i < 3; ++i) b.PlaceCard(i, rows[r][static_cast<size_t>(i)]);
        h().Frames(20);
        std::set<std::string> drawn;
        // Collects the names of the drawn textures. A card's texture is drawn under its model's
        // name, which is how the loop below finds it.
        for (const auto& item : eng::ui::BuildDrawList()) {
            if (item.kind != eng::ui::DrawItem::Kind::Texture) continue;
            EXPECT_FALSE(item.file.empty()) << item.name << " is drawn without its picture";
            drawn.insert(item.name);
        }
        for (int32_t id : rows[r]) {
            const auto cfg = DataManager::Instance().GetCardConfig(id);
            ASSERT_TRUE(cfg) << id;
            EXPECT_TRUE(drawn.count(cfg->Model()))
                << "card " << id << " (" << cfg->Model() << ") is not shown";
        }
        // Each row leaves its own screenshot, numbered from 1.
        Shot("run_cards_" + std::to_string(r + 1) + ".png");
    }
}

// The offers of the attribute altar and of the boss's rewards show a picture
// each, never a bare coloured panel.
TEST_F(ScreenTest, RewardOffersShowTheirPictures) {
    OpenBattle();
    const std::string sprites = std::string(QORV_RES_DIR) + "/BuildResData/ResUI/Sprite/";
    for (EUILogicType panel : {EUILogicType::SeAttUI, EUILogicType::BossRUI}) {
        PanelManager::Instance().CreatePanel(panel);
        // Gives the panel time to open and fill its offers before the tree is read.
        h().Frames(40);
        auto* root = h().Find(std::string(kLayer) + EUILogicTypeName(panel));
        ASSERT_NE(root, nullptr) << EUILogicTypeName(panel);
        int icons = 0;
        std::function<void(eng::GameObject*)> walk = [&](eng::GameObject* g) {
            if (!g->activeInHierarchy()) return;
            // Only active sprites named icon count as offers; other sprites of the panel are
            // passed over.
            if (auto* s = g->GetComponent<eng::ui::UISprite>(); s && g->name() == "icon") {
                // The check is made on disk: the sprite's name must match a PNG in the resource
                // folder.
                EXPECT_TRUE(std::filesystem::exists(sprites + s->spriteName() + ".png"))
                    << g->Path() << ": " << s->spriteName() << " has no picture";
                ++icons;
            }
            for (const auto& c : g->children()) walk(c.get());
        };
        walk(root);
        EXPECT_GE(icons, 3) << EUILogicTypeName(panel);
        // The first panel is closed and given frames to go away before the next one opens, so the
        // two are not up together.
        PanelManager::Instance().ClosePanel(panel);
        h().Frames(20);
    }
}

// Numbers over the hero and the cards rise and fade clear of the bars beside
// them, from the first frame of their life to the last.
TEST_F(ScreenTest, FloatingNumbersKeepClearOfTheBars) {
    OpenBattle();
    auto& b = Battlelogic::Instance();
    ASSERT_TRUE(b.Hero);
    // The hero gets two numbers at once and each slot one, so the bars beside the hero and on the
    // row are all put to the test.
    b.Hero->ShowTextEff("-2", HeadTextColorType::DecHp);
    b.Hero->ShowTextEff("-12", HeadTextColorType::MP);
    for (int i = 0; i < 3; ++i) b.ShowTextEff(i, "-9", HeadTextColorType::DecHp);
    // Climbs from the object through its parents and answers true as soon as one carries the name;
    // the object itself counts too.
    auto inside = [](const eng::GameObject* go, const char* name) {
        for (; go; go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr)
            if (go->name() == name) return true;
        return false;
    };
    auto meet = [](const eng::Rect& a, const eng::Rect& r) {
        return a.x < r.x + r.width && r.x < a.x + a.width && a.y < r.y + r.height && r.y < a.y + a.height;
    };
    int seen = 0;
    for (int frame = 0; frame < 75; ++frame) {
        const auto items = eng::ui::BuildDrawList();
        std::vector<eng::Rect> bars, numbers;
        for (const auto& it : items) {
            if (!it.source) continue;
            // Numbers are measured by the rectangles of their pieces, not by the whole text item.
            // Bars are the Bar items and anything but text below hp or mp, so a bar's own caption
            // is not taken for a bar.
            if (it.kind == eng::ui::DrawItem::Kind::Text && inside(it.source, "eff_ui_HudText_effectpkg"))
                for (const auto& p : it.pieces) numbers.push_back(p.rect);
            else if (it.kind == eng::ui::DrawItem::Kind::Bar ||
                     (it.kind != eng::ui::DrawItem::Kind::Text &&
                      (inside(it.source, "hp") || inside(it.source, "mp"))))
                bars.push_back(it.rect);
        }
        // Adds 1 for each frame in which a number was drawn, however many there were.
        seen += !numbers.empty();
        for (const auto& n : numbers)
            for (const auto& r : bars)
                ASSERT_FALSE(meet(n, r))
                    << "frame " << frame << ": a number at " << n.x << "," << n.y << " meets a bar at " << r.x
                    << "," << r.y << " " << r.width << "x" << r.height;
        h().Frames(1);
    }
    // More than 20 of the 75 frames must have shown a number, otherwise the loop would have passed
    // with nothing to compare.
    EXPECT_GT(seen, 20) << "the numbers were drawn";
    Shot("battle_floating_numbers.png");
}
