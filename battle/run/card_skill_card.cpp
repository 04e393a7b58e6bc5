/*
 * Presents a battle card to the skill code through the SkillCard interface. Calls go straight to
 * the wrapped card and nothing is cached, so a skill sees the effect of its own earlier steps.
 * Where the card's own methods expect another card, such as an attacker or a buff's adder, CardOf
 * unwraps the adapter again. Buff calls accept a card without a buff manager: queries then answer
 * false or 0 and changes do nothing.
 */
#include "battle/run/card_skill_card.h"

#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/hero_skill_slots.h"

namespace {
// AddAtt is used with slots 0 to 5; outside them a read gives 0 and a write is dropped.
bool ValidIndex(int i) {
    return i >= 0 && i < 6;
}
}  // namespace

// Gives null for a null pointer and for a SkillCard that is not this adapter, so a blow without an
// attacker stays without one.
CardBase* CardOf(SkillCard* sc) {
    auto* a = dynamic_cast<CardSkillAdapter*>(sc);
    return a ? &a->card() : nullptr;
}

bool CardSkillAdapter::IsHero() const {
    return card_.BHero;
}
bool CardSkillAdapter::IsMonster() const {
    // The hero is ruled out first, whatever its Type says.
    return !card_.BHero && card_.Type == ECardType_Monster;
}
int CardSkillAdapter::HP() const {
    return card_.HP;
}
int CardSkillAdapter::MaxHp() const {
    return card_.MaxHp;
}
int CardSkillAdapter::MP() const {
    return card_.MP;
}
int CardSkillAdapter::MaxMp() const {
    return card_.MaxMp;
}
int CardSkillAdapter::Attack() const {
    return card_.Attack;
}
int CardSkillAdapter::Defense() const {
    return card_.Defense;
}
int CardSkillAdapter::baseAttack() const {
    return card_.baseAttack;
}
int CardSkillAdapter::baseDefence() const {
    return card_.baseDefence;
}
int CardSkillAdapter::GetAddAtt(int index) const {
    return ValidIndex(index) ? card_.AddAtt[static_cast<size_t>(index)] : 0;
}
void CardSkillAdapter::SetAddAtt(int index, int value) {
    // Changes only the stored bonus; the caller must call UpdateAtt when its changes are complete.
    if (ValidIndex(index)) card_.AddAtt[static_cast<size_t>(index)] = value;
}
void CardSkillAdapter::UpdateAtt() {
    card_.UpdateAtt();
}
void CardSkillAdapter::ChangeAtt(int index, int value) {
    card_.ChangeAtt(index, value);
}
bool CardSkillAdapter::bFirstAttacked() const {
    return card_.bFirstAttacked;
}

// Translates a skill's blow into the card's own damage record. Every kind other than Skill counts
// as Normal.
void CardSkillAdapter::DecHP(const SkillHit& hit) {
    DamageResult d(hit.kind == SkillHit::Skill ? EDamageType::Skill : EDamageType::Normal, hit.value,
                   CardOf(hit.attacker));
    card_.DecHP(d, hit.effect, static_cast<HeadTextColorType>(hit.color), hit.dtype);
}
void CardSkillAdapter::IncHP(int value, const std::string& effect) {
    card_.IncHP(value, effect);
}
void CardSkillAdapter::IncMP(int value) {
    card_.IncMP(value);
}
void CardSkillAdapter::DecMP(int value, bool show) {
    card_.DecMP(value, show);
}

// A hero with slots keeps its skills there; other cards use their own list. The reference is to
// the live list, so edits such as a longer cooldown persist.
std::vector<SkillData>& CardSkillAdapter::Skills() {
    if (HeroSkillSlots* s = Slots()) return s->SkillList;
    return card_.SkillList;
}

HeroSkillSlots* CardSkillAdapter::Slots() {
    if (!card_.BHero) return nullptr;
    // The cast relies on BHero being true only for CHero objects, so the test above must come
    // first.
    return static_cast<CHero&>(card_).slots.get();
}

bool CardSkillAdapter::HasBuffType(int buffType) const {
    return card_.buffManager && card_.buffManager->BHaveBuffType(buffType);
}
int CardSkillAdapter::BuffStrength(int buffType) const {
    if (!card_.buffManager) return 0;
    auto b = card_.buffManager->GetABuffbyType(buffType);
    return b ? b->GetBuffValue() : 0;
}
void CardSkillAdapter::BuffCue(int buffType) {
    if (!card_.buffManager) return;
    if (auto b = card_.buffManager->GetABuffbyType(buffType)) b->BuffTriggerSkillEff();
}
// 0 means no such buff, which is why callers check for an id above 0 before using it.
int CardSkillAdapter::BuffIdOfType(int buffType) const {
    if (!card_.buffManager) return 0;
    auto b = card_.buffManager->GetABuffbyType(buffType);
    return b ? b->BuffID : 0;
}
bool CardSkillAdapter::HasBuff(int buffId) const {
    return card_.buffManager && card_.buffManager->BHaveBuffByID(buffId);
}
int CardSkillAdapter::BuffLayers(int buffId) const {
    if (!card_.buffManager) return 0;
    auto b = card_.buffManager->GetABuffByID(buffId);
    return b ? b->Layer : 0;
}
void CardSkillAdapter::SetBuffSkillLevel(int buffId, int level) {
    if (!card_.buffManager) return;
    if (auto b = card_.buffManager->GetABuffByID(buffId)) b->SkillLevel = level;
}
void CardSkillAdapter::AddBuff(int buffId, int layers, SkillCard* adder, int skillId) {
    if (card_.buffManager) card_.buffManager->AddBuff(buffId, layers, CardOf(adder), skillId);
}
void CardSkillAdapter::RemoveBuff(int buffId) {
    if (card_.buffManager) card_.buffManager->RemoveBuff(buffId);
}
bool CardSkillAdapter::ClearShownBuffsNotFrom(const SkillCard* adder) {
    if (!card_.buffManager) return false;
    // The buffs store their adder as a card, so the adapter is unwrapped before comparing.
    const CardBase* by = CardOf(const_cast<SkillCard*>(adder));
    auto& list = card_.buffManager->buffList;
    bool any = false;
    // The index moves on only when a buff is kept: erasing B at 1 from A, B, C puts C at 1, and
    // stepping on would skip it.
    for (size_t i = 0; i < list.size();) {
        const auto& b = list[i];
        if (b->buffConfig && b->buffConfig->Bshow() > 0 && b->addunitId != by) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            any = true;
        } else {
            ++i;
        }
    }
    // The buffs were erased directly from the list, so the icons are refreshed here, once for the
    // whole batch.
    if (any) card_.UpdateBuffIcon();
    return any;
}
void CardSkillAdapter::Jinghua() {
    if (card_.buffManager) card_.buffManager->Jinghua();
}

eng::Transform* CardSkillAdapter::ModelTrans() {
    eng::GameObject* m = card_.ModelTrans.get();
    return m ? m->transform() : nullptr;
}
void CardSkillAdapter::MonsterAttacked() {
    card_.MonsterAttacked();
}
