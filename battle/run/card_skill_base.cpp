/*
 * Runs a card skill from its first effect and sound to the report that it has finished. PlayInit
 * sets the target and clock, Update advances the cast by frame time, and End tells the hero's
 * skill slots. In the generic cast, TriggerEff walks the config's effect list and ApplyEntry sends
 * each entry to the handler for its kind. Three special casts replace that timeline with their own
 * timed strikes and read only the first entry's values. Target is shared state: handlers and
 * special casts may move it, and End acts on whichever card it names last.
 */
#include "battle/run/card_skill_base.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "battle/run/hero_skill_slots.h"
#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/battle_effects.h"
#include "core/battle_funcion.h"
#include "engine/log.h"

namespace {

constexpr int kBuffPoison = 2;
constexpr int kBuffCurse = 3;
const char* const kHealEffect = "kz_huixuelv_yici_effectpkg";

// Percentage cut toward zero: Pct(57, 10) is 5.7 and gives 5.
int Pct(int x, int p) {
    return static_cast<int>(static_cast<float>(x) * static_cast<float>(p) * 0.01f);
}
// Percentage rounded to nearest for non-negative products: PctRound(57, 10) is 5.7 + 0.5 = 6.2 and
// gives 6.
int PctRound(int x, int p) {
    return static_cast<int>(static_cast<float>(x) * static_cast<float>(p) * 0.01f + 0.5f);
}

}  // namespace

CardSkillBase::CardSkillBase(SkillCard* player, int id, int lv)
    : ID(id), Level(lv), Player(player), effstr("kz_card_click_effectpkg") {
    // The default effect name set above stays when there is no config or its effect name is empty,
    // so effstr is usable either way.
    config = DataManager::Instance().GetSkillConfig(id);
    if (config && !config->Skill_effect().empty()) effstr = config->Skill_effect();
}

// Target and clock are set before the virtual OnPlay, which reads them. ended_ is not reset, so an
// instance serves one cast.
void CardSkillBase::PlayInit(SkillCard* target) {
    Target = target;
    playtime = 0;
    tIndex = 0;
    OnPlay();
}

void CardSkillBase::OnPlay() {
    if (!Target) {
        eng::Log::Error("play skill Target == null");
        return;
    }
    PlayEffOn(Target, {0, 0, 0});
    if (config) AudioTools::PlaySound(config->Skill_sound(), 1.0f, false);
}

void CardSkillBase::PlayEffOn(SkillCard* t, eng::Vector3 offset) {
    if (t && t->ModelTrans()) BattleFuncionEffects::ShowEffect(effstr, t->ModelTrans(), offset, 1.0f);
}

// With endTime 0.8 the effects fire on the first step past 0.4, and the cast ends on the step that
// reaches 0.8. tIndex moves from 0 to 1 before TriggerEff, which keeps the effect list from being
// applied again on later frames.
void CardSkillBase::Update(float dt) {
    playtime += dt;
    if (playtime >= endTime) {
        End();
        return;
    }
    if (playtime > endTime * 0.5f && tIndex == 0) {
        tIndex = 1;
        TriggerEff();
    }
}

// The flag is set before anything else, so a repeated or nested call returns at once and the slots
// hear of the end once. The slots are told last: no member is used after that call, and the Update
// methods likewise do nothing more once End returns.
void CardSkillBase::End() {
    if (ended_) return;
    ended_ = true;
    if (Target && !Target->IsHero()) Target->MonsterAttacked();
    HeroSkillSlots* slots = CurrentSkillRun().HeroSlots();
    if (slots) slots->PlaySkillEnd(this);
}

// Turns a config target type into cards: 1 is the caster, 2 the target, 3 the row's monsters for a
// hero but only the target for a monster. Other types give an empty list. Nulls are left out, so
// handlers can use the entries directly; monsters with no HP left are not filtered.
std::vector<SkillCard*> CardSkillBase::GetTargetList(int type) {
    std::vector<SkillCard*> list;
    switch (type) {
        case 1:
            if (Player) list.push_back(Player);
            break;
        case 2:
            if (Target) list.push_back(Target);
            break;
        case 3:
            if (Player && Player->IsHero()) {
                for (SkillCard* c : CurrentSkillRun().RowCards())
                    if (c && c->IsMonster()) list.push_back(c);
            } else if (Target) {
                list.push_back(Target);
            }
            break;
        default:
            break;
    }
    return list;
}

