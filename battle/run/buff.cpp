/*
 * Runs the buffs on a card, from adding to removal, and hands random blessings and curses to the
 * hero. BuffManager owns the list: AddBuff either stacks layers on a buff with the same id or
 * builds a new Buff, whose constructor applies its effect to the carrier at once. Rounds then wear
 * the layers down, and RemoveBuffLogic takes the effect back once, whichever path leads to it.
 * Removal can reach back into the carrier and the list, so the loops work on copies or hold a
 * shared pointer to the buff.
 */
#include "battle/run/buff.h"

#include <exception>
#include <string>

#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/card_run.h"
#include "battle/run/run_math.h"
#include "config/data_manager.h"
#include "core/battle_funcion.h"
#include "core/global_variable.h"
#include "core/resource_manager.h"
#include "engine/log.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_assets.h"

// In ascending order with gaps, so a position is not a type number: entry 8 is type 11. The length
// is written out, and adding a type means raising 79 as well.
const int32_t kAllBuffTypes[79] = {
    0,  1,  2,  3,  4,  5,  6,  7,  11, 12, 13,  14,  15,  16,  17,  18,  19,  20,  21,  22,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
    64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 100, 101, 102, 103, 104, 105, 106, 107, 108,
};

namespace {

// Instantiates a loaded effect template under `parent` at scale one and the
// origin; destroys it after `life` seconds when life > 0.
eng::GameObject* PlaceEffect(const std::string& name, eng::GameObject* parent, double life) {
    if (!parent) return nullptr;
    auto tmpl = uiassets::AsTemplate(ResourceManager::Instance().GetResource(name));
    if (!tmpl) return nullptr;
    eng::GameObject* go = eng::GameObject::Instantiate(*tmpl, parent);
    if (!go) return nullptr;
    go->transform()->localPosition = eng::Vector3{0, 0, 0};
    go->transform()->localScale = eng::Vector3{1, 1, 1};
    go->SetActive(true);
    // With a life of 0 the effect stays until its owner destroys it, as addBuffEffect and
    // RemoveBuffEffect do.
    if (life > 0) eng::GameObject::Destroy(go, life);
    return go;
}

}  // namespace

// --- BuffBase -------------------------------------------------------------------

BuffBase::BuffBase(int32_t buffId, std::shared_ptr<BuffConfig> config)
    : BuffID(buffId), buffConfig(std::move(config)) {
    if (buffConfig) {
        BuffType = buffConfig->Buff_type();
        // Time() is in tenths of a second, so 25 becomes 2.5. Zero or less becomes exactly -1, the
        // mark for an untimed buff that RemoveCDBuff compares with.
        float t = static_cast<float>(buffConfig->Time()) * 0.1f;
        BuffTime = t > 0 ? t : -1.0f;
        BuffTickTime = buffConfig->Tick_time() > 0 ? buffConfig->Tick_time() : -1;
    }
    currentBuffTime = 0;
    bNew = true;
}

// A negative Layer means the buff does not wear off. Otherwise one layer goes per round, and the
// buff ends as its last one is used: 2 becomes 1, then 1 becomes 0 and is removed.
void BuffBase::UpdateRound() {
    if (Layer < 0) return;
    int32_t before = Layer;
    Layer -= 1;
    if (before <= 1) RemoveBuffLogic();
}

// --- Buff -------------------------------------------------------------------------

Buff::Buff(CardBase* c, int32_t id, CardBase* adder) : BuffBase(id, DataManager::Instance().GetBuffData(id)) {
    Construct(c, adder);
}

Buff::Buff(CardBase* c, int32_t id, std::shared_ptr<BuffConfig> config, CardBase* adder)
    : BuffBase(id, std::move(config)) {
    Construct(c, adder);
}

// Shared by both constructors, and it applies the effect before AddBuff has set Layer and SkillID
// or put the buff in the list. Nothing called from here may count on those. SkillLevel is set
// first because GetBuffValue reads it.
void Buff::Construct(CardBase* c, CardBase* adder) {
    SkillLevel = 1;
    carrier = c;
    addunitId = adder;
    // A weak reference next to the raw pointer, so the adder is not kept alive by its buff.
    if (adder) addunit = adder->weak_from_this();
    addBuffLogic();
    if (BuffType == BuffType_bianyang && carrier) carrier->BianyangStart();
    if (BuffType == BuffType_monster_youfangdie_addattack) {
        // The event manager now holds a binding to this object, and registeredCardDie records that
        // it must be taken back before the buff goes.
        GameEventMgr::Instance().RegisterEvent(GlobalVariable::Event_Card_die,
                                               HandlerEvent::Bind(this, &Buff::card_die));
        registeredCardDie = true;
    }
    if (BuffType == BuffType_monster_chongfeng && carrier) carrier->MonsterAttacked();
}

