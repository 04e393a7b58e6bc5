// Every legacy panel the script's `open` can show, opened by the script for a
// player who owns heroes, items and money: the panel binds its logic (the
// registered ones by the registry, the others by hand) and shows that data;
// with QORV_SCREENSHOT_DIR set each is kept as a 750 x 1334 screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "app/script_commands.h"
#include "config/data_manager.h"
#include "config/tables.h"
#include "engine/application.h"
#include "engine/runtime/driver.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/harness.h"
#include "engine/time.h"
#include "engine/ui/sprite.h"
#include "legacy/panels/legacy_records.h"
#include "legacy/panels/shown_rows.h"
#include "legacy/panels/unbound_panels.h"
#include "save/game_data.h"
#include "tests/legacy/legacy_env.h"
#include "tests/support/expect_log.h"
#include "tests/support/picture.h"
#include "ui/panel_manager.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_manager.h"
#include "ui/ui_logic_type.h"

namespace {

const std::string kNormal = "UIRoot_uipkg/Camera/UIParent/";

// The legacy panels with a bundle that opens on the normal layer.
const std::vector<std::string> kRegisteredLegacy = {
    "MainUI",     "LoadGameUI", "LanguageUI", "TeachUI",     "InfoTipUI",     "HeroInfoTipUI",
    "SkillUpUI",  "PauseUI",    "StageBoxUI", "ForceGuidUI", "TujianBookUI",  "UpgreadeUI",
    "UnitInfoUI", "ZhenchaUI",  "MoreGameUI", "SeHeroUI",    "EquipTipInfoUI"};

// The whole game on a portrait screen.
eng::HarnessOptions PortraitGame() {
    eng::HarnessOptions o;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    o.start = [] { GameBoot(); };
    return o;
}

// The registered legacy panels and those bound by hand.
std::vector<std::string> LegacyPanelsToOpen() {
    std::vector<std::string> names = kRegisteredLegacy;
    for (int32_t v = 0; v < static_cast<int32_t>(EUILogicType::Max); ++v) {
        const std::string& n = EUILogicTypeName(static_cast<EUILogicType>(v));
        if (legacy::UnboundPanelLogic(n)) names.push_back(n);
    }
    return names;
}

void GivePlayerThings() {
    auto& gd = GameData::Instance();
    for (int32_t id : {2, 3, 4, 5, 6, 7, 8}) gd.AddHero(id);
    gd.TeamIdList = {1, 2, 3, 4, 0, 0};
    for (int32_t id : {100, 101, 102, 103, 104, 105, 106, 201, 202, 204, 205, 301, 302, 401, 503})
        gd.AddItem(id, 3);
    gd.AddGold(12345);
    gd.AddDiamond(678);
    gd.AddBone(90);
    ZhaomuData::Instance().RefreshHeros(1);  // three recruit offers
}

class OpenScreens : public ::testing::Test {
  protected:
    void SetUp() override { RegisterGameScriptCommands(); }
    void TearDown() override { eng::ClearRuntimeExtensions(); }
};

TEST_F(OpenScreens, EveryLegacyPanelOpensFilledFromThePlayersData) {
    ExpectLog tutorial("teachIndex=");
    const std::vector<std::string> names = LegacyPanelsToOpen();
    const char* dir = std::getenv("QORV_SCREENSHOT_DIR");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        eng::Harness h(PortraitGame());
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kNormal + "LoginUI"); }, 300));
        GivePlayerThings();
        h.Seconds(10);  // the achievement toasts of the new heroes go by
        ExpectLog unregistered("UILogicManager GetUILogic notfind" + name);
        std::string message;
        ASSERT_EQ(h.RunScript("open " + name + "\nwait 1.5\n", &message), 0) << message;
        UILogicBase* logic = legacy::UnboundPanelLogic(name);
        if (!logic) logic = UILogicManager::GetUILogic(name);
        ASSERT_NE(logic, nullptr);
        EXPECT_EQ(logic->UIName, name) << "its logic never filled it";
        if (dir && *dir) {
            std::filesystem::create_directories(dir);
            std::string error;
            EXPECT_TRUE(h.app().Screenshot(std::string(dir) + "/" + name + ".png", &error)) << error;
        }
        eng::Time::setTimeScale(1);
    }
}