// Returns the living monster with the least HP, or null if none lives. The strict comparison keeps
// the earlier card on a tie: with HP 12, 5, 5 the second card is chosen.
SkillCard* CardSkillBase::GetMiniHP() {
    SkillCard* best = nullptr;
    for (SkillCard* c : CurrentSkillRun().RowCards())
        if (c && c->IsMonster() && c->HP() > 0 && (!best || c->HP() < best->HP())) best = c;
    return best;
}

// The run works out the amount from both cards, the percentage and the config's damage type;
// without a config the type is 0.
int CardSkillBase::Damage(SkillCard* t, int pct) {
    return CurrentSkillRun().GetAttackDamage(Player, t, pct, config ? config->Damagetype() : 0);
}

// Packs a blow into a SkillHit, leaving its effect and colour at their defaults. A null target is
// ignored; a null attacker is passed on as such.
void CardSkillBase::Hit(SkillCard* t, int value, SkillHit::Kind kind, SkillCard* by, int dtype) {
    if (!t) return;
    SkillHit h;
    h.kind = kind;
    h.value = value;
    h.attacker = by;
    h.dtype = dtype;
    t->DecHP(h);
}

// Entries run in list order, so a later one sees the HP, buffs and Target left by an earlier one.
// The count comes from Skill_type alone; the target, value and level lists are read at the same
// index and must be at least as long.
void CardSkillBase::TriggerEff() {
    if (!config) return;
    const int n = static_cast<int>(config->Skill_type().size());
    for (int i = 0; i < n; ++i) ApplyEntry(i);
}

// One entry of a skill's effect list, with the names its kinds use: the
// caster P, the target T, the entry's values x1..x3 and v (x1 grown by the
// level).
struct CardSkillBase::EntryRun {
    CardSkillBase& self;
    const SkillConfig& c;
    int i, kind, x1, x2, x3, v;
    SkillCard* P;
    SkillCard* T;
    // A reference to the cast's own Target, so a handler can redirect the cast. T is a copy taken
    // when the entry starts and does not follow such a change.
    SkillCard*& Target;
    const int ID;

    std::vector<SkillCard*> L() const { return self.GetTargetList(c.Skill_target_list()[i]); }
    int Damage(SkillCard* t, int pct) { return self.Damage(t, pct); }
    void Hit(SkillCard* t, int value, SkillHit::Kind k, SkillCard* by, int dtype = 0) {
        self.Hit(t, value, k, by, dtype);
    }
    SkillCard* GetMiniHP() { return self.GetMiniHP(); }

    void DoNothing() {}
    void DoDamage();
    void DoAddHPMP();
    void DoAddbuff();
    void DoDamageFirst();
    void DoAddbuffFirst();
    void DoDubao();
    void DoAddmonsterskillcd();
    void DoUsemaxhpAttack();
    void DoClearbuffZhengmian();
    void DoXiquMhpAddself();
    void DoAttackMnotdieAttackself();
    void DoGanran();
    void DoJinghua();
    void DoPojia();
    void DoDunji();
    void DoXianji();
    void DoAddHPMPpoint();
    void DoZhuanhuan();
    void DoAttackXixue();
    void DoAttackMpHp();
    void DoHpminAddhp();
    void DoChangeAttackDefence();
    void DoDefenceDec50();
    void DoBuffattNew();
    void DoAddhpAll();
};

void CardSkillBase::EntryRun::DoDamage() {
    // A negative x3 skips the entry and 0 means one round. Rounds are the outer loop, so two
    // targets with x3 = 2 are hit in the order A, B, A, B, and damage is worked out anew for each
    // blow.
    if (x3 < 0) return;
    const int times = x3 == 0 ? 1 : x3;
    const auto list = L();
    for (int k = 0; k < times; ++k)
        for (SkillCard* t : list) {
            Hit(t, Damage(t, v), SkillHit::Skill, P);
            // Only this kind takes skills from a killed target, and only a caster with skill slots
            // can learn them.
            if (kind == ECardSkillType_tushi_killgetskill && t->HP() <= 0 && P->Slots()) {
                // Copy first: learning may run code that touches the dead card.
                std::vector<int> ids;
                for (const SkillData& s : t->Skills())
                    if (s.ID > 0) ids.push_back(s.ID);
                for (int id : ids) P->Slots()->AddAndUpdateSkill(id, true);
            }
        }
}