Buff::~Buff() {
    // A card can leave the row without dying (fled, discarded by a portal):
    // its death handler must not outlive it.
    if (registeredCardDie) {
        GameEventMgr::Instance().UnRegisterEvent(GlobalVariable::Event_Card_die,
                                                 HandlerEvent::Bind(this, &Buff::card_die));
        registeredCardDie = false;
    }
    // Only the visual is cleaned up here. Giving attributes back to the carrier is left to
    // RemoveBuffLogic, because the carrier may be going away too.
    if (auto* fx = buffeffect.get()) eng::GameObject::Destroy(fx);
}

// Value1 is the base and Value2 the gain per level: 10 and 5 at level 1 give 15.
int32_t Buff::GetBuffValue() const {
    if (!buffConfig) return 0;
    return buffConfig->Value1() + buffConfig->Value2() * SkillLevel;
}

void Buff::BuffTriggerSkillEff() {
    if (!carrier) return;
    // A buff that came from a hero's skill shows its trigger on that skill; others show it on the
    // buff itself.
    if (SkillID > 0 && carrier->BHero)
        carrier->BuffTriggerSkillEff(SkillID);
    else
        carrier->TriggerBuffEff(BuffID);
}

void Buff::LayerDec(int32_t num) {
    Layer -= num;
    // Copied first, because RemoveBuff may free this object and the icons still need updating
    // afterwards. RemoveBuff runs the removal logic a second time, which returns at once.
    CardBase* c = carrier;
    if (Layer <= 0) {
        RemoveBuffLogic();
        bremove = true;
        // May destroy this buff: nothing of it is read afterwards.
        if (c && c->buffManager) c->buffManager->RemoveBuff(BuffID);
    }
    if (c) c->UpdateBuffIcon();
}

// Counts down at the start of a round and, unlike UpdateRound, does not remove the buff at 0. When
// a BuffType_monster_Run buff uses its last layer, the carrier is marked BRun, which GetCardID
// checks to refuse loot.
void Buff::UpdateRoundPre() {
    if (Layer > 0) {
        int32_t before = Layer;
        Layer -= 1;
        if (before == 1 && BuffType == BuffType_monster_Run) {
            if (carrier) carrier->BRun = true;
            BuffTriggerSkillEff();
        }
    }
}

void Buff::UpdateRound() {
    // The first round end only clears bNew, so a buff added during a round keeps its full layers
    // for the next. The tick comes before the decrement and sees the layers not yet worn off.
    if (!bNew) {
        TickBuffLogic();
        BuffBase::UpdateRound();
    }
    bNew = false;
}

void Buff::TickBuffLogic() {
    if (BuffType != BuffType_zhongdu || !carrier) return;
    if (carrier->buffManager && carrier->buffManager->BHaveBuffType(BuffType_dukang)) return;
    // The layer count is the damage, so 3 layers pass 3, 2 and 1 to DecHP over three rounds. A
    // BuffType_dukang buff on the carrier blocks the damage, but the layers still wear off.
    carrier->DecHP(DamageResult(EDamageType::Buff, Layer, nullptr), "", HeadTextColorType::DeBuff, 0);
    carrier->TriggerBuffEff(BuffID);
    const std::string& tick = buffConfig ? buffConfig->Effect_tick() : std::string();
    if (tick.empty()) return;
    // The callback may run after this buff is gone, so it takes copies of the model reference and
    // the name instead of this.
    eng::Ref<eng::GameObject> model = carrier->ModelTrans;
    ResourceManager::Instance().CreateResource(
        tick, [model, tick](int32_t, const std::any&) { PlaceEffect(tick, model.get(), 2.0); });
}

// What is applied here must be mirrored in removeBuffState. Both sides compute GetBuffValue()
// anew, so SkillLevel must not change in between, or a different amount would be taken back.
void Buff::addBuffLogic() {
    if (carrier) {
        changeAttribute(1);
        if (BuffType == BuffType_attchange_level && buffConfig)
            carrier->ChangeAtt(buffConfig->Value3(), GetBuffValue());
    }
    addBuffEffect();
}

