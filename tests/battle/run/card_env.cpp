#include "tests/battle/run/card_env.h"

#include "config/data_manager.h"
#include "config/thrift_serialize.h"
#include "core/asset_manager.h"
#include "core/audio_tools.h"
#include "core/timer_manager.h"
#include "engine/time.h"
#include "engine/ui/controls.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/world.h"

namespace cardtest {

using eng::GameObject;
namespace ui = eng::ui;

namespace {
// The record name must be that of the config type, as it selects the table to be parsed. A failed
// ASSERT leaves only this helper, not the calling test, which runs on with the failure recorded.
template <class Table>
void Load(const std::string& record, const Table& table) {
    auto bytes = Communication::ThriftSerialize::Serialize(&table);
    ASSERT_TRUE(bytes.has_value()) << record;
    ASSERT_TRUE(DataManager::Instance().ParseLoadedTxt(record + "_txtpkg", &*bytes)) << record;
}

GameObject* Make(const std::string& name, GameObject* parent) {
    return GameObject::Create(name, parent);
}

// Returns the component, not the object; a caller that wants to hang children below it has to go
// through gameObject().
template <class W>
W* Widget(const std::string& name, GameObject* parent) {
    return Make(name, parent)->AddComponent<W>();
}
}  // namespace

void CardTest::SetUp() {
    FreshProcessTest::SetUp();
    // The main scene's sound players: cards play their sounds.
    AudioTools::CreateSceneObject();
    eng::Time::SetFixedFrameTime(1.0 / 32);  // exact binary steps
    TimerManager::Instance().Init();
    // The stub member refers to this same object, so a field changed during a test shows in the
    // cards' next query.
    cardrun::SetCardRun(stubRun);
    // Defaults for tests that load no buffs or heroes of their own. The one hero row has id 1,
    // which is also the default id of MakeHero.
    LoadBuffs({});
    LoadHeroes({HeroRow{}});
}

void CardTest::TearDown() {
    FreshProcessTest::TearDown();
}

void CardTest::LoadBuffs(const std::vector<BuffRow>& rows) {
    std::vector<std::shared_ptr<BuffConfig>> out;
    for (const auto& r : rows) {
        auto b = std::make_shared<BuffConfig>();
        b->SetId(r.id);
        b->SetName("buff" + std::to_string(r.id));
        // A row without an icon gets one from its id, for example buff_5 for id 5, so that icons
        // can be told apart in widget tests.
        b->SetIcon(r.icon.empty() ? "buff_" + std::to_string(r.id) : r.icon);
        b->SetBuff_type(r.type);
        b->SetTick_time(r.tick);
        b->SetValue1(r.v1);
        b->SetValue2(r.v2);
        b->SetValue3(r.v3);
        b->SetBshow(r.bshow);
        b->SetPriority(r.priority);
        b->SetAttribute_id(r.attrIds);
        b->SetAttribute(r.attrs);
        out.push_back(b);
    }
    Load("BuffConfig", BuffConfigTable(out));
}

void CardTest::LoadCards(const std::vector<CardRow>& rows) {
    std::vector<std::shared_ptr<CardConfig>> out;
    for (const auto& r : rows) {
        auto c = std::make_shared<CardConfig>();
        c->SetId(r.id);
        c->SetName("card" + std::to_string(r.id));
        c->SetModel(r.model);
        c->SetType(r.type);
        c->SetSubtype(r.subtype);
        c->SetAtt_value(r.att);
        // An empty growth list becomes three zeros, one each for hit points, attack and defence,
        // so the card keeps its base values at any level.
        c->SetAdd_value(r.add.empty() ? std::vector<int>{0, 0, 0} : r.add);
        c->SetBuff_list(r.buffs);
        c->SetBuff_layer(r.layers);
        c->SetSkill_list(r.skills);
        c->SetDesc("desc" + std::to_string(r.id));
        out.push_back(c);
    }
    Load("CardConfig", CardConfigTable(out));
}

void CardTest::LoadHeroes(const std::vector<HeroRow>& rows) {
    std::vector<std::shared_ptr<HeroConfig>> out;
    for (const auto& r : rows) {
        auto h = std::make_shared<HeroConfig>();
        h->SetId(r.id);
        h->SetName("hero" + std::to_string(r.id));
        h->SetModel("hero_iconpkg");
        h->SetAtt_value(r.att);
        h->SetBufflist(r.buffs);
        h->SetSkillidlist(r.skills);
        out.push_back(h);
    }
    Load("HeroConfig", HeroConfigTable(out));
}

void CardTest::LoadSkills(const std::vector<SkillRow>& rows) {
    std::vector<std::shared_ptr<SkillConfig>> out;
    for (const auto& r : rows) {
        auto s = std::make_shared<SkillConfig>();
        s->SetId(r.id);
        s->SetName("skill" + std::to_string(r.id));
        s->SetIcon("icon" + std::to_string(r.id));
        s->SetCast_type(r.cast);
        s->SetMaxlevel(r.maxlevel);
        s->SetMaxcd(r.maxcd);
        s->SetQuality(1);
        s->SetSkill_type(r.type);
        s->SetSkill_value1(r.v1);
        s->SetSkill_value2(r.v2);
        s->SetSkill_leveladd(r.add);
        out.push_back(s);
    }
    Load("SkillConfig", SkillConfigTable(out));
}

void CardTest::LoadZhufu(const std::vector<ZhufuRow>& rows) {
    std::vector<std::shared_ptr<ZhufuConfig>> out;
    for (const auto& r : rows) {
        auto z = std::make_shared<ZhufuConfig>();
        z->SetId(r.id);
        z->SetType(r.type);
        z->SetLayer(r.layer);
        out.push_back(z);
    }
    Load("ZhufuConfig", ZhufuConfigTable(out));
}

// The index is only told to the card. It enters the run's row through SetRow, and nothing here
// stops two cards from having the same index.
std::shared_ptr<CardBase> CardTest::Card(int id, int index) {
    return std::make_shared<CardBase>(id, index);
}

// The stub keeps a bare pointer, so the returned owner must outlive every use of the run's hero. A
// second call makes the newer hero the current one.
std::shared_ptr<CHero> CardTest::MakeHero(int id) {
    auto h = std::make_shared<CHero>(id);
    stub.hero = h.get();
    return h;
}

// Replaces the whole row in the order given, without regard to the cards' own indexes. Leaving a
// card out is how a test takes it off the row.
void CardTest::SetRow(const std::vector<std::shared_ptr<CardBase>>& cards) {
    stub.row.clear();
    for (const auto& c : cards) stub.row.push_back(c.get());
}

// Object names and nesting are the contract here, since widgets are found by path, such as
// info/card/0/info/m/hp/Label. Renaming or moving a node breaks the lookups that use it.
GameObject* CardTest::BuildScreen() {
    screen = Make("BattleUI", nullptr);
    GameObject* info = Make("info", screen);
    GameObject* cards = Make("card", info);
    for (int i = 0; i < 3; ++i) {
        GameObject* slot = Make(std::to_string(i), cards);
        GameObject* face = Make("info", slot);
        Widget<ui::UITexture>("model", face);
        Widget<ui::UISprite>("bgmask", face);
        GameObject* chat = Make("chat", face);
        Widget<ui::UILabel>("Label", chat);
        GameObject* item = Make("item", face);
        Widget<ui::UILabel>("Label", item);
        Make("effect", face);
        GameObject* m = Make("m", face);
        GameObject* hp = Make("hp", m);
        hp->AddComponent<ui::UISlider>();
        Widget<ui::UILabel>("Label", hp);
        Widget<ui::UILabel>("Label", Make("atk", m));
        Widget<ui::UILabel>("Label", Make("def", m));
        Make("boss", m);
        Make("bg", m);
        Make("state", m);
        GameObject* bs = Make("bs", m);
        Make("skill", bs)->AddComponent<ui::UIGrid>();
        // The sprite sits on skillitem itself, while icon, mask and cd are its children, hence the
        // step back from component to object.
        GameObject* si = Widget<ui::UISprite>("skillitem", bs)->gameObject();
        Widget<ui::UISprite>("icon", si);
        Widget<ui::UISprite>("mask", si);
        Widget<ui::UILabel>("cd", si);
        Make("buff", bs)->AddComponent<ui::UIGrid>();
        Make("bosseff", bs);
    }
    GameObject* hero = Make("info", Make("hero", info));
    for (const char* part : {"hp", "mp"}) {
        GameObject* p = Make(part, hero);
        Widget<ui::UISprite>("Foreground", p);
        Widget<ui::UISprite>("Background", p);
        Widget<ui::UISprite>("back", p);
        Widget<ui::UISprite>("s", p);
        Widget<ui::UILabel>("Label", p);
        Widget<ui::UISprite>("icon", p);
    }
    GameObject* att = Make("att", hero);
    // Each label sits below a numbered object, giving paths such as att/1/Label; the numbers start
    // at 1, unlike those of the card slots.
    for (int i = 1; i <= 4; ++i) Widget<ui::UILabel>("Label", Make(std::to_string(i), att));
    GameObject* head = Make("head", hero);
    Widget<ui::UILabel>("Label", head);
    Widget<ui::UITexture>("model", head);
    Make("effpos", head);
    Make("buff", hero)->AddComponent<ui::UIGrid>();
    GameObject* bi = Make("buffitem", hero);
    Widget<ui::UISprite>("m", bi);
    Widget<ui::UILabel>("layer", bi);
    GameObject* skill = Make("skill", hero);
    GameObject* item = Make("item", skill);
    Make("s", item);
    Make("add", item);
    Make("grid", skill)->AddComponent<ui::UIGrid>();
    Make("del", skill);
    Make("playui", skill);
    Make("hp", screen);  // the low hit-point overlay
    // The cards see the tree only from here on, when it is complete.
    stub.uiRoot = screen;
    return screen;
}

// The path starts below the root, so it does not contain BattleUI. The result is null before
// BuildScreen as well as for an unknown path.
GameObject* CardTest::Find(const std::string& path) const {
    if (!screen) return nullptr;
    eng::Transform* t = screen->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

// A missing object or label comes back as a marker text instead of a crash, so a failed comparison
// prints which path was not found.
std::string CardTest::LabelText(const std::string& path) const {
    GameObject* go = Find(path);
    if (!go) return "<missing " + path + ">";
    auto* l = go->GetComponent<ui::UILabel>();
    return l ? l->text() : "<no label>";
}

void CardTest::Advance(double seconds) {
    // Rounded to the nearest whole frame: at 1/32 s, 0.5 s gives 16 frames and 0.1 s (3.2) gives
    // 3. Anything under half a frame runs none.
    int frames = static_cast<int>(seconds / eng::Time::FixedFrameTime() + 0.5);
    for (int i = 0; i < frames; ++i) {
        // Timers come last in a step, so whatever a timer callback starts gets its first world
        // frame in the next step.
        eng::World::Get().Frame();
        AssetManager::Instance().Update();
        TimerManager::Instance().OnUpdate();
    }
}

}  // namespace cardtest
