// The random event: drawing without repeats, options shown or greyed by
// their conditions, every outcome kind and every price kind.
#include <algorithm>
#include <set>

#include "battle/panels/duchang_ui.h"
#include "battle/panels/ran_sjui.h"
#include "battle/panels/se_att_ui.h"
#include "battle/panels/shop_ui.h"
#include "config/data_manager.h"
#include "config/tables.h"
#include "core/battle_funcion.h"
#include "engine/ui/toolkit.h"
#include "tests/battle/panel_env.h"

using namespace paneltest;

namespace {

// One choice of an event: what it gives (type, value1, value2) and what it costs (usetype,
// usevalue1, usevalue2). The cases below fill it by position, so the field order must not change:
// {"x", 2, 5, 0, 2, 40} gives 5 health and costs 40.
struct Option {
    std::string text;
    int type = 0, value1 = 0, value2 = 0, usetype = 0, usevalue1 = 0, usevalue2 = 0;
};

// Builds a table row from options. The row stores options as seven parallel lists, so index j in
// each of them belongs to the same option; a value left out of one list would shift all later
// options.
std::shared_ptr<SJConfig> Event(int id, const std::vector<Option>& options, std::string desc = "一段故事。") {
    auto row = std::make_shared<SJConfig>();
    row->SetId(id);
    row->SetName("事件" + std::to_string(id));
    row->SetDesc(std::move(desc));
    std::vector<std::string> texts;
    std::vector<int32_t> type, v1, v2, ut, uv1, uv2;
    for (const auto& o : options) {
        texts.push_back(o.text);
        type.push_back(o.type);
        v1.push_back(o.value1);
        v2.push_back(o.value2);
        ut.push_back(o.usetype);
        uv1.push_back(o.usevalue1);
        uv2.push_back(o.usevalue2);
    }
    row->SetSjdes(texts);
    row->SetType(type);
    row->SetValue1(v1);
    row->SetValue2(v2);
    row->SetUsetype(ut);
    row->SetUsevalue1(uv1);
    row->SetUsevalue2(uv2);
    return row;
}

// Fixture for the event panel. Each test supplies its own event table, which replaces the built
// one loaded by SetUp.
class EventTest : public PanelTest {
  protected:
    void LoadEvents(const std::vector<std::shared_ptr<SJConfig>>& rows) {
        LoadTable("SJConfig", SJConfigTable(rows));
    }
    // Opens the panel on a one-event table.
    void OpenEvent(const std::vector<Option>& options) {
        // With a single row the draw has one possible result, so the test knows which event it
        // gets. Set the run's numbers before calling this, since conditions are checked against
        // them.
        LoadEvents({Event(1, options)});
        RanSJUI::Instance().Open(nullptr);
        Seconds(4);  // typed out and every option faded in
        ASSERT_TRUE(Panel("RanSJUI"));
    }
    // Path of option j below the normal layer, in the form TapPanel and Text expect.
    std::string Item(int j) { return "RanSJUI/info/Grid/" + std::to_string(j); }
    // Reads the option's own opacity. h().Find needs the full path, hence the layer in front.
    float Alpha(int j) {
        auto* w = h().Find(std::string(kNormalLayer) + "/" + Item(j))->GetComponent<eng::ui::UIWidget>();
        return w->alpha();
    }
};

TEST_F(EventTest, TheEventShowsItsTitleStoryAndOnlyItsOptions) {
    LoadEvents({Event(1, {{"甲", 2, 10}, {"乙", 3, 5}, {"离开", 100}}, "你在林间发现一汪清澈的泉水。")});
    RanSJUI::Instance().Open(nullptr);
    // Three frames are enough for the panel to exist, yet well before the first option starts to
    // fade in.
    Frames(3);
    EXPECT_EQ(Text("RanSJUI/info/name"), "事件1");
    auto* typed =
        h().Find(std::string(kNormalLayer) + "/RanSJUI/info/desc")->GetComponent<eng::ui::TypewriterEffect>();
    ASSERT_TRUE(typed);
    EXPECT_TRUE(typed->isActive());
    EXPECT_EQ(Alpha(0), 0.f);
    // 14 characters: the first option fades in from 14 / 30 + 0.5 x 0 s, the third 1 s later.
    Seconds(0.25);
    EXPECT_EQ(Alpha(0), 0.f);
    Seconds(0.8);
    EXPECT_GT(Alpha(0), 0.9f);
    EXPECT_EQ(Alpha(2), 0.f);
    Seconds(1.5);
    for (int j = 0; j < 3; ++j) EXPECT_GT(Alpha(j), 0.9f) << j;
    EXPECT_EQ(Text(Item(1) + "/desc"), "乙");
    // Options the event does not have are no widgets: nothing there takes a tap.
    for (int j : {3, 4}) EXPECT_TRUE(h().IsGone(std::string(kNormalLayer) + "/RanSJUI/" + Item(j))) << j;
    EXPECT_TRUE(Panel("RanSJUI"));
    EXPECT_EQ(run.choiceBacks, 0);
    TapPanel(Item(2));  // an outcome of no kind: nothing but the close
    EXPECT_EQ(run.choiceBacks, 1);
    Seconds(0.4);  // faded out
    EXPECT_FALSE(Panel("RanSJUI"));
}

// One outcome without a price. check looks at the run afterwards; panel names the panel that the
// outcome should leave open, or is null when there is none.
struct OutcomeCase {
    const char* name;
    Option option;
    std::function<void(const FakeRun&)> check;
    const char* panel = nullptr;  // a panel the outcome opens
};

class EventOutcomeTest : public EventTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(EventOutcomeTest, TheOutcomeAppliesAndTheEventHandsBack) {
    const OutcomeCase& c = GetParam();
    // Starting values that are not zero, so a result shows an addition and not an assignment: 50 +
    // 30 = 80 health, 20 + 15 = 35 magic, 100 + 60 = 160 gold.
    run.gold = 100;
    run.hp = 50;
    run.mp = 20;
    OpenEvent({c.option});
    TapPanel(Item(0));
    Seconds(0.4);
    c.check(run);
    // Every outcome hands back once, including those that open another panel, and the event itself
    // is gone after the fade.
    EXPECT_EQ(run.choiceBacks, 1);
    EXPECT_FALSE(Panel("RanSJUI"));
    if (c.panel) {
        EXPECT_TRUE(Panel(c.panel)) << c.panel;
    }
}

// One case for each outcome type from 1 to 14. Types 2, 3 and 5 take their amount from value1;
// type 4 takes the attribute index from value1 and the change from value2. The last case uses
// index 9, outside the six attributes: it must be dropped before it reaches the run, where the
// fake would throw.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, EventOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Blessing", {"", 1}, [](const FakeRun& r) { EXPECT_EQ(r.zhufu, 1); }},
        OutcomeCase{"HitPoints", {"", 2, 30}, [](const FakeRun& r) { EXPECT_EQ(r.hp, 80); }},
        OutcomeCase{"Magic", {"", 3, 15}, [](const FakeRun& r) { EXPECT_EQ(r.mp, 35); }},
        OutcomeCase{"Attribute", {"", 4, 4, 3}, [](const FakeRun& r) { EXPECT_EQ(r.eventAtt[4], 3); }},
        OutcomeCase{"Gold", {"", 5, 60}, [](const FakeRun& r) { EXPECT_EQ(r.gold, 160); }},
        OutcomeCase{
            "SkillOffer", {"", 6}, [](const FakeRun& r) { EXPECT_EQ(r.seSkill, std::vector<bool>{false}); }},
        OutcomeCase{"TopSkillOffer",
                    {"", 7},
                    [](const FakeRun& r) { EXPECT_EQ(r.seSkill, std::vector<bool>{true}); }},
        OutcomeCase{"Altar", {"", 8}, [](const FakeRun&) {}, "SeAttUI"},
        OutcomeCase{"Cleanse", {"", 9}, [](const FakeRun& r) { EXPECT_EQ(r.jinghua, 1); }},
        OutcomeCase{"Shop", {"", 10}, [](const FakeRun&) {}, "ShopUI"},
        OutcomeCase{"Curse", {"", 11}, [](const FakeRun& r) { EXPECT_EQ(r.zuzhou, 1); }},
        OutcomeCase{"Dice", {"", 12}, [](const FakeRun&) {}, "DuchangUI"},
        OutcomeCase{"SkillSlot", {"", 13}, [](const FakeRun& r) { EXPECT_EQ(r.skillNum, 9); }},
        OutcomeCase{"Upgrade", {"", 14}, [](const FakeRun& r) { EXPECT_EQ(r.upSkill, 1); }},
        OutcomeCase{"OutOfRangeAttribute",
                    {"", 4, 9, 3},
                    [](const FakeRun& r) { EXPECT_EQ(r.eventAtt, (std::array<int, 6>{})); }}),
    [](const auto& info) { return std::string(info.param.name); });