void Buff::addBuffEffect() {
    if (!buffConfig || buffConfig->Effect_res().empty() || !carrier) return;
    std::string res = buffConfig->Effect_res();
    // Loading can finish after the buff was freed or removed. The callback tests this token before
    // it touches any member, then bRemoveBuffLogic, so a finished buff does not gain an effect
    // nobody would destroy.
    std::weak_ptr<int> life = life_;
    ResourceManager::Instance().CreateResource(res, [this, life, res](int32_t, const std::any&) {
        if (life.expired() || bRemoveBuffLogic || !carrier) return;
        if (buffeffect) return;
        buffeffect = PlaceEffect(res, carrier->ModelTrans.get(), 0);
    });
}

void Buff::RemoveBuffEffect() {
    if (auto* fx = buffeffect.get()) eng::GameObject::Destroy(fx);
    buffeffect.reset();
}

// Adds with sign 1 and takes back with -1. Ids and amounts are paired by position: ids 1 and 4
// with amounts 5 and -2 change AddAtt[1] by 5 and AddAtt[4] by -2, and removal applies -5 and 2.
void Buff::changeAttribute(int32_t sign) {
    if (BuffType != BuffType_Attribute || !carrier || !buffConfig) return;
    const auto& ids = buffConfig->Attribute_id();
    const auto& amounts = buffConfig->Attribute();
    bool changed = false;
    for (size_t k = 0; k < ids.size(); ++k) {
        int32_t index = ids[k];
        // Only entries above 0 name an attribute (attack to drop rate).
        if (index <= 0 || index >= static_cast<int32_t>(carrier->AddAtt.size())) continue;
        // An id without a matching amount is ignored.
        if (k >= amounts.size()) continue;
        runmath::AddTo(carrier->AddAtt[static_cast<size_t>(index)], runmath::Mul(sign, amounts[k]));
        changed = true;
    }
    // The carrier recalculates once after the whole list, and not at all if no entry applied.
    if (changed) carrier->UpdateAtt();
}

void Buff::RemoveBuffLogic() {
    // Several paths can end the same buff: its layers, the manager or the death event. The flag is
    // set before any work, so a repeated or nested call cannot take the attributes back twice. The
    // list itself is not touched here; erasing the entry is the manager's part.
    if (bRemoveBuffLogic) return;
    bRemoveBuffLogic = true;
    RemoveBuffEffect();
    if (registeredCardDie) {
        GameEventMgr::Instance().UnRegisterEvent(GlobalVariable::Event_Card_die,
                                                 HandlerEvent::Bind(this, &Buff::card_die));
        registeredCardDie = false;
    }
    removeBuffState();
    // While the buff is still listed, this mark makes BHaveBuffType pass over it.
    bremove = true;
}

void Buff::removeBuffState() {
    if (!carrier) return;
    changeAttribute(-1);
    if (BuffType == BuffType_attchange_level && buffConfig)
        carrier->ChangeAtt(buffConfig->Value3(), -GetBuffValue());
    if (BuffType == BuffType_bianyang) carrier->BianyangEnd();
}

// Each card death strengthens a carrier that is alive and still in the row: a value of 2 adds 6 to
// AddAtt[1] over three deaths. If the carrier is dead or has left the row, the buff ends instead.
void Buff::card_die(const EventArg&) {
    if (!carrier || carrier->BHero) return;
    bool inRow = false;
    for (CardBase* c : cardrun::Row())
        if (c == carrier) inRow = true;
    if (!carrier->BDie() && inRow) {
        carrier->AddAtt[1] += GetBuffValue();
        carrier->UpdateAtt();
    } else {
        RemoveBuffLogic();
        bremove = true;
    }
}

// --- BuffManager --------------------------------------------------------------------

BuffManager::BuffManager(CardBase* c) : carrier(c) {}

// Releasing the list lets the Buff destructors drop their event handlers and visuals, without
// running the removal logic on the carrier.
BuffManager::~BuffManager() = default;