// The player's data the panels should show, straight from the tables: the
// team's first hero (亚瑟, id 1, level 1) and the first piece of equipment
// given (铁剑, item 201, level 0).
// A text of the table row `id` of a getter, or a marker naming the missing row.
template <class Get, class Field>
std::string RowText(Get get, Field field, int32_t id) {
    auto row = (DataManager::Instance().*get)(id);
    return row ? std::string(((*row).*field)()) : "<no row " + std::to_string(id) + ">";
}
std::string HeroName(int32_t id) {
    return RowText(&DataManager::GetHeroData, &HeroConfig::Name, id);
}
std::string HeroIcon(int32_t id) {
    return RowText(&DataManager::GetHeroData, &HeroConfig::Icon, id);
}
std::string SkillIcon(int32_t id) {
    return RowText(&DataManager::GetSkillConfig, &SkillConfig::Icon, id);
}
std::string ItemName(int32_t id) {
    return RowText(&DataManager::GetItemConfig, &ItemConfig::Name, id);
}
std::string ItemIcon(int32_t id) {
    return RowText(&DataManager::GetItemConfig, &ItemConfig::Icon, id);
}
std::string HeroAtt(int32_t index) {
    auto cfg = DataManager::Instance().GetHeroData(1);
    return cfg && cfg->Att_value().InRange(index) ? std::to_string(cfg->Att_value()[index]) : "<no value>";
}
std::string HeroModel(int32_t id) {
    return RowText(&DataManager::GetHeroData, &HeroConfig::Model, id);
}
// A skill's description with its value placeholder filled as the skill has it at `level`.
std::string SkillText(int32_t skillId, int32_t level) {
    auto skill = DataManager::Instance().GetSkillConfig(skillId);
    if (!skill || !skill->Skill_value1().InRange(0))
        return "<no skill values of " + std::to_string(skillId) + ">";
    const int32_t add = skill->Skill_leveladd().InRange(0) ? skill->Skill_leveladd()[0] : 0;
    std::string text = skill->Describe();
    const size_t at = text.find("s1");
    if (at != std::string::npos)
        text.replace(at, 2, "(" + std::to_string(skill->Skill_value1()[0] + add * level) + ")");
    return text;
}
// The team skill line of a hero: its skill's name and description at its base value.
std::string TeamSkillLine(int32_t heroId) {
    auto hero = DataManager::Instance().GetHeroData(heroId);
    auto skill = hero ? DataManager::Instance().GetSkillConfig(hero->Team_skill()) : nullptr;
    if (!skill) return "<no team skill of hero " + std::to_string(heroId) + ">";
    return skill->Name() + ":" + SkillText(skill->Id(), 0);
}
// The shop's video hero's team skill as the shop lists it.
std::string ShopHeroSkill() {
    auto hero = DataManager::Instance().GetHeroData(8);
    auto skill = hero ? DataManager::Instance().GetSkillConfig(hero->Team_skill()) : nullptr;
    return skill ? skill->Name() + ":\n" + SkillText(skill->Id(), 0) : "<no team skill of hero 8>";
}
// The path with "{id}" turned into the unique id of the player's entry of
// item id (rows of held items are named by it).
std::string WithUid(std::string path) {
    const size_t open = path.find('{'), close = path.find('}');
    if (open == std::string::npos || close == std::string::npos) return path;
    const int32_t id = std::stoi(path.substr(open + 1, close - open - 1));
    const ItemData* held = GameData::Instance().GetItemDataByID(id);
    return path.replace(open, close - open + 1,
                        held ? std::to_string(held->UID) : "<no entry of " + std::to_string(id) + ">");
}
std::string OfferedHero(size_t slot, std::string (*what)(int32_t)) {
    const int32_t id = ZhaomuData::Instance().HeroIDs[slot];
    return id > 0 ? what(id) : "<no offer in slot " + std::to_string(slot) + ">";
}

// What a field shows: a label's text, a texture's picture name (only when it
// is shown and has pixels), a sprite's name, or the picture name of
// a hero figure, which must also be drawn at a size a player sees.
enum class Shows { Text, Texture, Sprite, Figure };