// One option with a price or condition, and the hero's numbers before it. reason is the expected
// text when it cannot be chosen; paid checks the run when it can. Refused cases leave paid null,
// which is fine because the test returns before calling it.
struct PriceCase {
    const char* name;
    Option option;
    int gold, hp, mp;
    bool choosable;
    std::string reason;  // appended to a greyed option
    std::function<void(const FakeRun&)> paid;
    bool upgradable = true;
};

class EventPriceTest : public EventTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(EventPriceTest, AnOptionIsGreyedWithItsReasonOrChosenAndPaid) {
    // The run is filled in before the event opens, because an option's condition is judged against
    // these numbers.
    const PriceCase& c = GetParam();
    run.gold = c.gold;
    run.hp = c.hp;
    run.mp = c.mp;
    run.upgradable = c.upgradable;
    OpenEvent({c.option});
    // Label and background are looked up before the tap, since a chosen option starts to close the
    // event.
    auto* label =
        h().Find(std::string(kNormalLayer) + "/" + Item(0) + "/desc")->GetComponent<eng::ui::UILabel>();
    auto* bg =
        h().Find(std::string(kNormalLayer) + "/" + Item(0) + "/bg2")->GetComponent<eng::ui::UISprite>();
    TapPanel(Item(0));
    // Two frames, not the 0.4 s that the fade takes, because the label is still read below.
    Frames(2);
    if (!c.choosable) {
        // A refused option keeps its text and gets the reason after a red colour code, for example
        // 买[ff0000] 金币不足. The tap must change nothing: same gold, same health, event still open.
        EXPECT_EQ(label->text(), c.option.text + "[ff0000] " + c.reason);
        EXPECT_EQ(label->color, eng::Color(0.5f, 0.5f, 0.5f, 1));
        EXPECT_EQ(bg->color, eng::Color(0, 0, 0, 1));
        EXPECT_TRUE(Panel("RanSJUI"));
        EXPECT_EQ(run.choiceBacks, 0);
        EXPECT_EQ(run.gold, c.gold);
        EXPECT_EQ(run.hp, c.hp);
        return;
    }
    EXPECT_EQ(label->text(), c.option.text);
    EXPECT_EQ(run.choiceBacks, 1);
    c.paid(run);
}