void CardSkillBase::EntryRun::DoAddHPMP() {
    // x2 picks the pool: 1 restores HP, any other value MP, as a percentage of that pool's
    // maximum.
    if (x2 == 1)
        P->IncHP(Pct(P->MaxHp(), v), "");
    else
        P->IncMP(Pct(P->MaxMp(), v));
}

void CardSkillBase::EntryRun::DoAddbuff() {
    // Here x2 is the buff id and v, grown by level, is the number of layers.
    for (SkillCard* t : L()) t->AddBuff(x2, v, P, 0);
}

void CardSkillBase::EntryRun::DoDamageFirst() {
    const auto list = L();
    // Unlike DoDamage, x3 = 0 gives no blow here. The first-attacked flag is tested before each
    // blow, so a change between rounds counts.
    for (int k = 0; k < x3; ++k)
        for (SkillCard* t : list)
            if (t->bFirstAttacked()) Hit(t, Damage(t, v), SkillHit::Skill, P);
}

void CardSkillBase::EntryRun::DoAddbuffFirst() {
    for (SkillCard* t : L())
        if (t->bFirstAttacked()) t->AddBuff(x2, v, P, 0);
}

// Trades a target's poison for damage: v is a flat amount per layer, so v = 3 with 4 layers deals
// 12. The layers are read before the buff is removed, as they would count as 0 afterwards.
void CardSkillBase::EntryRun::DoDubao() {
    for (SkillCard* t : L()) {
        const int poison = t->BuffIdOfType(kBuffPoison);
        if (poison <= 0) continue;
        Hit(t, v * t->BuffLayers(poison), SkillHit::Skill, P);
        t->RemoveBuff(poison);
    }
}

void CardSkillBase::EntryRun::DoAddmonsterskillcd() {
    // Skills() returns the live list, so the longer cooldown stays on the card. x1 is used rather
    // than v, so the skill's level does not lengthen it.
    for (SkillCard* t : L())
        for (SkillData& s : t->Skills())
            if (s.CastType == ECast_Active) s.CD += x1;
}

void CardSkillBase::EntryRun::DoUsemaxhpAttack() {
    // The cost is fixed before the caster is hurt. With MaxHp 205 and v = 10 the caster loses 20
    // and each target is hit for 40.
    const int a = Pct(P->MaxHp(), v);
    Hit(P, a, SkillHit::Normal, nullptr, 1);
    for (SkillCard* t : L()) Hit(t, 2 * a, SkillHit::Normal, P);
}

void CardSkillBase::EntryRun::DoClearbuffZhengmian() {
    // Only buffs that are displayed and were added by someone other than the caster are removed.
    for (SkillCard* t : L()) t->ClearShownBuffsNotFrom(P);
}

void CardSkillBase::EntryRun::DoXiquMhpAddself() {
    if (!T) return;
    // The larger of two amounts is used: MaxHp 405 at 10 percent gives 40, which beats twice an
    // Attack of 15. The caster is healed by this amount, whatever HP the target really lost.
    const int d = std::max(Pct(T->MaxHp(), v), 2 * P->Attack());
    Hit(T, d, SkillHit::Normal, nullptr, 1);
    P->IncHP(d, "");
}

// v is the number of blows here, not a percentage; each is worth 100 percent damage, worked out
// once. If the target still has HP, the caster takes v blows of its own attack measured against
// itself.
void CardSkillBase::EntryRun::DoAttackMnotdieAttackself() {
    if (!T) return;
    const int d = Damage(T, 100);
    for (int k = 0; k < v; ++k) Hit(T, d, SkillHit::Normal, P);
    if (T->HP() >= 1) {
        const int e = CurrentSkillRun().GetAttackDamage(P, P, 100, c.Damagetype());
        for (int k = 0; k < v; ++k) Hit(P, e, SkillHit::Normal, nullptr);
    }
}

void CardSkillBase::EntryRun::DoGanran() {
    if (!T) return;
    for (int type : {kBuffPoison, kBuffCurse}) {
        const int id = T->BuffIdOfType(type);
        // Adds as many layers again as the target already carries, with the caster as adder: 3
        // layers of poison lead to a request for 3 more.
        if (id > 0) T->AddBuff(id, T->BuffLayers(id), P, 0);
    }
}

void CardSkillBase::EntryRun::DoJinghua() {
    P->Jinghua();
}

void CardSkillBase::EntryRun::DoPojia() {
    if (!T) return;
    // Slot 2 holds the defence bonus. SetAddAtt only stores the number, so UpdateAtt must follow
    // for it to count.
    T->SetAddAtt(2, T->GetAddAtt(2) - x1);
    T->UpdateAtt();
}