// Returns the new or stacked buff, or null when the id is 0, has no config or is blocked by
// immunity, so callers must check the result.
std::shared_ptr<Buff> BuffManager::AddBuff(int32_t buffID, int32_t layer, CardBase* addunit,
                                           int32_t skillid) {
    if (buffID == 0) return nullptr;
    auto config = DataManager::Instance().GetBuffData(buffID);
    if (!config) {
        eng::Log::Error("@@@  添加buff失败  数据空  id=" + std::to_string(buffID));
        return nullptr;
    }
    const int32_t newType = config->Buff_type();
    // A BuffType_mianyi buff names up to two blocked types in Value1 and Value2. The new buff's
    // type is compared, not its id.
    if (BHaveBuffType(BuffType_mianyi)) {
        for (const auto& b : GetBuffbyType(BuffType_mianyi)) {
            if (!b->buffConfig) continue;
            if (b->buffConfig->Value1() == newType || b->buffConfig->Value2() == newType) return nullptr;
        }
    }
    std::shared_ptr<Buff> buff = GetABuffByID(buffID);
    if (buff) {
        // Stacking does not run the constructor again, so attributes are applied once however many
        // layers there are. The first adder and SkillID stay.
        buff->Layer += layer;
    } else {
        buff = std::make_shared<Buff>(carrier, buffID, config, addunit);
        buff->Layer = layer;
        buff->SkillID = skillid;
        buffList.push_back(buff);
    }
    if (carrier) {
        // Layers are capped by the carrier's attack: with Attack 8, 6 layers plus 5 more end at 8.
        if (buff->BuffType == BuffType_zengshang_adddamage && buff->Layer > carrier->Attack)
            buff->Layer = carrier->Attack;
        // Capped by defense, but 1 or 2 layers are left alone: with Defense 1, 2 layers stay 2
        // while 3 become 1.
        if (buff->BuffType == BuffType_linshihujia && buff->Layer >= 3 && buff->Layer > carrier->Defense)
            buff->Layer = carrier->Defense;
        if (config->Bshow() > 0) carrier->UpdateBuffIcon();
    }
    return buff;
}

// Handles buffs with Tick_time 2 at the start of a round, while UpdateRound handles those with 1
// at the end. A carrier without health is skipped. An exception is logged and ends this pass, but
// the round itself goes on.
void BuffManager::UpdateRoundPre() {
    if (carrier && carrier->HP < 1) return;
    try {
        // Copy: a tick may change the list.
        auto list = buffList;
        for (const auto& b : list)
            if (b->buffConfig && b->buffConfig->Tick_time() == 2) b->UpdateRoundPre();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("buff round start: ") + e.what());
    }
    if (carrier) carrier->UpdateBuffIcon();
}

void BuffManager::UpdateRound() {
    try {
        // Holding the buffs in a copy keeps each one alive through its own tick, even if the
        // damage it deals removes it from buffList.
        auto list = buffList;
        for (const auto& b : list) {
            if (!b->buffConfig || b->buffConfig->Tick_time() != 1) continue;
            b->UpdateRound();
            if (b->bremove || b->bRemoveBuffLogic) {
                // Looked up again by pointer, since the tick may have changed buffList and
                // positions in the copy no longer match.
                for (auto it = buffList.begin(); it != buffList.end(); ++it)
                    if (*it == b) {
                        buffList.erase(it);
                        break;
                    }
            }
        }
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("buff round end: ") + e.what());
    }
    if (carrier) carrier->UpdateBuffIcon();
}

// Returns the earliest added buff of the type. Unlike BHaveBuffType, this and GetBuffbyType do not
// filter out buffs marked bremove, so callers that care must test it.
std::shared_ptr<Buff> BuffManager::GetABuffbyType(int32_t type) const {
    for (const auto& b : buffList)
        if (b->BuffType == type) return b;
    return nullptr;
}

std::vector<std::shared_ptr<Buff>> BuffManager::GetBuffbyType(int32_t type) const {
    std::vector<std::shared_ptr<Buff>> out;
    for (const auto& b : buffList)
        if (b->BuffType == type) out.push_back(b);
    return out;
}

// One match is enough, because AddBuff stacks on an existing id instead of listing it twice.
std::shared_ptr<Buff> BuffManager::GetABuffByID(int32_t id) const {
    for (const auto& b : buffList)
        if (b->BuffID == id) return b;
    return nullptr;
}

bool BuffManager::BHaveBuffByID(int32_t id) const {
    return GetABuffByID(id) != nullptr;
}

bool BuffManager::BHaveBuffType(int32_t type) const {
    for (const auto& b : buffList)
        if (b->BuffType == type && !b->bremove) return true;
    return false;
}

void BuffManager::RemoveBuff(int32_t id) {
    for (auto it = buffList.begin(); it != buffList.end(); ++it) {
        if ((*it)->BuffID != id) continue;
        std::shared_ptr<Buff> keep = *it;  // alive until its remove logic is done
        // Erased before its removal logic runs, so that code called from there no longer finds the
        // buff in the list.
        buffList.erase(it);
        keep->RemoveBuffLogic();
        break;
    }
    if (carrier) carrier->UpdateBuffIcon();
}

// Takes out just the first buff of the type and does not redraw the icons.
void BuffManager::RemoveBuffByType(int32_t type) {
    for (auto it = buffList.begin(); it != buffList.end(); ++it) {
        if ((*it)->BuffType != type) continue;
        std::shared_ptr<Buff> keep = *it;
        buffList.erase(it);
        keep->RemoveBuffLogic();
        return;
    }
}