std::string Shown(eng::Harness& h, const std::string& path, Shows kind) {
    if (kind == Shows::Text) return h.Label(path).value_or("<no label at " + path + ">");
    eng::GameObject* go = h.Find(path);
    if (!go || !h.IsActive(path)) return "<nothing shown at " + path + ">";
    if (kind == Shows::Sprite) {
        auto* s = go->GetComponent<eng::ui::UISprite>();
        if (!s) return "<no sprite at " + path + ">";
        // A sprite that shows a thing draws the generated picture of its name.
        const std::string file =
            eng::Application::resourcePath() + "/BuildResData/ResUI/Sprite/" + s->spriteName() + ".png";
        return std::filesystem::is_regular_file(file) ? s->spriteName() : "<no picture " + file + ">";
    }
    auto* t = go->GetComponent<eng::ui::UITexture>();
    if (!t) return "<no texture at " + path + ">";
    if (kind == Shows::Figure && (t->width() < 100 || t->height() < 100))
        return "<a figure of " + std::to_string(t->width()) + " x " + std::to_string(t->height()) + " at " +
               path + ">";
    return t->mainTexture() ? t->mainTextureName() : "<an empty texture at " + path + ">";
}

struct FilledField {
    std::string panel;
    std::string path;  // under the panel; "{id}" stands for the unique id of the player's item id
    Shows kind;
    std::function<std::string()> want;
};

