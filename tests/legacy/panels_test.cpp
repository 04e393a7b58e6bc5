// Every legacy panel of the hub, team, hero, recruiting, trial, mode, tip,
// save-slot and in-battle screens: opened by name it binds (registered) or shows its bare
// bundle (not registered); bound through the seam it finds every child its
// logic looks up.
#include <string>
#include <vector>

#include "engine/time.h"
#include "legacy/panels/battle_panels_ui.h"
#include "legacy/panels/card_book_ui.h"
#include "legacy/panels/equip_panels_ui.h"
#include "legacy/panels/equip_tip_info_ui.h"
#include "legacy/panels/force_guid_ui.h"
#include "legacy/panels/gift_bag_box_ui.h"
#include "legacy/panels/hero_growth_ui.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/hero_info_ui.h"
#include "legacy/panels/info_tip_ui.h"
#include "legacy/panels/language_ui.h"
#include "legacy/panels/load_game_ui.h"
#include "legacy/panels/main_ui.h"
#include "legacy/panels/mode_panels.h"
#include "legacy/panels/monster_tip_ui.h"
#include "legacy/panels/more_game_ui.h"
#include "legacy/panels/pause_ui.h"
#include "legacy/panels/play_panels_ui.h"
#include "legacy/panels/redeem_gm_ui.h"
#include "legacy/panels/se_hero_ui.h"
#include "legacy/panels/shop_panels_ui.h"
#include "legacy/panels/skill_up_ui.h"
#include "legacy/panels/stage_box_ui.h"
#include "legacy/panels/teach_ui.h"
#include "legacy/panels/team_ui.h"
#include "legacy/panels/trial_panels.h"
#include "legacy/panels/tujian_book_ui.h"
#include "legacy/panels/unit_info_ui.h"
#include "legacy/panels/upgreade_ui.h"
#include "legacy/panels/zhaomu_ui.h"
#include "legacy/panels/zhencha_ui.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"