// Strips the three listed types. After an erase the next buff moves into position i, so i advances
// only when a buff is kept.
void BuffManager::Jinghua() {
    try {
        for (size_t i = 0; i < buffList.size();) {
            int32_t t = buffList[i]->BuffType;
            if (t == BuffType_zhongdu || t == BuffType_liuxue || t == BuffType_zuzou) {
                std::shared_ptr<Buff> keep = buffList[i];
                buffList.erase(buffList.begin() + static_cast<std::ptrdiff_t>(i));
                keep->RemoveBuffLogic();
            } else {
                ++i;
            }
        }
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("buff purge: ") + e.what());
    }
    if (carrier) carrier->UpdateBuffIcon();
}

void BuffManager::RemoveCDBuff() {
    try {
        for (size_t i = 0; i < buffList.size();) {
            // An exact comparison works because BuffBase stores the literal -1 for untimed buffs.
            if (buffList[i]->BuffTime != -1) {
                std::shared_ptr<Buff> keep = buffList[i];
                buffList.erase(buffList.begin() + static_cast<std::ptrdiff_t>(i));
                keep->RemoveBuffLogic();
            } else {
                ++i;
            }
        }
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("buff timed removal: ") + e.what());
    }
}

void BuffManager::RemoveAllBuff() {
    try {
        // The list is emptied before any removal logic runs, so lookups made from it see no buffs.
        // A moved-from vector has no guaranteed content, hence the clear.
        auto list = std::move(buffList);
        buffList.clear();
        for (const auto& b : list) b->RemoveBuffLogic();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("buff removal: ") + e.what());
    }
}

std::vector<std::shared_ptr<Buff>> BuffManager::GetCDBuffList() const {
    std::vector<std::shared_ptr<Buff>> out;
    // Chosen by Bshow(), the same test by which AddBuff redraws the icons; BuffTime plays no part.
    for (const auto& b : buffList)
        if (b->buffConfig && b->buffConfig->Bshow() > 0) out.push_back(b);
    return out;
}

// --- blessings and curses -------------------------------------------------------------

void CreateAndAddZhufu(CHero* hero) {
    auto table = DataManager::Instance().GetZhufuTable();
    if (hero && table) {
        std::vector<int32_t> candidates;
        int32_t n = 0;
        for (const auto& row : table->Data()) {
            if (!row || row->Type() != 1) continue;
            ++n;
            bool had = false;
            // Blessings given earlier are left out even if their buff has ended, which spreads the
            // picks over the table.
            for (int32_t id : hero->haveZhufuList)
                if (id == row->Id()) had = true;
            if (!had) candidates.push_back(row->Id());
        }
        if (!candidates.empty()) {
            // The history is dropped when few choices remain: with 10 blessings, the ninth grant
            // finds 8 remembered, clears them and remembers itself alone. The candidates were
            // collected before that, so this pick is still no repeat.
            if (static_cast<int32_t>(hero->haveZhufuList.size()) > n - 3) hero->haveZhufuList.clear();
            int32_t pick = BattleFuncion::GetRandom(0, static_cast<int32_t>(candidates.size()) - 1);
            int32_t id = candidates[static_cast<size_t>(pick)];
            hero->haveZhufuList.push_back(id);
            auto row = DataManager::Instance().GetZhufuConfig(id);
            // The row id doubles as the buff id. If the row cannot be found, one layer is given.
            if (hero->buffManager) hero->buffManager->AddBuff(id, row ? row->Layer() : 1, nullptr, 0);
            hero->UpdateBuffIcon();
        }
    }
    PopWordUI::Instance().Pop("获得一个祝福");
}

void CreateAndAddZuzhou(CHero* hero) {
    auto table = DataManager::Instance().GetZhufuTable();
    if (!hero || !table || !hero->buffManager) return;
    std::vector<std::shared_ptr<ZhufuConfig>> candidates;
    // Curses are filtered by the buffs the hero carries now, not by a history, so one can return
    // after it ends. If the hero has them all, nothing happens.
    for (const auto& row : table->Data())
        if (row && row->Type() == 2 && !hero->buffManager->BHaveBuffByID(row->Id()))
            candidates.push_back(row);
    if (candidates.empty()) return;
    int32_t pick = BattleFuncion::GetRandom(0, static_cast<int32_t>(candidates.size()) - 1);
    const auto& row = candidates[static_cast<size_t>(pick)];
    hero->buffManager->AddBuff(row->Id(), row->Layer(), nullptr, 0);
    hero->UpdateBuffIcon();
}
