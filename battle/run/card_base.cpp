/*
 * Carries one battle card from setup to death. Init finds the slot's widgets and the config, then
 * branches by card type; for monsters MonsterInit works out stats, and BuffInit must run before
 * the skills because passive skills add buffs. Later stat changes gather in AddAtt, and UpdateAtt
 * rebuilds the live values from the base ones. Damage enters through DecHP, which passes shield
 * and attacker effects, lowers HP and calls GotoDie at zero; that pays rewards and then announces
 * the death. Delayed steps hold weak pointers, since a card can be gone when its timer fires.
 */
#include "battle/run/card_base.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/run/c_hero.h"
#include "battle/run/card_run.h"
#include "battle/run/card_skill_base.h"
#include "battle/run/card_skill_card.h"
#include "battle/run/run_math.h"
#include "config/data_manager.h"
#include "core/battle_funcion.h"
#include "core/global_function.h"
#include "core/global_variable.h"
#include "core/resource_manager.h"
#include "core/timer_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/controls.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "ui/language.h"
#include "ui/ui_assets.h"
#include "ui/ui_host_base.h"

using eng::GameObject;
namespace ui = eng::ui;

namespace cardview {

// A null start and a path that isn't there both give null, so lookups can be chained and the
// result passed straight to the setters below, which ignore null.
GameObject* Child(GameObject* from, const std::string& path) {
    if (!from) return nullptr;
    eng::Transform* t = from->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

void SetLabel(GameObject* go, const std::string& text) {
    if (!go) return;
    if (auto* l = go->GetComponent<ui::UILabel>()) l->SetText(text);
}

void SetSprite(GameObject* go, const std::string& name) {
    if (!go) return;
    if (auto* s = go->GetComponent<ui::UISprite>()) s->SetSpriteName(name);
}

void ClearChildren(GameObject* go) {
    if (go) GlobalFunction::ClearChild(go->transform());
}

void Reposition(GameObject* go) {
    if (!go) return;
    if (auto* g = go->GetComponent<ui::UIGrid>()) g->Reposition();
}

// A one-shot delay on the timer service: the callback ends its own timer first.
void After(float seconds, std::function<void()> fn) {
    TimerManager::Instance().Schedule(seconds, TimerTickCallback([fn](Timer* t) {
                                          TimerManager::Instance().Dispose(t);
                                          fn();
                                      }),
                                      true);
}

// A loaded template placed under `parent` at the origin and scale one.
GameObject* PlaceLoaded(const std::string& name, GameObject* parent) {
    if (!parent) return nullptr;
    auto tmpl = uiassets::AsTemplate(ResourceManager::Instance().GetResource(name));
    if (!tmpl) return nullptr;
    GameObject* go = GameObject::Instantiate(*tmpl, parent);
    if (!go) return nullptr;
    go->transform()->localPosition = eng::Vector3{0, 0, 0};
    go->transform()->localScale = eng::Vector3{1, 1, 1};
    go->SetActive(true);
    return go;
}

// An empty name means no effect; callers of DecHP and IncHP pass "" for that purpose.
void PlayEffect(const std::string& name, GameObject* parent, eng::Vector3 pos, float time) {
    if (!parent || name.empty()) return;
    BattleFuncion::ShowEffect(name, parent->transform(), pos, time);
}

// The size test has to come first: with a tail longer than s the unsigned subtraction would wrap
// and compare would throw.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace cardview

using namespace cardview;

// --- the free helpers ---------------------------------------------------------------

int32_t CardMonsterGold(int32_t level, bool goblin, bool boss) {
    // The bounds grow by one for every two levels: level 10 draws with bounds 10 and 12. A draw of
    // 46 or more, possible from about level 78, is replaced by one with bounds 35 and 50, which
    // stops rewards from climbing further.
    int32_t g = BattleFuncion::GetRandom(level / 2 + 5, level / 2 + 7);
    if (g >= 46) g = BattleFuncion::GetRandom(35, 50);
    // Goblin is tested before boss, so a card that is both gets double, not triple: a draw of 11
    // pays 22.
    if (goblin) return g * 2;
    if (boss) return g * 3;
    return g;
}

// The first matching row wins and its upper bound is inclusive: 29 gives 4.0 and 2.8, while 30
// gives 4.5 and 3.8. Zero or a negative count falls into the first row, and 60 or more into the
// last.
BossMultiplier CardBossMultiplier(int32_t bossNum) {
    if (bossNum <= 15) return {2.5f, 1.6f};
    if (bossNum <= 20) return {3.5f, 2.0f};
    if (bossNum <= 29) return {4.0f, 2.8f};
    if (bossNum <= 39) return {4.5f, 3.8f};
    if (bossNum <= 49) return {5.0f, 4.0f};
    if (bossNum <= 59) return {6.0f, 4.8f};
    return {8.0f, 6.0f};
}

// --- construction ------------------------------------------------------------------------

CardBase::CardBase(int32_t id) : ID(id) {}

// Virtual dispatch inside a constructor stops at the class being built, so this runs CardBase's
// own Init even for a derived object.
CardBase::CardBase(int32_t id, int32_t index) : ID(id), Index(index) {
    Init();
}

CardBase::~CardBase() {
    // Buffs refer back to their carrier: they go first, while it is whole.
    buffManager.reset();
}

GameObject* CardBase::SlotChild(const std::string& path) const {
    return Child(CardTrans.get(), path);
}

SkillCard* CardBase::AsSkillCard() {
    if (!skillCard_) skillCard_ = std::make_unique<CardSkillAdapter>(*this);
    return skillCard_.get();
}

void CardBase::Init() {
    BRun = false;
    // A starting count for cards that are not monsters. Jinkuang lowers it to 4 below, and
    // MonsterInit replaces it with hit points.
    HP = 9;
    bshowChat = false;
    // Without a root this is null; SlotChild then returns null too, and the widget steps below do
    // nothing.
    CardTrans = Child(cardrun::UIRoot(), "info/card/" + std::to_string(Index));
    cardConfig = DataManager::Instance().GetCardConfig(ID);
    // A card without config counts as a monster, and MonsterInit then gives it base stats of zero.
    Type = cardConfig ? cardConfig->Type() : ECardType_Monster;

    // Needs CardTrans and cardConfig, so it can't move above them.
    SetModel();
    Show(SlotChild("info/chat"), false);

    // Monsters and, further down, NPCs return early, so neither reaches the hero's
    // BuffType_newcard_notmonster_AddHPorMP check at the end.
    if (Type == ECardType_Monster) {
        MonsterInit();
        SetSprite(SlotChild("info/bgmask"), "Card_Back_5");
        return;
    }
    SetSprite(SlotChild("info/bgmask"), "Card_Back_4");
    if (Type == ECardType_Npc) {
        Show(SlotChild("info/item"), false);
        Show(SlotChild("info/m"), false);
        // NpcChat uses this as the index of its next line, so the talk starts from the first one.
        Value = 0;
        return;
    }
    if (Type == ECardType_chuansongmen) SetSprite(SlotChild("info/bgmask"), "Card_Back_10");
    Show(SlotChild("info/item"), true);
    Show(SlotChild("info/m"), false);
    SetLabel(SlotChild("info/item/Label"), cardConfig ? cardConfig->Desc() : std::string());
    // A configured card's Att_value is indexed without a size check here: HP, Mp and Duping cards
    // need at least one entry, Gold cards two.
    const auto attv = [&](size_t k) { return cardConfig ? cardConfig->Att_value()[k] : 0; };
    switch (Type) {
        case ECardType_HP:
        case ECardType_Mp:
        case ECardType_Duping:
            Value = attv(0);
            break;
        case ECardType_Box:
            LootID = 11;
            break;
        case ECardType_Gold:
            // The draw between the two configured bounds grows by 3 for each point of BossNum: a
            // draw of 20 with BossNum 4 gives 32.
            Value =
                runmath::Add(BattleFuncion::GetRandom(attv(0), attv(1)), runmath::Mul(3, cardrun::BossNum()));
            break;
        case ECardType_Jinkuang:
            HP = 4;
            break;
        default:
            break;
    }
    if (CHero* hero = cardrun::Hero(); hero && hero->buffManager) {
        if (auto b = hero->buffManager->GetABuffbyType(BuffType_newcard_notmonster_AddHPorMP)) {
            int32_t v = b->GetBuffValue();
            // One draw picks the side, so a new card gives the hero HP or MP, not both.
            if (BattleFuncion::GetRandomPCT() <= 49)
                hero->IncHP(v, "");
            else
                hero->IncMP(v);
        }
    }
}

// The suffix of the model name picks the way it is shown: "_iconpkg" is set as a texture through
// the screen host, "_modelpkg" is loaded and placed as a child object, and other names leave the
// slot empty. It can be called again on a live card, as BianyangEnd does to bring the card's own
// look back.
void CardBase::SetModel() {
    ModelTrans = SlotChild("info/model");
    GameObject* model = ModelTrans.get();
    if (!model) return;
    model->SetActive(true);
    // Whatever was placed here before must go first, or the new model would stand on top of it.
    ClearChildren(model);
    const std::string name = cardConfig ? cardConfig->Model() : std::string();
    UIHostBase* host = cardrun::ScreenHost();
    if (EndsWith(name, "_iconpkg")) {
        if (host) host->SetUITexture(model, name);
        return;
    }
    // Removes the flat picture a previous card may have left, which would otherwise show along
    // with the loaded model.
    if (auto* tex = model->GetComponent<ui::UITexture>()) tex->SetMainTexture(nullptr);
    if (!EndsWith(name, "_modelpkg")) return;
    eng::Ref<GameObject> where = model;
    std::weak_ptr<CardBase> self = weak_from_this();
    ResourceManager::Instance().CreateResource(name, [where, self, name](int32_t, const std::any&) {
        auto card = self.lock();
        // The slot may hold another card by now, or the card be a sheep.
        if (!card || card->ModelTrans.get() != where.get()) return;
        PlaceLoaded(name, where.get());
    });
}

// Order matters here: AddAtt is cleared before hero buffs write to it, MonsterTrans is set before
// the UI and BuffInit look up its children, and BuffInit creates the buffManager that passive
// skills and hero buffs add to.
void CardBase::MonsterInit() {
    bBoss = cardrun::BBoss(ID);
    AddAtt.fill(0);
    MonsterType = cardConfig ? cardConfig->Subtype() : EMonsterType_normal;
    // Growth counts from the second level: at run level 1 this is 0, so the configured values
    // apply unchanged.
    Level = runmath::Sub(cardrun::Level(), 1);
    bdie = false;

    Gold = CardMonsterGold(Level, MonsterType == EMonsterType_gebulin, bBoss);

    CHero* hero = cardrun::Hero();
    BuffManager* hb = hero ? hero->buffManager.get() : nullptr;
    if (hb) {
        if (auto b = hb->GetABuffbyType(BuffType_newcard_monster_decDefence)) {
            // Goes into AddAtt rather than the base, so the label colours can show the difference
            // from the base defence. The sum into Defense follows below, so this has to come
            // first.
            runmath::AddTo(AddAtt[2], b->GetBuffValue());
            b->BuffTriggerSkillEff();
        }
    }

    int32_t base[3] = {0, 0, 0};
    const BossMultiplier mul = CardBossMultiplier(cardrun::BossNum());
    for (size_t k = 0; k < 3; ++k) {
        int32_t att = cardConfig && k < cardConfig->Att_value().size() ? cardConfig->Att_value()[k] : 0;
        int32_t add = cardConfig && k < cardConfig->Add_value().size() ? cardConfig->Add_value()[k] : 0;
        // Add_value is in tenths per level: Level 7 with 15 gives 10.5. The product is taken in 64
        // bits, so large values can't overflow before the conversion.
        float grow = static_cast<float>(static_cast<int64_t>(Level) * add) * 0.1f;
        base[k] = runmath::Add(att, runmath::Trunc(grow));
        // For bosses, hit points and attack are recomputed and defence keeps the ordinary value.
        // The fraction of grow is kept until after the multiplication: 20 plus 10.5 at 2.5 gives
        // 76.25, stored as 76, where the already truncated 30 would give 75.
        if (bBoss && k < 2) {
            float m = k == 0 ? mul.hp : mul.attack;
            base[k] = runmath::Trunc(m * (grow + static_cast<float>(att)));
        }
    }
    // The base values leave AddAtt out. UpdateAtt adds it again on every call, so mixing it in
    // here would count it twice.
    baseMaxHP = base[0];
    baseAttack = base[1];
    baseDefence = base[2];
    HP = MaxHp = runmath::Add(baseMaxHP, AddAtt[0]);
    Attack = runmath::Add(baseAttack, AddAtt[1]);
    Defense = runmath::Add(baseDefence, AddAtt[2]);

    Show(SlotChild("info/m"), true);
    Show(SlotChild("info/item"), false);
    MonsterTrans = SlotChild("info/m");
    GameObject* m = MonsterTrans.get();
    SetLabel(Child(m, "hp/Label"), std::to_string(HP));
    UpdateAttackAndDefeceUI();
    GameObject* bar = Child(m, "hp");
    HpBar = bar ? bar->GetComponent<ui::UISlider>() : nullptr;
    if (HpBar) HpBar->SetValue(1);
    Show(Child(m, "boss"), bBoss);
    Show(Child(m, "bg"), !bBoss);
    Show(Child(m, "state"), false);
    BMonsterAttack = false;

    BuffInit();

    SkillList.clear();
    ClearChildren(Child(m, "bs/skill"));
    Show(Child(m, "bs/skillitem"), false);
    if (cardConfig) {
        for (int32_t sid : cardConfig->Skill_list()) {
            // An id of zero or less adds no skill. A positive id without config is still listed,
            // with the defaults above, but gets no passive effect because AddOrUpSkillEff needs
            // Config.
            if (sid <= 0) continue;
            SkillData s;
            s.ID = sid;
            s.Level = 1;
            s.MaxLevel = 5;
            if (auto sc = DataManager::Instance().GetSkillConfig(sid)) {
                // Skills start on full cooldown, so a monster's skill with a positive Maxcd isn't
                // ready on the turn it appears.
                s.CD = s.MaxCD = sc->Maxcd();
                s.icon = sc->Icon();
                s.MaxLevel = sc->Maxlevel();
                s.CastType = static_cast<ECastType>(sc->Cast_type());
                s.Config = sc;
            }
            SkillList.push_back(s);
            AddOrUpSkillEff(SkillList.back());
        }
    }
    UpdateSkillUI();
    UpdateBuffIcon();
    bFirstAttacked = true;

    if (hb) {
        // Each matching hero buff gives the hero a further one: Value3 is the id and the amount is
        // Value1 plus SkillLevel times Value2. With Value1 2, Value2 3 and SkillLevel 2 that is 8.
        for (const auto& b : hb->GetBuffbyType(BuffType_newcard_monster_addherobuff)) {
            b->BuffTriggerSkillEff();
            const auto& c = *b->buffConfig;
            if (auto added =
                    hb->AddBuff(c.Value3(), runmath::Add(c.Value1(), runmath::Mul(b->SkillLevel, c.Value2())),
                                nullptr, 0))
                added->bNew = false;
        }
        // Same formula, but the result goes to this monster's own manager, which is why it must
        // come after BuffInit.
        for (const auto& b : hb->GetBuffbyType(BuffType_newcard_monster_addmonsterbuff)) {
            const auto& c = *b->buffConfig;
            if (auto added = buffManager->AddBuff(
                    c.Value3(), runmath::Add(c.Value1(), runmath::Mul(b->SkillLevel, c.Value2())), nullptr,
                    0))
                added->bNew = false;
        }
    }

    GameObject* bosseff = Child(m, "bs/bosseff");
    // Ordinary monsters end here; what follows applies to bosses.
    if (!bBoss) {
        Show(bosseff, false);
        return;
    }
    if (hb) {
        if (auto b = hb->GetABuffbyType(BuffType_newcard_boss_addbuff)) {
            const auto& c = *b->buffConfig;
            // The config columns are read differently from the two loops above: Value2 and Value3
            // are both buff ids, and Value1 is the amount they share.
            hb->AddBuff(c.Value2(), c.Value1(), nullptr, 0);
            hb->AddBuff(c.Value3(), c.Value1(), nullptr, 0);
            b->BuffTriggerSkillEff();
        }
    }
    Show(bosseff, true);
    if (bosseff)
        if (auto* anim = bosseff->GetComponent<ui::UISpriteAnimation>()) anim->ResetToBeginning();
    if (cardrun::BossNum() > 15 && BattleFuncion::GetRandomPCT() < 50)
        buffManager->AddBuff(147, 1, nullptr, 0);
}

// Starts the monster's buffs afresh. Assigning a new manager destroys the old one with what it
// held, and the old icons are cleared to match.
void CardBase::BuffInit() {
    buffManager = std::make_unique<BuffManager>(this);
    GameObject* m = MonsterTrans.get();
    ClearChildren(Child(m, "bs/buff"));
    // The template comes from the hero's panel, not from this slot. It stays hidden and
    // UpdateBuffIcon clones it.
    BuffItem = Child(cardrun::UIRoot(), "info/hero/info/buffitem");
    Show(BuffItem.get(), false);
    BuffParent = Child(m, "bs/buff");
    if (cardConfig) {
        const auto& ids = cardConfig->Buff_list();
        const auto& layers = cardConfig->Buff_layer();
        for (size_t i = 0; i < ids.size(); ++i) {
            int32_t id = ids[i];
            if (id <= 0) continue;
            // Bosses don't take buff 304 from their config list.
            if (id == 304 && bBoss) continue;
            // Buff_layer may be shorter than Buff_list; entries without a partner get one layer.
            buffManager->AddBuff(id, i < layers.size() ? layers[i] : 1, this, 0);
        }
    }
    UpdateBuffIcon();
}

// --- attributes ----------------------------------------------------------------------

void CardBase::ChangeAtt(int32_t type, int32_t v) {
    // An index outside AddAtt is ignored. v is a change to add, not a new value, so a bonus is
    // taken back by passing its negative.
    if (type < 0 || type >= static_cast<int32_t>(AddAtt.size())) return;
    runmath::AddTo(AddAtt[static_cast<size_t>(type)], v);
    UpdateAtt();
}

// Rebuilds from base plus AddAtt, so repeated calls don't add up. Code that writes AddAtt directly
// must call this afterwards for the change to take hold. HP itself is left as it is.
void CardBase::UpdateAtt() {
    MaxHp = runmath::Add(baseMaxHP, AddAtt[0]);
    // Attack has a floor of 1 while AddAtt keeps the true sum: base 5 with -9 shows 1, and a later
    // +5 still gives 1, because the sum is then 5 - 4. Defence has no floor.
    Attack = std::max(1, runmath::Add(baseAttack, AddAtt[1]));
    Defense = runmath::Add(baseDefence, AddAtt[2]);
    UpdateAttackAndDefeceUI();
}

void CardBase::UpdateAttackAndDefeceUI() {
    GameObject* m = MonsterTrans.get();
    if (!m) return;
    // Green means above the base value, red below, white equal. The label's own alpha is kept so a
    // fade isn't undone.
    auto paint = [](GameObject* go, int32_t v, int32_t base) {
        if (!go) return;
        auto* l = go->GetComponent<ui::UILabel>();
        if (!l) return;
        l->SetText(std::to_string(v));
        if (v > base)
            l->color = eng::Color{0, 1, 0, l->color.a};
        else if (v < base)
            l->color = eng::Color{1, 0, 0, l->color.a};
        else
            l->color = eng::Color{1, 1, 1, l->color.a};
    };
    paint(Child(m, "atk/Label"), Attack, baseAttack);
    paint(Child(m, "def/Label"), Defense, baseDefence);
}

// --- skills --------------------------------------------------------------------------

void CardBase::AddOrUpSkillEff(SkillData& sdata) {
    if (sdata.CastType != ECast_Passive || !sdata.Config || !buffManager) return;
    const auto& c = *sdata.Config;
    for (size_t i = 0; i < c.Skill_type().size(); ++i) {
        if (c.Skill_type()[i] != ECardSkillType_addbuff) continue;
        // Skill_value2 holds the buff id. The amount grows with skill level: value1 2 and leveladd
        // 1 at level 3 give 5. The three value lists run parallel to Skill_type and must be at
        // least as long.
        buffManager->AddBuff(c.Skill_value2()[i], c.Skill_value1()[i] + c.Skill_leveladd()[i] * sdata.Level,
                             this, sdata.ID);
    }
}

// The skill named by pointer or by a positive id goes back to its full cooldown, and the others
// tick down by one, stopping at zero. With cooldowns 3, 1, 0 and the second skill used (MaxCD 2),
// the result is 2, 2, 0. A null skill with id 0 just ticks the whole list.
void CardBase::UpdateSkillCD(CardSkillBase* skill, int32_t skillid) {
    for (auto& s : SkillList) {
        if ((skill && skill->ID == s.ID) || (skillid > 0 && s.ID == skillid))
            s.CD = s.MaxCD;
        else if (s.CD > 0)
            s.CD -= 1;
    }
    UpdateSkillUI();
}

namespace {
// full is for a freshly made icon and also paints frame and picture; otherwise just the cooldown
// parts change. Without config the frame falls back to quality 1.
void PaintSkillIcon(GameObject* icon, const SkillData& s, bool full) {
    if (!icon) return;
    if (full) {
        SetSprite(icon, "q" + std::to_string(s.Config ? s.Config->Quality() : 1));
        SetSprite(Child(icon, "icon"), s.icon);
    }
    GameObject* mask = Child(icon, "mask");
    GameObject* cd = Child(icon, "cd");
    // Passive skills have no cooldown to show, so mask and counter stay hidden.
    if (s.CastType == ECast_Passive) {
        Show(mask, false);
        Show(cd, false);
        return;
    }
    bool cooling = s.CD > 0;
    Show(mask, cooling);
    Show(cd, cooling);
    if (cooling) SetLabel(cd, std::to_string(s.CD));
}
}  // namespace

void CardBase::UpdateSkillUI() {
    if (SkillList.empty()) return;
    GameObject* m = MonsterTrans.get();
    GameObject* grid = Child(m, "bs/skill");
    GameObject* item = Child(m, "bs/skillitem");
    if (!grid) return;
    // Fewer icons than skills means the grid hasn't been filled yet, so one is made for each
    // skill. They follow SkillList order, which lets the loop further down find an icon by its
    // index.
    if (grid->transform()->childCount() < static_cast<int>(SkillList.size())) {
        if (!item) return;
        for (const auto& s : SkillList) {
            GameObject* icon = GameObject::Instantiate(*item, grid);
            icon->SetActive(true);
            icon->transform()->localScale = eng::Vector3{1, 1, 1};
            // The id as name is what BuffTriggerSkillEff looks up to animate the icon.
            icon->SetName(std::to_string(s.ID));
            PaintSkillIcon(icon, s, true);
        }
        Reposition(grid);
        return;
    }
    for (size_t i = 0; i < SkillList.size(); ++i) {
        if (SkillList[i].CastType != ECast_Active) continue;
        eng::Transform* t = grid->transform()->GetChild(static_cast<int>(i));
        if (t) PaintSkillIcon(t->gameObject(), SkillList[i], false);
    }
}

// Moves the skill's icon from height 0 to 20 in a quarter of a second. x is read from the icon
// itself, so it keeps its column in the grid.
void CardBase::BuffTriggerSkillEff(int32_t id) {
    GameObject* icon = Child(MonsterTrans.get(), "bs/skill/" + std::to_string(id));
    if (!icon) return;
    auto* tp = icon->GetOrAddComponent<ui::TweenPosition>();
    float x = icon->transform()->localPosition.x;
    tp->from = eng::Vector3{x, 0, 0};
    tp->to = eng::Vector3{x, 20, tp->to.z};
    tp->duration = 0.25f;
    tp->ResetToBeginning();
    tp->PlayForward();
}

int32_t CardBase::GetLastTargetNum(CardBase*) {
    return 0;
}

// --- buff icons ------------------------------------------------------------------------

void CardBase::UpdateBuffIcon() {
    GameObject* parent = BuffParent.get();
    if (!parent || !buffManager) return;
    eng::Transform* pt = parent->transform();
    if (buffManager->buffList.empty()) {
        GlobalFunction::ClearChild(pt);
        return;
    }
    // Counts down so that a removal can't shift the children still to be visited.
    for (int i = pt->childCount() - 1; i >= 0; --i) {
        GameObject* icon = pt->GetChild(i)->gameObject();
        if (icon->name() == "x") continue;
        bool present = false;
        for (const auto& b : buffManager->buffList)
            if (std::to_string(b->BuffID) == icon->name()) present = true;
        if (!present) {
            icon->SetActive(false);
            // Takes the id away from a dying icon. If it lingers after Destroy, neither this loop
            // nor the lookup by name below will mistake it for a live one when the same buff
            // returns.
            icon->SetName("x");
            GameObject::Destroy(icon);
        }
    }
    for (const auto& b : buffManager->buffList) {
        if (!b->buffConfig || b->buffConfig->Bshow() <= 0) continue;
        const std::string name = std::to_string(b->BuffID);
        // The number appears just for buffs with a positive Priority and at least two layers: 3
        // shows "3", 1 shows nothing. The empty text also wipes an older number when layers drop.
        std::string layer = (b->buffConfig->Priority() <= 0 || b->Layer < 2) ? "" : std::to_string(b->Layer);
        if (GameObject* icon = Child(parent, name)) {
            SetLabel(Child(parent, name + "/layer"), layer);
            (void)icon;
            continue;
        }
        GameObject* tmpl = BuffItem.get();
        if (!tmpl) continue;
        GameObject* icon = GameObject::Instantiate(*tmpl, parent);
        icon->transform()->localScale = eng::Vector3{1, 1, 1};
        icon->SetActive(true);
        icon->SetName(name);
        SetSprite(Child(icon, "m"), b->buffConfig->Icon());
        SetLabel(Child(icon, "layer"), layer);
        // Icons on the hero open the hero panel when clicked; those on monsters get no handler.
        if (BHero)
            ui::UIEventListener::Get(icon)->onClick =
                ui::UIEventListener::VoidDelegate::Bind(this, &CardBase::buffClick);
    }
    Reposition(parent);
}

void CardBase::buffClick(GameObject*) {
    if (cardrun::StateNormal()) cardrun::OpenHeroState();
}

// Replays the tween already on the icon's "m" child. Hidden buffs have no icon, so nothing happens
// for them.
void CardBase::TriggerBuffEff(int32_t id) {
    GameObject* icon = Child(BuffParent.get(), std::to_string(id));
    GameObject* m = Child(icon, "m");
    if (!m) return;
    if (auto* tp = m->GetComponent<ui::TweenPosition>()) {
        tp->ResetToBeginning();
        tp->PlayForward();
    }
}

// --- damage and healing ------------------------------------------------------------------

void CardBase::MonsterAttacked() {
    BMonsterAttack = true;
    Show(Child(MonsterTrans.get(), "state"), true);
}

float CardBase::GetHPBarValue() const {
    // Guards the division, since a card without stats has MaxHp 0. HP 30 of 40 gives 0.75.
    if (MaxHp <= 0) return 0;
    return static_cast<float>(HP) / static_cast<float>(MaxHp);
}

// More than a question: each call that finds a shield uses up one of its layers, so ask once per
// hit.
bool CardBase::bCanDecHP(const DamageResult& damage) {
    if (!buffManager) return true;
    auto shield = buffManager->GetABuffbyType(BuffType_dun_mianyidechp);
    if (!shield) return true;
    shield->LayerDec(1);
    shield->BuffTriggerSkillEff();
    ShowTextEff(Language::GetLanguage(Language::mianyi), HeadTextColorType::Mianyi);
    if (damage.Attacker && damage.Attacker != this) {
        if (auto b = buffManager->GetABuffbyType(BuffType_podunshanghai)) {
            // Sends a percentage of the blocked hit back, rounded to the nearest whole number: 30
            // percent of 22 is 6.6, so 7 comes back.
            float pct = static_cast<float>(b->GetBuffValue()) * 0.01f * static_cast<float>(damage.Value);
            int32_t back = runmath::Trunc(pct + 0.5f);
            // The returned hit carries no attacker, so a shield on the other side can absorb it
            // but can't send it back again, and the two cards can't recurse.
            damage.Attacker->DecHP(DamageResult(EDamageType::Normal, back, nullptr), "",
                                   HeadTextColorType::DecHp, 0);
            b->BuffTriggerSkillEff();
        }
    }
    return false;
}

// The order is fixed: shield, then the BuffType_zuzou increase, then attacker effects on the
// increased value, then the loss of HP, then death and overkill gold.
void CardBase::DecHP(DamageResult damage, const std::string& eff, HeadTextColorType colortype,
                     int32_t dtype) {
    int32_t v = damage.Value;
    // Damage below 1 is dropped before it can wake the monster, use up a shield or show text.
    if (v < 1) return;
    // Keeps the card whole if a handler below drops the run's last reference.
    auto keep = weak_from_this().lock();
    HideChatShow();
    // Comes before the shield check, so a fully blocked hit still wakes the monster.
    MonsterAttacked();
    // Just dtype 0 passes through the shield and the BuffType_zuzou increase; other values go
    // straight to the HP loss.
    if (dtype == 0) {
        if (!bCanDecHP(damage)) return;
        if (buffManager && buffManager->BHaveBuffType(BuffType_zuzou) &&
            colortype != HeadTextColorType::DeBuff) {
            // Adds 30 percent, truncated, but at least 1: 12 becomes 15, and 2 becomes 3. Hits
            // coloured DeBuff are exempt.
            v = runmath::Add(v, std::max(1, runmath::Trunc(static_cast<float>(v) * 0.3f)));
            colortype = HeadTextColorType::Zhuzhou;
        }
    }
    // Reactions need a living target, a known attacker and a Normal or Skill hit.
    if (HP > 0 && damage.Attacker &&
        (damage.Type == EDamageType::Normal || damage.Type == EDamageType::Skill)) {
        if (buffManager) {
            if (auto b = buffManager->GetABuffbyType(BuffType_monster_attacked_addattackatt)) {
                runmath::AddTo(AddAtt[1], b->GetBuffValue());
                b->BuffTriggerSkillEff();
                UpdateAtt();
            }
        }
        if (damage.Attacker->buffManager) {
            if (auto ls = damage.Attacker->buffManager->GetABuffbyType(BuffType_xixue)) {
                ls->LayerDec(1);
                // The attacker heals half of the hit, not half of the HP actually lost: a hit of
                // 15 on a card with 4 HP gives 7. It costs one layer of the buff.
                damage.Attacker->IncHP(v / 2, "");
            }
        }
    }
    // HP before the hit, kept because the overkill test at the end needs it after HP has been cut
    // to zero.
    int32_t h = HP;
    HP = std::max(0, runmath::Sub(h, v));
    if (HpBar) HpBar->SetValue(GetHPBarValue());
    SetLabel(Child(MonsterTrans.get(), "hp/Label"), std::to_string(HP));
    PlayEffect(eff, SlotChild("info/effect"), eng::Vector3{0, 0, 0}, 2.0f);
    ShowTextEff("-" + std::to_string(v), colortype);
    if (GameObject* model = ModelTrans.get()) {
        if (auto* tc = model->GetComponent<ui::TweenColor>()) {
            tc->duration = 0.2f;
            tc->ResetToBeginning();
            tc->PlayForward();
        }
    }
    if (HP <= 0) {
        GotoDie();
        Show(Child(MonsterTrans.get(), "state"), false);
    }
    // The part of the hit beyond the remaining HP pays gold: 20 against 8 HP with a buff value of
    // 2 gives 24. The difference is taken in 64 bits so the test can't overflow.
    if (static_cast<int64_t>(v) - h > 0) {
        CHero* hero = cardrun::Hero();
        if (hero && hero->buffManager) {
            if (auto b = hero->buffManager->GetABuffbyType(BuffType_kill_hpOut_addgold)) {
                int32_t gold = runmath::Mul(runmath::Sub(v, h), b->GetBuffValue());
                cardrun::AddAndUpdateGold(gold);
                b->BuffTriggerSkillEff();
                ShowTextEff("+" + std::to_string(gold), HeadTextColorType::Gold);
            }
        }
    }
}

void CardBase::IncHP(int32_t value, const std::string& eff) {
    HP = runmath::Add(HP, value);
    // Healing past the maximum raises the maximum, up to twice baseMaxHP. With base 50, MaxHp 60
    // and HP 55, healing 20 gives 75 of 75, while healing 80 stops at 100 of 100. The raise isn't
    // stored in AddAtt, so the next UpdateAtt computes MaxHp without it.
    if (HP > MaxHp) {
        MaxHp = HP;
        const int32_t cap = runmath::Mul(2, baseMaxHP);
        MaxHp = std::min(MaxHp, cap);
        HP = std::min(HP, std::max(MaxHp, cap));
        HP = std::min(HP, MaxHp);
    }
    if (HpBar) HpBar->SetValue(GetHPBarValue());
    SetLabel(Child(MonsterTrans.get(), "hp/Label"), std::to_string(HP));
    // Shows the amount asked for, even where the cap let less through.
    ShowTextEff("+" + std::to_string(value), HeadTextColorType::AddHp);
    PlayEffect(eff, ModelTrans.get(), eng::Vector3{0, 0, 0}, 1.0f);
}

void CardBase::DecMP(int32_t, bool) {}
void CardBase::IncMP(int32_t) {}

void CardBase::ShowTextEff(const std::string& Text, HeadTextColorType type) {
    cardrun::ShowTextEff(Text, type, Index);
}

// --- death --------------------------------------------------------------------------------

void CardBase::GotoDie() {
    // Rewards and death effects must run once, though a dead card can be hit again and reach this
    // call a second time. MonsterInit clears the flag.
    if (bdie) return;
    bdie = true;
    auto keep = weak_from_this().lock();
    CHero* hero = cardrun::Hero();
    BuffManager* hb = hero ? hero->buffManager.get() : nullptr;
    if (hero && hb) {
        if (auto b = hb->GetABuffbyType(BuffType_kill_addHporMp)) {
            int32_t v = b->GetBuffValue();
            // One draw picks the attribute that grows: 0 is max hp, 3 is max mp.
            hero->AddEventAtt(BattleFuncion::GetRandomPCT() < 50 ? 0 : 3, v);
            b->BuffTriggerSkillEff();
        }
        if (auto b = hb->GetABuffbyType(BuffType_kill_AddHP)) {
            // A percentage of the hero's maximum, truncated: 3 percent of 250 is 7.5, so 7.
            hero->IncHP(runmath::Trunc(static_cast<float>(hero->MaxHp) *
                                       static_cast<float>(b->GetBuffValue()) * 0.01f),
                        "");
            b->BuffTriggerSkillEff();
        }
        if (auto b = hb->GetABuffbyType(BuffType_kill_Addmp)) {
            hero->IncMP(b->GetBuffValue());
            b->BuffTriggerSkillEff();
        }
        if (bBoss) {
            if (auto b = hb->GetABuffbyType(BuffType_killboss_addatt)) {
                hero->ChangeAtt(0, 10);
                hero->ChangeAtt(3, 10);
                hero->ChangeAtt(1, 1);
                hero->ChangeAtt(2, 1);
                b->BuffTriggerSkillEff();
            }
            if (auto b = hb->GetABuffbyType(BuffType_killboss_addallhpandmp)) {
                hero->IncHP(hero->MaxHp, "");
                hero->IncMP(hero->MaxMp);
                b->BuffTriggerSkillEff();
            }
        }
        // Checked now, but the buffs are read again when the delay ends, so the list and values
        // used are those the hero has by then.
        if (hb->GetABuffbyType(BuffType_kill_addbuff)) {
            std::weak_ptr<CardBase> wh = hero->weak_from_this();
            After(0.25f, [wh]() {
                auto h = wh.lock();
                if (!h || !h->buffManager) return;
                for (const auto& b : h->buffManager->GetBuffbyType(BuffType_kill_addbuff)) {
                    const auto& c = *b->buffConfig;
                    h->buffManager->AddBuff(c.Value3(), b->GetBuffValue(), h.get(), 0);
                    b->BuffTriggerSkillEff();
                }
            });
        }
    }
    if (buffManager) {
        if (auto b = buffManager->GetABuffbyType(BuffType_monster_cardDie_addAllattack)) {
            // Row entries may be null. The HP test leaves out cards already dead, including this
            // one, which DecHP has brought to zero before calling here.
            for (CardBase* c : cardrun::Row())
                if (c && c->Type == ECardType_Monster && c->HP > 0) {
                    c->AddAtt[1] += b->GetBuffValue();
                    c->UpdateAtt();
                }
        }
        if (auto b = buffManager->GetABuffbyType(BuffType_monster_cardDie_addHerobuff); b && hb) {
            // Same amount formula as in MonsterInit: Value1 plus SkillLevel times Value2, with
            // Value3 as the id.
            const auto& c = *b->buffConfig;
            hb->AddBuff(c.Value3(), runmath::Add(c.Value1(), runmath::Mul(b->SkillLevel, c.Value2())),
                        nullptr, 0);
        }
        for (const auto& b : buffManager->GetBuffbyType(BuffType_monster_cardDie_addCardbuff)) {
            const auto& c = *b->buffConfig;
            for (CardBase* card : cardrun::Row())
                if (card && card->Type == ECardType_Monster && card->HP > 0 && card->buffManager)
                    card->buffManager->AddBuff(
                        c.Value3(), runmath::Add(c.Value1(), runmath::Mul(b->SkillLevel, c.Value2())),
                        nullptr, 0);
        }
    }
    // Comes last, so listeners find the immediate rewards and death buffs already applied. The
    // quarter-second kill buffs are still to come.
    GameEventMgr::Instance().ExecuteEvent(GlobalVariable::Event_Card_die);
}

// --- motions, chat, sheep, mine ------------------------------------------------------------

void CardBase::AttackEff() {
    GameObject* info = SlotChild("info");
    if (!info) return;
    if (auto* ts = GlobalFunction::GetTweenScaleGroup(info, 1)) {
        ts->duration = 0.2f;
        ts->ResetToBeginning();
        ts->PlayForward();
    }
}

void CardBase::ShowMonsterNormallAttacked(eng::Vector3 pos) {
    PlayEffect("kz_card_click_effectpkg", SlotChild("info/effect"), pos, 2.0f);
}

void CardBase::JinkuangClick() {
    // The picture name carries the uses left: the first click takes 4 to 3 and shows
    // "jk_3_iconpkg", so a texture is needed for each remaining count.
    HP = runmath::Sub(HP, 1);
    if (UIHostBase* host = cardrun::ScreenHost())
        if (GameObject* model = ModelTrans.get())
            host->SetUITexture(model, "jk_" + std::to_string(HP) + "_iconpkg");
}

void CardBase::ShowChatLine(const std::string& line, bool withTimer) {
    bshowChat = true;
    GameObject* chat = SlotChild("info/chat");
    Show(chat, true);
    GameObject* label = Child(chat, "Label");
    SetLabel(label, line);
    if (label)
        if (auto* tw = label->GetComponent<ui::TypewriterEffect>()) tw->SetFullText(line);
    if (chat) {
        auto* ta = chat->GetOrAddComponent<ui::TweenAlpha>();
        ta->from = 0;
        ta->to = 1;
        ta->ResetToBeginning();
        ta->PlayForward();
    }
    // Without the timer the bubble stays until HideChatShow is called, as DecHP does on a hit. If
    // it was hidden early, the timer's own call finds bshowChat false and does nothing.
    if (withTimer) {
        std::weak_ptr<CardBase> self = weak_from_this();
        After(4.0f, [self]() {
            if (auto c = self.lock()) c->HideChatShow();
        });
    }
}

void CardBase::InitChatShow() {
    if (Type == ECardType_Npc) {
        NpcChat();
        return;
    }
    if (Type != ECardType_Monster) return;
    std::string line;
    // Ordinary lines start once BossNum reaches 1.
    if (cardrun::BossNum() >= 1 && cardConfig) {
        std::vector<std::string> lines;
        // Blank entries are filtered out first, so the draw below can't land on one.
        for (const auto& s : cardConfig->Say())
            if (!s.empty()) lines.push_back(s);
        if (!lines.empty() && BattleFuncion::GetRandomPCT() <= 49)
            line = lines[static_cast<size_t>(
                BattleFuncion::GetRandom(0, static_cast<int32_t>(lines.size()) - 1))];
    }
    // Runs after the ordinary pick and replaces it, so a late boss may speak a boss line instead
    // of its own.
    if (bBoss && cardrun::BossNum() > 15 && BattleFuncion::GetRandomPCT() <= 29)
        line = Language::bosssya[static_cast<size_t>(
            BattleFuncion::GetRandom(0, static_cast<int32_t>(Language::bosssya.size()) - 1))];
    if (line.empty()) return;
    ShowChatLine(Language::GetLanguage(line), true);
}

// Shows the line at Value and moves on by one. With three lines it returns true three times, then
// false, which tells the caller the talk is over. InitChatShow uses up the first line.
bool CardBase::NpcChat() {
    if (Value < 0 || Value >= static_cast<int32_t>(Language::teachLan.size())) return false;
    ShowChatLine(Language::GetLanguage(Language::teachLan[static_cast<size_t>(Value)]), false);
    Value += 1;
    return true;
}

void CardBase::HideChatShow() {
    // DecHP calls this on each hit; the flag keeps the fade-out from replaying when no bubble is
    // up.
    if (!bshowChat) return;
    bshowChat = false;
    if (GameObject* chat = SlotChild("info/chat")) {
        // Reuses the tween ShowChatLine ran, with its ends swapped. The bubble stays active at
        // alpha 0.
        auto* ta = chat->GetOrAddComponent<ui::TweenAlpha>();
        ta->from = 1;
        ta->to = 0;
        ta->ResetToBeginning();
        ta->PlayForward();
    }
}

// Turns the card into a sheep with Attack 1. BianyangEnd must follow before another start, because
// bianyangtemp holds a single saved value.
void CardBase::BianyangStart() {
    PlayEffect("kz_bianyang_effectpkg", ModelTrans.get(), eng::Vector3{0, 0, 0}, 2.0f);
    std::weak_ptr<CardBase> self = weak_from_this();
    // The short delay lets the effect begin before the picture changes beneath it.
    After(0.1f, [self]() {
        auto c = self.lock();
        if (!c) return;
        GameObject* model = c->ModelTrans.get();
        if (!model) return;
        ClearChildren(model);
        if (UIHostBase* host = cardrun::ScreenHost()) host->SetUITexture(model, "yang_iconpkg");
    });
    // Saved before UpdateAtt changes Attack. From 12, AddAtt[1] drops by 11 and BianyangEnd adds
    // 11 back. Since this is a difference and not a stored total, a +3 gained meanwhile survives:
    // 4 as a sheep, 15 afterwards.
    bianyangtemp = Attack;
    AddAtt[1] += 1 - Attack;
    UpdateAtt();
}

void CardBase::BianyangEnd() {
    PlayEffect("kz_bianyang_effectpkg", ModelTrans.get(), eng::Vector3{0, 0, 0}, 2.0f);
    AddAtt[1] += bianyangtemp - 1;
    UpdateAtt();
    std::weak_ptr<CardBase> self = weak_from_this();
    After(0.1f, [self]() {
        // SetModel clears the sheep picture and shows the card's configured look again.
        if (auto c = self.lock()) c->SetModel();
    });
}