// Opened by the script for the player above, each panel shows the player's
// hero, offers and equipment where its bundle holds a placeholder.
TEST_F(OpenScreens, FieldsTheirLogicFillsHoldThePlayersData) {
    const std::vector<FilledField> fields = {
        {"HeroInfoUI", "info/hero/model/Texture", Shows::Texture, [] { return HeroIcon(1); }},
        {"HeroInfoUI", "info/right/att/Grid/0/num", Shows::Text, [] { return HeroAtt(0); }},
        {"HeroInfoUI", "info/right/att/Grid/1/num", Shows::Text, [] { return HeroAtt(1); }},
        {"HeroInfoUI", "info/right/att/Grid/2/num", Shows::Text, [] { return HeroAtt(2); }},
        {"HeroInfoUI", "info/hero/Grid/0/Texture", Shows::Texture, [] { return SkillIcon(1); }},
        {"ZhaomuUI", "info/Grid/0/name", Shows::Text, [] { return OfferedHero(0, HeroName); }},
        {"ZhaomuUI", "info/Grid/1/name", Shows::Text, [] { return OfferedHero(1, HeroName); }},
        {"ZhaomuUI", "info/Grid/2/name", Shows::Text, [] { return OfferedHero(2, HeroName); }},
        {"ZhaomuUI", "info/Grid/2/Texture", Shows::Texture, [] { return OfferedHero(2, HeroIcon); }},
        {"EquipInfoUI", "info/name", Shows::Text, [] { return ItemName(201); }},
        {"EquipInfoUI", "info/item/icon", Shows::Sprite, [] { return ItemIcon(201); }},
        {"EquipInfoUI", "info/level", Shows::Text, [] { return std::string("强化等级 +0"); }},
        {"EquipInfoUI", "info/attchange/desc", Shows::Text, [] { return std::string("攻击 +5"); }},
        {"EquipUpUI", "info/item/name", Shows::Text, [] { return ItemName(201); }},
        {"LevelUpUI", "info/model/Label", Shows::Text, [] { return HeroName(1); }},
        {"LevelUpUI", "info/model/Texture", Shows::Texture, [] { return HeroIcon(1); }},
        {"LevelUpUI", "info/Griditem/0/num", Shows::Text, [] { return std::string("x3"); }},
        {"TeamUI", "info/teamGrid/0/hero/name", Shows::Text, [] { return HeroName(1); }},
        {"TeamUI", "info/teamGrid/3/hero/Texture", Shows::Texture, [] { return HeroIcon(4); }},
        {"TeamUI", "info/teamskill/desc", Shows::Text, [] { return TeamSkillLine(1); }},
        {"HeroInfoTipUI", "info/title", Shows::Text, [] { return HeroName(1); }},
        {"HeroInfoTipUI", "info/hero/model/Texture", Shows::Texture, [] { return HeroIcon(1); }},
        {"HeroTipUI", "title", Shows::Text, [] { return HeroName(1); }},
        {"HeroCardInfoUI", "info/title", Shows::Text, [] { return HeroName(1); }},
        {"HeroCardInfoUI", "info/hero/att/1", Shows::Text, [] { return HeroAtt(0); }},
        {"HeroCardInfoUI", "info/hero/model/heromodel/hero", Shows::Figure, [] { return HeroModel(1); }},
        {"ShiLianHeroInfoUI", "info/title", Shows::Text, [] { return HeroName(1); }},
        {"ShiLianHeroInfoUI", "info/hero/model/heromodel/hero", Shows::Figure, [] { return HeroModel(1); }},
        {"HeroTrainUI", "info/hero/model/model/hero", Shows::Figure, [] { return HeroModel(1); }},
        {"SkillInfoTipUI", "info/icon", Shows::Sprite, [] { return SkillIcon(1); }},
        {"SkillInfoTipUI", "info/desc", Shows::Text, [] { return SkillText(1, 0); }},
        {"SkillUpUI", "info/icon/Texture", Shows::Texture, [] { return SkillIcon(1); }},
        {"UnitInfoUI", "info/name", Shows::Text, [] { return HeroName(1); }},
        {"UnitInfoUI", "info/model", Shows::Sprite, [] { return HeroModel(1) + "0"; }},
        {"BuyUI", "info/item4/m/Texture", Shows::Texture, [] { return HeroIcon(8); }},
        {"BuyUI", "info/item4/teamskill/desc", Shows::Text, [] { return ShopHeroSkill(); }},
        {"BuyUI", "info/item2/1/icon", Shows::Sprite, [] { return std::string("box1"); }},
        {"BuyUI", "info/item6/Grid/4/icon", Shows::Sprite, [] { return ItemIcon(1); }},
        {"TalentUpUI", "info/name", Shows::Text, [] { return ItemName(301); }},
        {"TalentUpUI", "info/item/icon", Shows::Sprite, [] { return ItemIcon(301); }},
        {"ChongZhiUI", "gold", Shows::Sprite, [] { return ItemIcon(1); }},
        {"BossBoxOpenUI", "info/box/icon", Shows::Sprite, [] { return std::string("box2"); }},
        {"MainUI", "TR/Panel/Button2/Label", Shows::Text, [] { return std::string("90"); }},
        {"ShowCardUI", "info/card/name", Shows::Text, [] { return ItemName(503) + ":"; }},
        {"ActivityUI", "info/item3/s1", Shows::Sprite, [] { return std::string("mode_arena"); }},
        {"JingJiChangUI", "info/teamGrid/0/Texture", Shows::Texture, [] { return HeroIcon(1); }},
        {"SelectHeroUI", "info/Grid/5/name", Shows::Text, [] { return HeroName(5); }},
        {"SelectHeroUI", "info/Grid/8/Texture", Shows::Texture, [] { return HeroIcon(8); }},
        {"BookSelectUI", "info/ScrollView/Grid/{301}/name", Shows::Text, [] { return ItemName(301); }},
        {"BookSelectUI", "info/ScrollView/Grid/{302}/item/icon", Shows::Sprite, [] { return ItemIcon(302); }},
        {"ShilianchangUI", "info/teamGrid/3/Texture", Shows::Texture, [] { return HeroIcon(4); }},
    };
    ExpectLog tutorial("teachIndex=");
    std::string open;
    eng::Harness* h = nullptr;
    std::unique_ptr<eng::Harness> harness;
    for (const FilledField& f : fields) {
        SCOPED_TRACE(f.panel + "/" + f.path);
        if (f.panel != open) {
            harness.reset();
            harness = std::make_unique<eng::Harness>(PortraitGame());
            h = harness.get();
            ASSERT_TRUE(h->RunUntil([&] { return h->IsActive(kNormal + "LoginUI"); }, 300));
            GivePlayerThings();
            h->Seconds(10);
            ExpectLog unregistered("UILogicManager GetUILogic notfind" + f.panel);
            std::string message;
            ASSERT_EQ(h->RunScript("open " + f.panel + "\nwait 1.5\n", &message), 0) << message;
            open = f.panel;
        }
        EXPECT_EQ(Shown(*h, kNormal + f.panel + "/" + WithUid(f.path), f.kind), f.want());
    }
    eng::Time::setTimeScale(1);
}

}  // namespace