// Each price is tried at its limit. Gold is signed: -30 needs 30 and is refused at 29, while +25
// is a gift without a condition. Health must stay above 0, so 40 of 40 is refused and 39 of 40
// accepted. Magic may drop to exactly 0, so 15 of 15 is accepted and 14 refused. Condition 14 asks
// for an upgradable skill.
INSTANTIATE_TEST_SUITE_P(
    Prices, EventPriceTest,
    ::testing::Values(
        PriceCase{"GoldExactlyEnough",
                  {"买", 1, 0, 0, 1, -30},
                  30,
                  50,
                  0,
                  true,
                  "",
                  [](const FakeRun& r) {
                      // 30 - 30 = 0, and the blessing of outcome 1 arrives as well.
                      EXPECT_EQ(r.gold, 0);
                      EXPECT_EQ(r.zhufu, 1);
                  }},
        PriceCase{"GoldShortByOne", {"买", 1, 0, 0, 1, -30}, 29, 50, 0, false, "金币不足", nullptr},
        PriceCase{"GoldGain",
                  {"拿", 100, 0, 0, 1, 25},
                  0,
                  50,
                  0,
                  true,
                  "",
                  [](const FakeRun& r) { EXPECT_EQ(r.gold, 25); }},
        PriceCase{"HitPointsEqualToCurrent", {"血", 2, 5, 0, 2, 40}, 0, 40, 0, false, "生命不足", nullptr},
        PriceCase{"HitPointsOneLess",
                  {"血", 2, 5, 0, 2, 39},
                  0,
                  40,
                  0,
                  true,
                  "",
                  // the outcome first (+5), then the price (-39)
                  [](const FakeRun& r) { EXPECT_EQ(r.hp, 6); }},
        PriceCase{"MagicEnough",
                  {"魔", 5, 10, 0, 3, 15},
                  0,
                  50,
                  15,
                  true,
                  "",
                  [](const FakeRun& r) {
                      // 15 - 15 = 0 magic, and outcome 5 adds 10 gold to the empty purse.
                      EXPECT_EQ(r.mp, 0);
                      EXPECT_EQ(r.gold, 10);
                  }},
        PriceCase{"MagicShort", {"魔", 5, 10, 0, 3, 15}, 0, 50, 14, false, "魔法不足", nullptr},
        PriceCase{"Curse",
                  {"咒", 5, 100, 0, 4},
                  0,
                  50,
                  0,
                  true,
                  "",
                  [](const FakeRun& r) {
                      EXPECT_EQ(r.zuzhou, 1);
                      EXPECT_EQ(r.gold, 100);
                  }},
        PriceCase{"Buff",
                  {"毒", 5, 60, 0, 5, 101, 3},
                  0,
                  50,
                  0,
                  true,
                  "",
                  [](const FakeRun& r) {
                      // Price 5 reads the buff id from usevalue1 and its layers from usevalue2.
                      EXPECT_EQ(r.addedBuffs, (std::vector<std::pair<int, int>>{{101, 3}}));
                  }},
        PriceCase{"AttributeLoss",
                  {"换", 4, 1, 2, 6, 2, -1},
                  0,
                  50,
                  0,
                  true,
                  "",
                  [](const FakeRun& r) {
                      // Outcome and price both change attributes here, on different indexes, so a
                      // mix-up of the two value pairs would show: +2 on index 1, -1 on index 2.
                      EXPECT_EQ(r.eventAtt[1], 2);
                      EXPECT_EQ(r.eventAtt[2], -1);
                  }},
        PriceCase{
            "NothingToUpgrade", {"学", 14, 0, 0, 14}, 0, 50, 0, false, "没有可升级技能", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Price type 6 names the attribute and its change in the toast. A gain carries a plus sign, a loss
// its own minus, and a change of 0 has no sign.
TEST_F(EventTest, AnAttributePriceToastsItsChange) {
    struct Case {
        int att, change;
        const char* toast;
    } cases[] = {{2, -1, "防御-1"}, {1, 2, "攻击+2"}, {4, 1, "幸运+1"}, {0, 0, "生命0"}};
    for (const auto& c : cases) {
        // The cases share one run, so the counter is cleared to check each hand-back separately.
        run.choiceBacks = 0;
        OpenEvent({{"x", 100, 0, 0, 6, c.att, c.change}});
        TapPanel(Item(0));
        Seconds(0.2);
        ASSERT_FALSE(Toasts().empty());
        EXPECT_EQ(LastToast(), c.toast);
        EXPECT_EQ(run.choiceBacks, 1);
        // Gives the closed event time to fade out before the next case opens it again.
        Seconds(1);
    }
}

// Counterpart to the refused NothingToUpgrade case: the same option with a skill to upgrade has no
// reason added to its text and opens the upgrade.
TEST_F(EventTest, AnUpgradableSkillLetsTheUpgradeBeChosen) {
    run.upgradable = true;
    OpenEvent({{"学", 14, 0, 0, 14}});
    EXPECT_EQ(Text(Item(0) + "/desc"), "学");
    TapPanel(Item(0));
    EXPECT_EQ(run.upSkill, 1);
}

// The limit of twelve is checked at the tap, not by greying the option. The refusal must come
// before the price is taken: 200 gold stays 200, and the player can still pick the other option.
TEST_F(EventTest, TheExtraSkillSlotIsRefusedAtTwelveAndTheEventStaysOpen) {
    run.skillNum = 12;
    run.gold = 200;
    OpenEvent({{"学", 13, 0, 0, 1, -150}, {"离开", 100}});
    TapPanel(Item(0));
    Seconds(0.2);
    EXPECT_EQ(LastToast(), "技能已满！");
    EXPECT_EQ(run.gold, 200);
    EXPECT_EQ(run.skillNum, 12);
    EXPECT_TRUE(Panel("RanSJUI"));
    EXPECT_EQ(run.choiceBacks, 0);
    TapPanel(Item(1));
    EXPECT_EQ(run.choiceBacks, 1);

    run.skillNum = 11;
    // Time for the first event to fade out before a new one opens.
    Seconds(0.8);
    OpenEvent({{"学", 13, 0, 0, 1, -150}});
    TapPanel(Item(0));
    Seconds(0.2);
    // The toast and the gold carry the proof here, as the fake itself stops at 12 slots: 11 + 1 =
    // 12, and 200 - 150 = 50.
    EXPECT_EQ(LastToast(), "技能数量+1");
    EXPECT_EQ(run.skillNum, 12);
    EXPECT_EQ(run.gold, 50);
}

TEST_F(EventTest, AnEventComesBackOnlyAfterAllButThreeHaveBeenDrawn) {
    // Four rows is the smallest table for which n - 3 leaves a history, namely one id. With n = 4
    // the first 2 draws must differ and the list holds at most 1 id; with n = 10 it is 8 draws and
    // 7 ids.
    for (int n : {4, 6, 10}) {
        std::vector<std::shared_ptr<SJConfig>> rows;
        for (int id = 1; id <= n; ++id) rows.push_back(Event(id, {{"离开", 100}}));
        LoadEvents(rows);
        for (int32_t seed = 1; seed <= 20; ++seed) {
            BattleFuncion::SetRandomSeed(seed);
            // The panel keeps its history in the run's own list, so it has to be emptied for each
            // seed to start from a fresh state.
            run.haveShijian.clear();
            std::vector<int> drawn;
            // Three times the table size, so the history fills up and is reset along the way.
            // Drawing needs no open panel.
            for (int d = 0; d < 3 * n; ++d) drawn.push_back(RanSJUI::Instance().getSJCon()->Id());
            // Any n - 2 draws in a row that start right after a reset are distinct;
            // the first n - 2 draws start after one.
            std::set<int> first(drawn.begin(), drawn.begin() + (n - 2));
            EXPECT_EQ(static_cast<int>(first.size()), n - 2) << "n " << n << " seed " << seed;
            // The list never holds more than n - 3 ids after a draw.
            EXPECT_LE(static_cast<int>(run.haveShijian.size()), n - 3);
        }
    }
}

TEST_F(EventTest, ASmallTableStillDrawsAndAnEmptyOneShowsNothing) {
    LoadEvents({Event(7, {{"离开", 100}})});
    // A table of one row has to repeat it, so the rule against repeats must give way here.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RanSJUI::Instance().getSJCon()->Id(), 7);
    LoadEvents({});
    // An empty table yields null, and opening the panel has to cope with that.
    EXPECT_EQ(RanSJUI::Instance().getSJCon(), nullptr);
    RanSJUI::Instance().Open(nullptr);
    Seconds(1);
    ASSERT_TRUE(Panel("RanSJUI"));
    TapPanel("RanSJUI/info/Grid/2");  // the only way out of an empty event
    EXPECT_EQ(run.choiceBacks, 1);
}

TEST_F(EventTest, TheContentEventsOpenAndEveryOptionCanBeShown) {
    // The authored table: every event draws, names an outcome for each shown option.
    auto table = DataManager::Instance().GetSJTable();
    ASSERT_TRUE(table);
    // More than three rows are needed for the history of drawn events to have any effect.
    ASSERT_GE(table->Data().size(), 4u);
    for (const auto& row : table->Data()) {
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->Name().empty()) << row->Id();
        // Every outcome needs a text at the same index; extra texts are allowed.
        EXPECT_GE(row->Sjdes().size(), row->Type().size()) << row->Id();
        for (size_t j = 0; j < row->Type().size(); ++j) {
            if (row->Usetype()[j] == 5) {
                // For price 5, usevalue1 is a buff id and must exist in the built buff table.
                EXPECT_TRUE(DataManager::Instance().GetBuffData(row->Usevalue1()[j])) << row->Id();
            }
            if (row->Type()[j] == 4 || row->Usetype()[j] == 6) {
                int att = row->Type()[j] == 4 ? row->Value1()[j] : row->Usevalue1()[j];
                // Attribute indexes run from 0 to 5, the same six slots as the fake's eventAtt.
                EXPECT_TRUE(att >= 0 && att < 6) << row->Id();
            }
        }
    }
}

}  // namespace