void CardSkillBase::EntryRun::DoDunji() {
    if (!T) return;
    // The floor of 1 keeps a caster with little or no defence from dealing an empty blow.
    Hit(T, std::max(1, Pct(P->Defense(), v)), SkillHit::Skill, P);
}

void CardSkillBase::EntryRun::DoXianji() {
    // v serves twice: as the percentage of maximum HP paid and as the number of buff layers
    // gained.
    Hit(P, Pct(P->MaxHp(), v), SkillHit::Skill, nullptr, 1);
    P->AddBuff(x2, v, P, 0);
}

void CardSkillBase::EntryRun::DoAddHPMPpoint() {
    if (x2 == 1)
        P->IncHP(v, "");
    else
        P->IncMP(v);
}

void CardSkillBase::EntryRun::DoZhuanhuan() {
    const int a = Pct(P->MaxHp(), v);
    Hit(P, a, SkillHit::Skill, nullptr, 1);
    // The MP gained is the computed cost, not the HP actually lost.
    P->IncMP(a);
}

void CardSkillBase::EntryRun::DoAttackXixue() {
    if (!T) return;
    const int d = Damage(T, v);
    const int before = T->HP();
    Hit(T, d, SkillHit::Skill, P);
    // The caster heals only if the blow changed the target's HP, and then by the full computed
    // damage, even if the target had less left.
    if (T->HP() != before) P->IncHP(d, "");
}

void CardSkillBase::EntryRun::DoAttackMpHp() {
    if (!T) return;
    const int d = PctRound(P->Attack(), v);
    // Drains MP while the target has any and strikes HP otherwise; the caster heals by the same
    // amount in both cases.
    if (T->MP() >= 1)
        T->DecMP(d, true);
    else
        Hit(T, d, SkillHit::Normal, P);
    P->IncHP(d, kHealEffect);
}

void CardSkillBase::EntryRun::DoHpminAddhp() {
    const int d = PctRound(P->Attack(), v);
    if (P->IsHero()) {
        P->IncHP(d, kHealEffect);
    } else if (SkillCard* m = GetMiniHP()) {
        // The cast now points at the healed monster, so later entries and End act on it.
        Target = m;
        m->IncHP(d, kHealEffect);
    }
}

// Swaps attack and defence by choosing bonuses that make base plus bonus equal the other stat.
// With Attack 12 (base 10) and Defense 7 (base 5), the bonuses become 7 - 10 = -3 and 12 - 5 = 7.
// Both stats are read before either bonus is written, and the new attack is at least 1.
void CardSkillBase::EntryRun::DoChangeAttackDefence() {
    if (!T) return;
    const int atk = T->Attack(), def = T->Defense();
    T->SetAddAtt(1, std::max(def, 1) - T->baseAttack());
    T->SetAddAtt(2, atk - T->baseDefence());
    T->UpdateAtt();
}

void CardSkillBase::EntryRun::DoDefenceDec50() {
    if (!T) return;
    // Up to 9 the cut is a flat 5; above that it is half, rounded down: 21 loses 10.
    T->ChangeAtt(2, T->Defense() <= 9 ? -5 : -(T->Defense() / 2));
}

void CardSkillBase::EntryRun::DoBuffattNew() {
    // Both buffs get a fixed 5 layers and carry this skill's id. The target's buff id is x3, the
    // caster's x2.
    if (T) T->AddBuff(x3, 5, P, ID);
    P->AddBuff(x2, 5, P, ID);
}

void CardSkillBase::EntryRun::DoAddhpAll() {
    const int d = PctRound(P->Attack(), v);
    if (P->IsHero()) {
        P->IncHP(d, kHealEffect);
    } else {
        for (SkillCard* m : CurrentSkillRun().RowCards())
            if (m && m->IsMonster() && m->HP() >= 1) m->IncHP(d, kHealEffect);
    }
}