namespace {

// The pixels of the screen's top tenth, where the title keeps its coin bar and
// settings button; `hideBars` draws it with those bars hidden.
std::vector<uint8_t> TopBand(eng::Harness& h, const std::string& tag, bool hideBars = false) {
    const std::vector<std::string> bars = {kNormal + "LoginUI/TL", kNormal + "LoginUI/TR"};
    for (const auto& b : bars)
        if (hideBars) h.Find(b)->SetActive(false);
    const std::string file = h.DataDir() + "/band_" + tag + ".png";
    std::string error;
    EXPECT_TRUE(h.app().Screenshot(file, &error)) << error;
    for (const auto& b : bars) h.Find(b)->SetActive(true);
    const Picture pic = Picture::Read(file);
    const size_t rows = static_cast<size_t>(pic.height / 10);
    return std::vector<uint8_t>(pic.rgba.begin(),
                                pic.rgba.begin() + static_cast<std::ptrdiff_t>(rows * pic.width * 4));
}

// Over the title, a legacy panel covers the title's bars and takes the taps meant for the
// title's bars: nothing of them shows, and its settings button behind the panel opens nothing.
TEST_F(OpenScreens, ALegacyPanelCoversAndBlocksTheTitleUnderIt) {
    // Every legacy panel but the tutorial's pointer, which shows what it points at.
    std::vector<std::string> covering;
    for (const auto& n : LegacyPanelsToOpen())
        if (n != "ForceGuidUI") covering.push_back(n);
    eng::Harness h(PortraitGame());
    ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kNormal + "LoginUI"); }, 300));
    GivePlayerThings();  // the equipment panels need a piece to show
    h.Seconds(10);
    ExpectLog tutorial("teachIndex=");
    const std::string settings = kNormal + "LoginUI/TR/setting";
    for (const std::string& name : covering) {
        SCOPED_TRACE(name);
        ExpectLog unregistered("UILogicManager GetUILogic notfind" + name);
        std::string message;
        ASSERT_EQ(h.RunScript("open " + name + "\nwait 1.5\n", &message), 0) << message;  // past fades
        ASSERT_TRUE(h.IsActive(kNormal + name));
        // The same frame drawn with and without the title's bars: no pixel differs.
        EXPECT_EQ(TopBand(h, "with"), TopBand(h, "without", true)) << "the title's bars show through";
        h.TapAt(eng::ResolvePointerTarget(settings, false).point);
        h.Seconds(0.6);
        EXPECT_EQ(h.Find(kNormal + "GameSetUI"), nullptr) << "the title's settings opened through the panel";
        // The panel and whatever its backdrop's tap opened in turn (a dialog's close
        // can lead on to the stage select): the title alone stays.
        std::vector<std::string> open;
        for (auto& child : h.Find("UIRoot_uipkg/Camera/UIParent")->children())
            if (child->name() != "LoginUI") open.push_back(child->name());
        for (const auto& n : open) PanelManager::Instance().ForceCLosePanel(n);
        h.Frames(2);
        eng::Time::setTimeScale(1);
    }
    // The same tap with nothing over the title opens the settings.
    h.TapAt(eng::ResolvePointerTarget(settings, false).point);
    h.Seconds(0.6);
    EXPECT_NE(h.Find(kNormal + "GameSetUI"), nullptr);
}

}  // namespace

namespace legacytest {
namespace {

class ShownRowsTest : public LegacyTest {};

// Every id the legacy panels show by a constant of their code has its row in
// the shipped tables.
TEST_F(ShownRowsTest, EveryIdThePanelCodeShowsHasARow) {
    auto& dm = DataManager::Instance();
    const auto rows = legacy::ShownRows();
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.where);
        if (r.table == "HeroConfig") {
            EXPECT_NE(dm.GetHeroData(r.id), nullptr) << "hero " << r.id << " has no row";
        } else {
            ASSERT_EQ(r.table, "ItemConfig");
            EXPECT_NE(dm.GetItemConfig(r.id), nullptr) << "item " << r.id << " has no row";
        }
    }
}

}  // namespace
}  // namespace legacytest