namespace legacytest {
namespace {

// One row of the table the test below walks. It decides how the panel is opened and closed
// (tipLayer), what must hold after opening (registered, paths) and what game state is set up first
// (prepare). Rows are written as positional braces, so the field order here is part of the table:
// adding a field in the middle would shift the values in the rows.
struct PanelCase {
    EUILogicType type;
    bool registered;
    // A function and not a reference to the logic, so building the table calls no Instance(); the
    // loop calls it when it reaches the row.
    UILogicBase& (*logic)();
    // Relative to the panel's root, such as info/card/4 for TeamUI. They are looked up while the
    // panel is open by name, in registered and unregistered rows alike, so they describe the
    // bundle and do not depend on the logic having bound.
    std::vector<std::string> paths;
    // Chooses both the parent the panel is searched under and the pair of open and close calls.
    // GMUI is the one row that sets it; the two rows that pass a prepare function spell out false
    // because the fields are filled in order.
    bool tipLayer = false;
    // Null for most rows, and then nothing is run. When set, it runs before the panel opens, and
    // it is not run again for the direct bind that follows.
    void (*prepare)() = nullptr;  // state the logic needs to bind (an item to show)
};

// Wraps a panel class's own Instance() in a function with one fixed signature. The Instance()
// functions belong to different classes and could not share a column of the table, while L<MainUI>
// and L<TeamUI> have the same type and fit the logic field. T& must convert to UILogicBase& for
// this to compile.
template <class T>
UILogicBase& L() {
    return T::Instance();
}

// The equipment panels bind to one piece of the inventory.
template <class T>
void OnePiece() {
    auto& gd = GameData::Instance();
    gd.AddItem(201, 1);
    // The new item's UID is read from the last entry of ItemList, which relies on AddItem having
    // put it at the end. The list must not be empty, since back() on an empty container is
    // undefined.
    T::Instance().EquipUID = gd.ItemList.back().UID;
}

// Builds numbered child paths with both ends included: Range("info/Grid/", 0, 2, "/bg") gives
// info/Grid/0/bg, info/Grid/1/bg and info/Grid/2/bg. The stem is used as it stands, so a slash
// must be part of it when the number is a node name of its own; Range("info/item", 1, 4) gives
// info/item1 to info/item4. When from is greater than to, the result is empty.
std::vector<std::string> Range(const std::string& stem, int from, int to, const std::string& tail = "") {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(stem + std::to_string(i) + tail);
    return out;
}

// Puts several path lists end to end in the order given, without removing duplicates, so a row can
// mix Range results with a plain braced list. For ChangeMapUI the two ranges give 3 paths each and
// the braced list 2, which makes 8 paths to check.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid for the whole loop. Each row must agree with the panel's registration: a panel that
// becomes registered needs its flag turned to true, or the host check fails. Rows run in this
// order within one test and share the game's singletons, so state left by one row can reach the
// next.
const std::vector<PanelCase>& Cases() {
    static const std::vector<PanelCase> cases = {
        {EUILogicType::MainUI,
         true,
         L<MainUI>,
         {"TR/Panel/Button1/Label", "TR/Panel/Button/Label", "TR/Panel/Button2", "Panel", "Panel/newpos",
          "Panel/effect", "AnchorTR/Button2/light", "AnchorTR/Button2/Label", "AnchorTR/Button2/Sprite"}},
        {EUILogicType::LanguageUI,
         true,
         L<LanguageUI>,
         {"bg", "setting/Grid/1", "setting/Grid/2", "setting/Grid/3"}},
        {EUILogicType::LoadGameUI,
         true,
         L<LoadGameUI>,
         {"B/info/Sprite2/Button", "B/info/Sprite1/Button/Label", "info/item", "info/Grid",
          "info/Grid/1/Label", "info/Grid/4/Sprite1/Button/Label", "info/Grid/4/Sprite2/Button",
          "info/Grid/4/Grid"}},
        {EUILogicType::TeamUI, false, L<TeamUI>,
         Join({Range("info/teamGrid/", 0, 3),
               Range("info/tag/Grid/", 0, 2),
               Range("info/card/", 0, 4),
               {"info/teamAdd", "info/item/name", "info/item/chuzhan", "info/item/model",
                "info2/ScrollView/Grid", "info/teamskill/desc", "info/carditem/Sprite", "info/carditem/up",
                "info/guild"}})},
        {EUILogicType::SelectHeroUI, false, L<SelectHeroUI>, {"info"}},
        {EUILogicType::HeroInfoUI, false, L<HeroInfoUI>,
         Join({Range("info/right/topGrid/", 0, 4, "/Label"),
               Range("info/right/att/Grid/", 0, 2, "/Button"),
               Range("info/hero/Grid/", 0, 5),
               Range("info/right/skill/Grid/", 0, 3),
               Range("info/right/train/Grid/", 0, 4, "/Button"),
               {"info/right/att",
                "info/right/skill",
                "info/right/equip",
                "info/right/train",
                "info/right/talent",
                "info/left/ScrollView/select",
                "info/right/skill/select",
                "info/right/att/confim/cancle",
                "info/right/att/confim/ok",
                "info/right/skill/Button",
                "info/right/att/Gridbtn/upstar",
                "info/right/att/Gridbtn/levelup",
                "info/right/att/Gridbtn/reset",
                "info/hero/click",
                "info/right/skill/yiwang",
                "info/left/item/icon",
                "info/left/item/quality",
                "info/left/item/Label",
                "info/left/ScrollView/Grid",
                "info/right/topselect",
                "info/hero/model"}})},
        {EUILogicType::HeroListUI,
         false,
         L<HeroListUI>,
         {"info", "B/info", "B/info/Sprite2/Button", "info/ScrollView/Grid/1/model/Texture",
          "info/ScrollView/Grid/8/level", "info/ScrollView/Grid/8/name", "info/ScrollView/Grid/8/lock"}},
        {EUILogicType::HeroInfoTipUI, true, L<HeroInfoTipUI>, {"info/hero/model"}},
        {EUILogicType::HeroTipUI, false, L<HeroTipUI>, {"title", "bg", "model/Texture", "desc"}},
        {EUILogicType::HeroCardInfoUI, false, L<HeroCardInfoUI>,
         Join({Range("info/hero/att/", 1, 3),
               {"B/info/Sprite2/Button", "info/title", "info/skill/teamskill/desc",
                "info/hero/model/heromodel", "info/hero/profession/info"}})},
        {EUILogicType::ChoiceHuoBanUI, false, L<ChoiceHuoBanUI>, {"info", "info/Grid/0/Button"}},
        {EUILogicType::ZhaomuUI, false, L<ZhaomuUI>,
         Join({Range("info/Grid/", 0, 2, "/bg"),
               {"info/Grid2/btn1/Button", "info/Grid2/btn2/Button", "info/Grid2/btn1/Button/time",
                "info/Grid2/btn1/Button/Label", "info/Grid2/btn1/Button/Background", "AnchorTR/Button1",
                "AnchorTR/tip"}})},
        {EUILogicType::ShiLianUI,
         false,
         L<ShiLianUI>,
         {"B/info/Sprite2/Button", "info/Button", "info/layer/Label", "info/teamskill/desc"}},
        {EUILogicType::ShiLianHeroInfoUI, false, L<ShiLianHeroInfoUI>,
         Join({Range("info/hero/att/", 1, 3),
               Range("info/hero/card/", 0, 4),
               Range("info/skill/skill/", 0, 4),
               {"B/info", "B/info/Sprite2/Button", "skillinfo", "info/attLabel", "info/title",
                "info/hero/card/carditem", "info/skill/teamskill/desc", "skillinfo/bg",
                "info/hero/model/heromodel", "info/hero/profession/info", "skillinfo/info/item/Sprite",
                "skillinfo/info/item/name", "skillinfo/info/desc", "skillinfo/info/bg/Sprite",
                "skillinfo/info/item/type", "skillinfo/info/tip"}})},
        {EUILogicType::ShilianchangUI,
         false,
         L<ShilianchangUI>,
         {"info/Button", "info/layer", "info/teamGrid", "info/teamGrid2"}},
        {EUILogicType::ShilaimuListUI,
         false,
         L<ShilaimuListUI>,
         {"B/info/Sprite2/Button", "info/item", "info/ScrollView/Grid"}},
        {EUILogicType::ActivityUI, false, L<ActivityUI>,
         Join({Range("info/item", 1, 4),
               {"info/play/Button", "info/item1/num", "info/select", "info/item2/s1", "info/item2/s2",
                "info/item1/tip", "info/item2/tip"}})},
        {EUILogicType::BossListUI, false, L<BossListUI>, {"info"}},
        {EUILogicType::JingJiChangUI,
         false,
         L<JingJiChangUI>,
         {"info/changeenemy", "info/Button", "info/changemap", "info/changemap/mapstr", "info/layer",
          "info/teamGrid", "info/teamGrid2"}},
        {EUILogicType::ChangeMapUI, false, L<ChangeMapUI>,
         Join({Range("info/Grid/", 0, 2),
               Range("info/Grid/", 0, 2, "/select"),
               {"info/closeButton", "info/Button"}})},
        {EUILogicType::DuihuanUI, false, L<DuihuanUI>, {"bg", "info", "info/ButtonOK/Button"}},
        {EUILogicType::GMUI, false, L<GMUI>, {"UI", "BtnOpenGM", "UI/closebtn", "UI/item/Button"}, true},
        {EUILogicType::MoreGameUI, true, L<MoreGameUI>,
         Join({Range("info/scview/Grid/", 1, 3, "/Button"), {"bg"}})},
        {EUILogicType::InfoTipUI, true, L<InfoTipUI>, {"bg", "info", "info/des1", "info/des2"}},
        {EUILogicType::SeHeroUI, true, L<SeHeroUI>,
         Join({Range("info/sv/Grid/", 0, 4, "/Button1"),
               Range("info/sv/Grid/", 0, 4, "/model/sp"),
               {"B/info/Sprite2/Button", "info/tip", "tipinfo/bg", "info/heroitem/a3"}})},
        {EUILogicType::BuyUI, false, L<BuyUI>,
         Join({Range("info/item2/", 1, 3, "/Button"),
               Range("info/item6/Grid/", 1, 4),
               {"info", "info/item3/guild", "info/item4/Button", "info/item4/teamskill/desc", "info/item4/m",
                "burst/gold", "burst/gutou", "burst/diamond"}})},
        {EUILogicType::ChongZhiUI,
         false,
         L<ChongZhiUI>,
         {"ButtonConfim/Button", "ButtonCancle/Button", "gold/Label"}},
        {EUILogicType::PlayUI,
         false,
         L<PlayUI>,
         {"play/Button", "AnchorTR/Button", "AnchorTR/Button1", "AnchorTR/Button2/Label"}},
        {EUILogicType::OpenGiftUI, false, L<OpenGiftUI>, {"gift", "tip", "burst/diamond", "burst/gold"}},
        {EUILogicType::PackageUI, false, L<PackageUI>,
         Join({Range("info/topGrid/", 0, 3, "/Label"),
               {"info/topselect", "info/equip/ScrollView", "info/equip/ScrollView/Grid",
                "info/equip/ScrollView/item/icon", "info/equip/ScrollView/item/quality",
                "info/equip/ScrollView/item/up", "info/equip/ScrollView/item/num",
                "info/equip/ScrollView/item/suipian", "info/book", "info/fenjieButton"}})},
        // The in-battle panels of the older battle screen.
        {EUILogicType::PauseUI, true, L<PauseUI>, {"info/back", "info/main", "info/restart"}},
        {EUILogicType::StageBoxUI,
         true,
         L<StageBoxUI>,
         {"bg", "info", "info/Grid", "info/closeButton", "info/item/Label", "info/item/icon",
          "info/item/quality", "info/item/num"}},
        {EUILogicType::TeachUI,
         true,
         L<TeachUI>,
         {"info/Label", "info/m", "info/Button", "info/Button/Label"}},
        {EUILogicType::UpgreadeUI, true, L<UpgreadeUI>,
         Join({Range("info/upview/Grid/", 0, 4, "/Button"),
               Range("info/upview/Grid/", 0, 4, "/level"),
               {"B/info/Sprite2/Button", "B/info/Sprite4/Button/Label", "B/info/Sprite5/Button/Label",
                "info/heroitem", "info/title", "info/upview", "info/heroview", "info/upitem/name",
                "info/upitem/desc", "info/upitem/model", "info/upitem/Button2", "info/upitem/Button/gk",
                "info/upitem/tip1/m1", "info/upitem/tip1/m2", "info/upitem/tip1/Label", "info/upitem/tip2/m1",
                "info/upitem/tip2/m2", "info/upitem/tip3"}})},
        {EUILogicType::UnitInfoUI,
         true,
         L<UnitInfoUI>,
         {"info/Button", "info/model", "info/name", "info/Grid/a1", "info/Grid/a2", "info/Grid/a3"}},
        {EUILogicType::ZhenchaUI,
         true,
         L<ZhenchaUI>,
         {"info/heroitem/name", "info/heroitem/a1", "info/heroitem/a2", "info/heroitem/a3",
          "info/heroitem/model", "info/list/Grid", "info/heroitem2/Sprite", "info/heroitem2/Label",
          "info/count/Grid"}},
        {EUILogicType::MonsterTipUI, false, L<MonsterTipUI>, {"bg"}},
        {EUILogicType::BattlePauseUI,
         false,
         L<BattlePauseUI>,
         {"info/jixu", "info/jieshu", "info/item/name", "info/item/lv", "info/ScrollView/Grid", "info/desc"}},
        {EUILogicType::BattleResultUI, false, L<BattleResultUI>, {"win", "lose", "touch"}},
        {EUILogicType::BossBoxOpenUI, false, L<BossBoxOpenUI>, {"info"}},
        {EUILogicType::BossShowUI, false, L<BossShowUI>, {"info"}},
        {EUILogicType::ForceGuidUI, true, L<ForceGuidUI>, {"Button", "Button/tip"}},
        {EUILogicType::FuhuoUI,
         false,
         L<FuhuoUI>,
         {"info/Button", "info/Button1", "B/info/Sprite2/Button", "info/count"}},
        {EUILogicType::GetAdBuffUI,
         false,
         L<GetAdBuffUI>,
         {"bg", "titleLabel", "info/info/sudu", "info/info/jinbi", "info/info/attack", "info/info/Label",
          "info/btn/Button/Label"}},
        {EUILogicType::HeroTrainUI, false, L<HeroTrainUI>,
         Join({Range("info/Grid/", 1, 5),
               Range("info/Grid/", 1, 5, "/Button/Label"),
               {"B/info/Sprite2/Button", "info/effect", "info/hero/model/model"}})},
        {EUILogicType::HeroTalentUI, false, L<HeroTalentUI>, {"B/info"}},
        {EUILogicType::HeroUpUI, false, L<HeroUpUI>, {"info"}},
        {EUILogicType::LevelUpUI, false, L<LevelUpUI>,
         Join(
             {Range("info/Griditem/", 0, 3, "/num"),
              {"info/Griditem", "info/nulltip", "info/select", "info/Button", "info/addtip", "info/model"}})},
        {EUILogicType::StarUpUI, false, L<StarUpUI>, {"info"}},
        {EUILogicType::TalentUpUI,
         false,
         L<TalentUpUI>,
         {"bg", "info/closeButton", "info/yiwang", "info/ButtonUp", "info/name", "info/item/icon",
          "info/item/quality", "info/item", "info/level", "info/desc1", "info/desc2", "info/Grid", "info/tip",
          "info/Grid/1/icon", "info/Grid/1/quality", "info/Grid/1/num", "info/Grid/2/num"}},
        {EUILogicType::SkillUpUI, true, L<SkillUpUI>, {"bg", "info/closeButton"}},
        {EUILogicType::SkillInfoTipUI,
         false,
         L<SkillInfoTipUI>,
         {"bg", "info/name", "info/icon", "info/desc", "info/type", "info/active"}},
        {EUILogicType::EquipInfoUI,
         false,
         L<EquipInfoUI>,
         {"bg", "info", "info/closeButton", "info/btnGrid", "info/btnGrid2", "info/btnGrid/equip",
          "info/btnGrid/up", "info/attchange", "burst/gold"},
         false,
         OnePiece<EquipInfoUI>},
        {EUILogicType::EquipUpUI,
         false,
         L<EquipUpUI>,
         {"bg", "info/closeButton", "info/up", "info/item", "info/item/name", "info/item/icon",
          "info/item/quality", "info/item/up", "info/item/att1", "info/change/att1", "info/change/att2",
          "info/change/Grid/1", "info/change/Grid/1/num", "info/change/Grid/2/num"},
         false,
         OnePiece<EquipUpUI>},
        {EUILogicType::FenjieUI, false, L<FenjieUI>,
         Join({Range("Grid/", 1, 3),
               Range("Grid/", 1, 3, "/Sprite"),
               {"ButtonCancle/Button", "ButtonConfim/Button", "get/num"}})},
        {EUILogicType::TiejiangUI,
         false,
         L<TiejiangUI>,
         {"info/Button", "info/Button1", "info/item", "info/item/name", "info/item/icon", "info/item/quality",
          "info/item/num"}},
        {EUILogicType::DuanzaoUI,
         false,
         L<DuanzaoUI>,
         {"info/closeButton", "info/use/Grid/1/icon", "info/use/Grid/1/quality", "info/use/Grid/1/num",
          "info/use/Grid/2/icon", "info/use/Grid/2/quality", "info/use/Grid/2/num", "info/up", "info/newitem",
          "info/item", "mask", "info/ok", "info/newitem/lock/btn", "info/newitem/lock/Sprite"}},
        {EUILogicType::EquipTipInfoUI, true, L<EquipTipInfoUI>,
         Join(
             {Range("info/Grid/1/att/", 0, 2, "/name"),
              Range("info/Grid/1/att/", 0, 2, "/icon"),
              Range("info/Grid/2/att/", 0, 2, "/num"),
              {"info/Grid/1/name", "info/Grid/1/desc", "info/Grid/2/name", "info/Grid/2/desc", "info/jiantou",
               "info/btn", "info/btn/cancle", "info/btn/tihuan", "info/ok", "info/ok/Label"}})},
        {EUILogicType::CardUI,
         false,
         L<CardUI>,
         {"B/info/Sprite2/Button", "B/info/Sprite1/Button", "info/item", "info/item/name", "info/item/num",
          "info/item/Texture", "info/item/Texture/quality", "info/item/Texture/Sprite",
          "info/ScrollView/Grid", "info/Label", "burst"}},
        {EUILogicType::CardAttUI, false, L<CardAttUI>, {"bg"}},
        {EUILogicType::ShowCardUI,
         false,
         L<ShowCardUI>,
         {"info/shouji", "info/shouji/Button", "info/card", "info/card/name", "info/card/name/Label",
          "info/card/quality", "info/card/quality/Sprite", "info/card/q"}},
        {EUILogicType::TujianBookUI,
         true,
         L<TujianBookUI>,
         {"info/item", "info/item/name", "info/item/item", "info/item/item/icon", "info/item/item/quality",
          "info/item/desc", "info/item/lv", "info/ScrollView/Grid"}},
        {EUILogicType::BookSelectUI, false, L<BookSelectUI>, {"info"}},
    };
    return cases;
}

class PanelTableTest : public LegacyTest {};

// Goes through each row in up to two passes. The first opens the panel by name, checks whether the
// logic got a host, looks up the children, takes a screenshot and closes the panel. The second is
// for unregistered rows: it binds the logic directly and checks the host it received. Failed
// EXPECT checks let the loop go on, while a failed ASSERT ends the whole test, so the rows behind
// it are not checked in that run.
TEST_F(PanelTableTest, EveryPanelBindsOrStaysInertAndHasItsChildren) {
    ExpectLog tutorial("teachIndex=");  // the tutorial overlay logs its step
    for (const PanelCase& c : Cases()) {
        const std::string& name = EUILogicTypeName(c.type);
        // All rows fail on the same source lines, so the trace adds the panel's name to each
        // failure message.
        SCOPED_TRACE(name);
        UILogicBase& logic = c.logic();
        // The root depends on the layer because a tip panel is looked for under kTips and a normal
        // one under kNormal; with the wrong parent the wait below would run out even though the
        // panel is open.
        const std::string root = (c.tipLayer ? kTips : kNormal) + "/" + name;
        ExpectLog inert("UILogicManager GetUILogic notfind" + name);
        if (c.prepare) c.prepare();
        if (c.tipLayer)
            PanelManager::Instance().CreateTipPanel(c.type, eng::Action());
        else
            PanelManager::Instance().CreatePanel(c.type);
        // Opening may take some time, so the test steps the game until the root is active. The
        // limit of 60 makes a panel that does not appear fail here instead of hanging the run. It
        // is an ASSERT because the checks that follow mean nothing without an open panel.
        ASSERT_TRUE(h().RunUntil([&] { return h().IsActive(root); }, 60)) << "never opened";
        // An active root need not mean that the panel has finished setting up, so the game runs
        // half a second more before the host, the children and the picture are looked at.
        h().Seconds(0.5);
        // Checks both directions: a registered row fails without a host, and an unregistered row
        // fails if one is present. MainUI must have bound here and TeamUI must not have. This has
        // to stand before BindDirect, which sets the host for unregistered rows.
        EXPECT_EQ(static_cast<bool>(logic.host), c.registered) << "bound when opened";
        // EXPECT and not ASSERT, so one run lists all missing children of the panel, each with its
        // path. The lookup starts from the full root path, which keeps a node of the same name in
        // another panel from satisfying it.
        for (const auto& p : c.paths) EXPECT_NE(h().Find(root + "/" + p), nullptr) << p;
        Shot(name + ".png");
        // The panel is closed through the same layer it was opened on. This matters for
        // unregistered rows in particular, since the second pass brings up a panel of the same
        // name.
        if (c.tipLayer)
            PanelManager::Instance().CloseTipPanel(name);
        else
            PanelManager::Instance().ForceCLosePanel(name);
        h().Frames(2);
        // A root left behind would confuse what follows, because the direct bind would start
        // beside the old panel. The test therefore stops here rather than carrying on.
        ASSERT_EQ(h().Find(root), nullptr);
        // The scale is global and outlives the panel that changed it. Without the reset, a slowed
        // clock would carry over into the direct bind and into the waits of the next rows.
        eng::Time::setTimeScale(1);  // the pause panels slow the game down

        if (c.registered) continue;
        // Attaches the logic without relying on the registration and hands back the host it used.
        // A null result ends the test, since the comparison below would otherwise pass when
        // logic.host is empty too.
        UIHostBase* host = BindDirect(logic, c.type);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(logic.host.get(), host) << "bound through the seam";
        PanelManager::Instance().ForceCLosePanel(name);
        h().Frames(2);
        eng::Time::setTimeScale(1);
    }
}

}  // namespace
}  // namespace legacytest