// Needs a config, which TriggerEff has checked. The table is built on first use and shared by all
// casts; the two damage kinds share a handler that tells them apart by kind.
void CardSkillBase::ApplyEntry(int i) {
    using Handler = void (EntryRun::*)();
    // One handler a kind; kinds not listed do nothing.
    static const std::unordered_map<int, Handler> kHandlers = {
        {ECardSkillType_damage, &EntryRun::DoDamage},
        {ECardSkillType_tushi_killgetskill, &EntryRun::DoDamage},
        {ECardSkillType_addHPMP, &EntryRun::DoAddHPMP},
        {ECardSkillType_addatt, &EntryRun::DoNothing},
        {ECardSkillType_luolei, &EntryRun::DoNothing},
        {ECardSkillType_addbuff, &EntryRun::DoAddbuff},
        {ECardSkillType_damage_first, &EntryRun::DoDamageFirst},
        {ECardSkillType_addbuff_first, &EntryRun::DoAddbuffFirst},
        {ECardSkillType_dubao, &EntryRun::DoDubao},
        {ECardSkillType_addmonsterskillcd, &EntryRun::DoAddmonsterskillcd},
        {ECardSkillType_usemaxhp_attack, &EntryRun::DoUsemaxhpAttack},
        {ECardSkillType_clearbuff_zhengmian, &EntryRun::DoClearbuffZhengmian},
        {ECardSkillType_xiqu_mhp_addself, &EntryRun::DoXiquMhpAddself},
        {ECardSkillType_attack_mnotdie_attackself, &EntryRun::DoAttackMnotdieAttackself},
        {ECardSkillType_ganran, &EntryRun::DoGanran},
        {ECardSkillType_jinghua, &EntryRun::DoJinghua},
        {ECardSkillType_pojia, &EntryRun::DoPojia},
        {ECardSkillType_dunji, &EntryRun::DoDunji},
        {ECardSkillType_xianji, &EntryRun::DoXianji},
        {ECardSkillType_addHPMPpoint, &EntryRun::DoAddHPMPpoint},
        {ECardSkillType_zhuanhuan, &EntryRun::DoZhuanhuan},
        {ECardSkillType_attack_xixue, &EntryRun::DoAttackXixue},
        {ECardSkillType_attack_mp_hp, &EntryRun::DoAttackMpHp},
        {ECardSkillType_hpmin_addhp, &EntryRun::DoHpminAddhp},
        {ECardSkillType_change_attack_defence, &EntryRun::DoChangeAttackDefence},
        {ECardSkillType_defence_dec50, &EntryRun::DoDefenceDec50},
        {ECardSkillType_buffatt_new, &EntryRun::DoBuffattNew},
        {ECardSkillType_addhp_all, &EntryRun::DoAddhpAll},
    };
    if (!Player) return;
    const SkillConfig& c = *config;
    const int kind = c.Skill_type()[i];
    auto it = kHandlers.find(kind);
    if (it == kHandlers.end()) return;
    const int x1 = c.Skill_value1()[i];
    // The values must follow the field order of EntryRun. The eighth is v: x1 = 100, a level step
    // of 10 and Level 3 give 130.
    EntryRun run{*this,
                 c,
                 i,
                 kind,
                 x1,
                 c.Skill_value2()[i],
                 c.Skill_value3()[i],
                 x1 + c.Skill_leveladd()[i] * Level,
                 Player,
                 Target,
                 Target,
                 ID};
    (run.*(it->second))();
}

// --- Skill_211 ---

Skill_211::Skill_211(SkillCard* player, int id, int lv) : CardSkillBase(player, id, lv) {}

// The number of strikes comes from the first entry: 5 plus 1 a level gives 7 at Level 2. Without a
// config it is 0 and the first Update ends the cast.
void Skill_211::OnPlay() {
    PlayIndex = 0;
    playtime = 0;
    maxTimes = config ? config->Skill_value1()[0] + config->Skill_leveladd()[0] * Level : 0;
}

void Skill_211::Update(float dt) {
    if (ended_) return;
    playtime += dt;
    // Strike k is due at k * 0.2 seconds, so three strikes fall at 0, 0.2 and 0.4. At most one
    // lands per Update; after a long frame the rest catch up one call at a time. A missing target
    // still uses up strikes, so the cast finishes.
    if (PlayIndex < maxTimes && playtime >= static_cast<float>(PlayIndex) * 0.2f) {
        if (Target) {
            PlayEffOn(Target, {static_cast<float>(BattleFuncion::GetRandom(-30, 30)),
                               static_cast<float>(BattleFuncion::GetRandom(-40, 40)), 0});
            Hit(Target, Damage(Target, 100), SkillHit::Normal, Player);
        }
        AudioTools::PlaySound("kz_clickcard_soundpkg", 1.0f, false);
        PlayIndex += 1;
    }
    if (PlayIndex >= maxTimes) {
        // Runs in the same step as the last strike. If the target survived, the caster takes as
        // many blows as it dealt, at its own damage against itself.
        if (Target && Target->HP() > 0 && Player) {
            const int e =
                CurrentSkillRun().GetAttackDamage(Player, Player, 100, config ? config->Damagetype() : 0);
            for (int k = 0; k < maxTimes; ++k) Hit(Player, e, SkillHit::Normal, nullptr);
        }
        playtime = -1000;
        End();
    }
}

// --- Skill_221 ---

Skill_221::Skill_221(SkillCard* player, int id, int lv) : CardSkillBase(player, id, lv) {}

void Skill_221::OnPlay() {
    PlayIndex = 0;
    playtime = 0;
    const int a = config ? config->Skill_value1()[0] + config->Skill_leveladd()[0] * Level : 0;
    // The same config value means different things: for 234 it is the number of strikes, each at
    // 100 percent; otherwise it is the percentage of each of 6 strikes.
    if (ID == 234) {
        decpct = 100;
        maxTimes = a;
    } else {
        decpct = a;
        maxTimes = 6;
    }
}

void Skill_221::Update(float dt) {
    if (ended_) return;
    playtime += dt;
    if (playtime >= static_cast<float>(PlayIndex) * 0.2f) {
        // Gathered anew for each strike, because the row may have changed since the last one.
        // Target follows each pick, so End notifies only the monster struck last.
        std::vector<SkillCard*> monsters;
        for (SkillCard* c : CurrentSkillRun().RowCards())
            if (c && c->IsMonster()) monsters.push_back(c);
        // With no monster left in the row a strike has nothing to hit; it
        // still counts, so the cast always ends.
        if (!monsters.empty()) {
            Target = monsters[BattleFuncion::GetRandom(0, static_cast<int>(monsters.size()) - 1)];
            PlayEffOn(Target, {static_cast<float>(BattleFuncion::GetRandom(-30, 30)),
                               static_cast<float>(BattleFuncion::GetRandom(-40, 40)), 0});
            Hit(Target, Damage(Target, decpct), SkillHit::Normal, Player);
        }
        PlayIndex += 1;
        if (config) AudioTools::PlaySound(config->Skill_sound(), 1.0f, false);
        if (PlayIndex >= maxTimes) End();
    }
}

// --- Skill_229 ---

Skill_229::Skill_229(SkillCard* player, int id, int lv) : CardSkillBase(player, id, lv) {}

void Skill_229::OnPlay() {
    PlayIndex = 0;
    playtime = 0;
    // The first entry gives each wave's percentage. maxTimes is not set here and keeps its
    // declared value of 4.
    decpct = config ? config->Skill_value1()[0] + config->Skill_leveladd()[0] * Level : 0;
    for (SkillCard* c : CurrentSkillRun().RowCards()) {
        if (!c || !c->IsMonster()) continue;
        Target = c;
        PlayEffOn(c, {static_cast<float>(BattleFuncion::GetRandom(-20, 20)),
                      static_cast<float>(BattleFuncion::GetRandom(-30, 30)), 0});
    }
    AudioTools::PlaySound("kz_huanying_soundpkg", 1.0f, false);
}

void Skill_229::Update(float dt) {
    if (ended_) return;
    playtime += dt;
    if (playtime >= static_cast<float>(PlayIndex) * 0.25f) {
        // Waves 0 to 2 land at 0, 0.25 and 0.5 seconds. The fourth step, at 0.75, deals nothing
        // and only ends the cast, leaving a short pause after the last wave.
        if (PlayIndex <= 2) {
            for (SkillCard* c : CurrentSkillRun().RowCards()) {
                if (!c || !c->IsMonster()) continue;
                Target = c;
                Hit(c, Damage(c, decpct), SkillHit::Normal, Player);
            }
        }
        PlayIndex += 1;
        if (PlayIndex >= maxTimes) End();
    }
}

// The caller owns the returned cast. Ids 221 and 234 share a class that tells them apart by ID;
// ids without a case run the generic effect list. The special classes change only the timeline, so
// calling TriggerEff directly on one still applies its config's list.
std::unique_ptr<CardSkillBase> CardSkillManager::GetSkillInstance(SkillCard* player, int id, int level) {
    switch (id) {
        case 211:
            return std::make_unique<Skill_211>(player, id, level);
        case 221:
        case 234:
            return std::make_unique<Skill_221>(player, id, level);
        case 229:
            return std::make_unique<Skill_229>(player, id, level);
        default:
            return std::make_unique<CardSkillBase>(player, id, level);
    }
}
