/*
 * Keeps the records of a hero's skill slots in step with their widgets: learning, levelling,
 * swapping, deleting, casting and cooling down change the records, and UpdateSkillUI redraws from
 * them. A tap enters at SkillClick, which either casts at once or opens the skill panel, whose aim
 * buttons lead to SkillAimClick; both routes meet in PlaySkill. An ID of 0 marks an empty slot, so
 * FindSlot(0) doubles as the search for room. SkillList and SkillNum are references, either to
 * this object's own storage or to the caller's, and SkillNum says how many of the records are
 * open.
 */
#include "battle/run/hero_skill_slots.h"

#include <cmath>
#include <exception>
#include <string>

#include "battle/run/battle_screen.h"
#include "config/data_manager.h"
#include "core/battle_effects.h"
#include "engine/log.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "ui/language.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_tools.h"

namespace {

// Takes p percent of x, rounding to the nearest whole number for inputs of 0 or more: 20 percent
// of 33 is 6.6, plus 0.5 is 7.1, cut to 7.
int PctRound(int x, int p) {
    return static_cast<int>(static_cast<float>(x) * static_cast<float>(p) * 0.01f + 0.5f);
}

// Accepts a string only if all of it is a number: for "3a" stoi stops after one character, so used
// is 1 and the size is 2. In that case out has already been written, so callers must look at the
// result first.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    try {
        size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        // stoi throws when there are no digits or the value does not fit an int; a widget with
        // such a name is simply not a slot.
        return false;
    }
}

}  // namespace

// ownList_ and ownNum_ are declared before the references and so are built first, which this
// binding needs. All kSlotCount records exist from the start, but only kStartSlots of them are
// open.
HeroSkillSlots::HeroSkillSlots(SkillCard* h)
    : hero(h), ownList_(kSlotCount), SkillList(ownList_), SkillNum(ownNum_) {}

// The caller's list and count must outlive this object, as only references to them are kept.
HeroSkillSlots::HeroSkillSlots(SkillCard* h, std::vector<SkillData>& list, int& skillNum)
    : hero(h), SkillList(list), SkillNum(skillNum) {
    // The list is only ever lengthened here; the added records have ID 0 and so count as empty
    // slots.
    if (SkillList.size() < static_cast<size_t>(kSlotCount)) SkillList.resize(kSlotCount);
}

eng::GameObject* HeroSkillSlots::Find(const std::string& path) const {
    return uifind::Child(panel.get(), path);
}

// A label missing from the layout is skipped, so callers need not test for it.
void HeroSkillSlots::SetLabel(const std::string& path, const std::string& text) const {
    if (auto* l = uifind::Get<eng::ui::UILabel>(panel.get(), path)) l->SetText(text);
}

// The panel is stored even without a host, so drawing can work while taps stay unbound. In the
// grid the tapped widget is "s", a child of the numbered object, whereas an aim button carries the
// number itself; SkillClick and SkillAimClick read their names accordingly.
void HeroSkillSlots::Bind(UIHostBase* host, eng::Transform* heroPanel) {
    panel = heroPanel;
    if (!host) return;
    for (int i = 0; i < kSlotCount; ++i)
        if (auto* s = Find("skill/grid/" + std::to_string(i) + "/s"))
            host->AddClick(s, UIHostBase::VoidDelegate::Bind(this, &HeroSkillSlots::SkillClick));
    if (auto* bg = Find("skill/playui/bg"))
        host->AddClick(bg, UIHostBase::VoidDelegate::Bind(this, &HeroSkillSlots::CloseSkillPlayUI));
    for (int i = 0; i < 3; ++i)
        if (auto* b = Find("skill/playui/zd/t1/aim/" + std::to_string(i)))
            host->AddClick(b, UIHostBase::VoidDelegate::Bind(this, &HeroSkillSlots::SkillAimClick));
}

// Returns the first match among the open slots, or -1. Records at SkillNum and beyond are not
// searched, so a new skill cannot land in a closed slot.
int HeroSkillSlots::FindSlot(int id) const {
    for (int i = 0; i < SkillNum && i < Count(); ++i)
        if (SkillList[i].ID == id) return i;
    return -1;
}

bool HeroSkillSlots::BHaveSkill(int id) const {
    return FindSlot(id) >= 0;
}

// A skill already held can be added only while it is below its top level, even if other slots are
// empty; a new one needs an empty open slot.
bool HeroSkillSlots::BCouldAddSkill(int id) const {
    if (SkillNum <= 0) return false;
    const int at = FindSlot(id);
    if (at >= 0) return SkillList[at].Level < SkillList[at].MaxLevel;
    return FindSlot(0) >= 0;
}

// A held skill gains one level and is ready again at once; a new one fills the first empty slot. A
// skill at its top level, a full row or an unknown id changes no record and only redraws.
void HeroSkillSlots::AddAndUpdateSkill(int id, bool bshoweff) {
    if (id == 0) return;
    if (SkillNum <= 0) {
        UpdateSkillUI();
        return;
    }
    int at = FindSlot(id);
    if (at >= 0) {
        SkillData& s = SkillList[at];
        if (s.Level >= s.MaxLevel) {
            UpdateSkillUI();
            return;
        }
        s.Level += 1;
        s.CD = 0;
    } else {
        at = FindSlot(0);
        auto config = DataManager::Instance().GetSkillConfig(id);
        if (at < 0 || !config) {
            UpdateSkillUI();
            return;
        }
        SkillData& s = SkillList[at];
        s.ID = id;
        s.CD = 0;
        s.MaxCD = config->Maxcd();
        // The buff starts a new skill at level 2, but a skill whose top level is 1 still starts at
        // 1, so Level does not begin above MaxLevel.
        s.Level = hero && hero->HasBuffType(BuffType_getnewskill_up1) && config->Maxlevel() > 1 ? 2 : 1;
        s.icon = config->Icon();
        s.MaxLevel = config->Maxlevel();
        s.CastType = static_cast<ECastType>(config->Cast_type());
        s.Config = config;
    }
    if (bshoweff) ShowSkillAddOrUpEff(at);
    // Runs once the record is complete, because it reads the new Level, CastType and Config.
    AddOrUpSkillEff(SkillList[at]);
    UpdateSkillUI();
}

// Opens one more slot up to kMaxSlots: 11 becomes 12 and is redrawn, while 12 becomes 13, is put
// back to 12 and returns without a redraw.
void HeroSkillSlots::AddASkillNum() {
    SkillNum += 1;
    if (SkillNum == kMaxSlots + 1) {
        SkillNum = kMaxSlots;
        return;
    }
    UpdateSkillUI();
}

// Whole records change places, so level and cooldown travel with the skill, and a swap with an
// empty slot is a plain move. The widgets themselves stay where they are.
void HeroSkillSlots::RepleaseSkill(int d1, int d2) {
    if (d1 < 0 || d2 < 0 || d1 >= Count() || d2 >= Count()) return;  // a bad drop changes nothing
    std::swap(SkillList[d1], SkillList[d2]);
    UpdateSkillUI();
}

void HeroSkillSlots::DelSkill(int index) {
    if (index < 0 || index >= Count()) return;
    try {
        if (hero) {
            if (hero->HasBuffType(BuffType_removeskill_addHP)) {
                // With 250 maximum HP and a strength of 10 this heals 25.
                hero->IncHP(PctRound(hero->MaxHp(), hero->BuffStrength(BuffType_removeskill_addHP)), "");
                hero->BuffCue(BuffType_removeskill_addHP);
            }
            if (hero->HasBuffType(BuffType_removeskill_addgold)) {
                hero->BuffCue(BuffType_removeskill_addgold);
                CurrentSkillRun().AddAndUpdateGold(hero->BuffStrength(BuffType_removeskill_addgold));
            }
        }
        // Must come before the ID is cleared, since DelSkillEff returns at once for an ID of 0.
        DelSkillEff(SkillList[index]);
        // Only the ID is cleared. The other fields keep their old values until AddAndUpdateSkill
        // overwrites them, so test the ID to tell whether a slot is empty.
        SkillList[index].ID = 0;
        UpdateSkillUI();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("DelSkill ") + e.what());
    }
    // Placed after the try block so that the panel closes and the run moves on to its short wait
    // even when the deletion threw.
    uifind::SetActive(Find("skill/playui"), false);
    uifind::SetActive(Find("skill/del"), false);
    CurrentSkillRun().ChangeState(SkillRunState::Wait, 0.3f);
}

// Raises the top level, not the level: a skill at 3/3 becomes 3/4 and can then be levelled by
// AddAndUpdateSkill again.
void HeroSkillSlots::TpSkill(int id) {
    if (id == 0) return;
    const int at = FindSlot(id);
    if (at >= 0) {
        SkillList[at].MaxLevel += 1;
        ShowSkillAddOrUpEff(at);
    }
    UpdateSkillUI();
}

void HeroSkillSlots::AddOrUpSkillEff(const SkillData& sdata) {
    if (!hero) return;
    // Comes before the passive test below, so active skills bring this magic too, and so does each
    // further level.
    if (hero->HasBuffType(BuffType_getskill_addmp)) {
        hero->IncMP(PctRound(hero->MaxMp(), hero->BuffStrength(BuffType_getskill_addmp)));
        hero->BuffCue(BuffType_getskill_addmp);
    }
    if (sdata.CastType != ECast_Passive || !sdata.Config) return;
    const SkillConfig& c = *sdata.Config;
    const int L = sdata.Level;
    // The three value lists are read with the index of Skill_type, so each must be at least as
    // long as it.
    for (size_t i = 0; i < c.Skill_type().size(); ++i) {
        const int B = c.Skill_value1()[i], id = c.Skill_value2()[i], G = c.Skill_leveladd()[i];
        switch (c.Skill_type()[i]) {
            case ECardSkillType_addbuff:
                // A buff the hero already has is told the new level rather than added a second
                // time.
                if (hero->HasBuff(id))
                    hero->SetBuffSkillLevel(id, L);
                else
                    hero->AddBuff(id, B + G * L, hero, sdata.ID);
                break;
            case ECardSkillType_addatt:
                hero->ChangeAtt(id, L == 1 ? B + G * L : G);
                break;
            default:
                break;
        }
    }
}

void HeroSkillSlots::DelSkillEff(const SkillData& sdata) {
    if (!hero || sdata.ID == 0 || sdata.CastType != ECast_Passive || !sdata.Config) return;
    const SkillConfig& c = *sdata.Config;
    const int L = sdata.Level;
    for (size_t i = 0; i < c.Skill_type().size(); ++i) {
        const int B = c.Skill_value1()[i], id = c.Skill_value2()[i], G = c.Skill_leveladd()[i];
        if (c.Skill_type()[i] == ECardSkillType_addbuff)
            hero->RemoveBuff(id);
        else if (c.Skill_type()[i] == ECardSkillType_addatt)
            hero->ChangeAtt(id, -(B + G * L));
    }
}

// The effect is chosen by the skill's quality: quality 3 plays kz_diaoluo3_effectpkg on the slot.
void HeroSkillSlots::ShowSkillAddOrUpEff(int index) {
    if (index < 0 || index >= Count()) return;
    eng::GameObject* slot = Find("skill/grid/" + std::to_string(index));
    const SkillData& s = SkillList[index];
    if (!slot || s.ID <= 0 || !s.Config) return;
    BattleFuncionEffects::ShowEffect("kz_diaoluo" + std::to_string(s.Config->Quality()) + "_effectpkg",
                                     slot->transform(), {0, 0, 0}, 2.0f);
}

// Each slot widget ends in one of three looks: hidden when closed, the "add" mark when empty, or
// the skill's face. With SkillNum at 8, widgets 8 to 13 are hidden.
void HeroSkillSlots::UpdateSkillUI() {
    for (int i = 0; i < kSlotCount; ++i) {
        const std::string base = "skill/grid/" + std::to_string(i);
        eng::GameObject* w = Find(base);
        if (!w) continue;
        if (i >= SkillNum || i >= Count()) {
            w->SetActive(false);
            continue;
        }
        w->SetActive(true);
        const SkillData& s = SkillList[i];
        eng::GameObject* face = Find(base + "/s");
        if (s.ID == 0 || !s.Config) {
            uifind::SetActive(face, false);
            uifind::SetActive(Find(base + "/add"), true);
            continue;
        }
        uifind::SetActive(Find(base + "/add"), false);
        if (face) {
            face->SetActive(true);
            // A drag moves and enlarges the face, and a swap exchanges records rather than
            // widgets, so the face is put back to its place and size here.
            face->transform()->localPosition = {0, 0, 0};
            face->transform()->localScale = {1, 1, 1};
        }
        if (auto* name = uifind::Get<eng::ui::UILabel>(panel.get(), base + "/s/name");
            name && name->text() != s.Config->Name())
            UITools::SetSkillName(name->gameObject(), s.Config.get());
        if (auto* icon = uifind::Get<eng::ui::UISprite>(panel.get(), base + "/s/icon"))
            icon->SetSpriteName(s.icon);
        if (auto* frame = uifind::Get<eng::ui::UISprite>(panel.get(), base + "/s"))
            frame->SetSpriteName("q" + std::to_string(s.Config->Quality()));
        SetLabel(base + "/s/level", std::to_string(s.Level) + "/" + std::to_string(s.MaxLevel));
        uifind::SetActive(Find(base + "/s/play"), s.CD == 0 && s.CastType == ECast_Active);
        eng::GameObject* cd = Find(base + "/s/cd");
        if (s.CD > 0) {
            uifind::SetActive(cd, true);
            SetLabel(base + "/s/cd", std::to_string(s.CD));
            if (auto* mask = uifind::Get<eng::ui::UISprite>(panel.get(), base + "/s/cd/mask")) {
                // The mask shows the share of the cooldown still left, so 2 of 4 fills half. The
                // cap matters when the cooldown buff arrives midway: a CD of 3 against a maximum
                // now lowered to 2 would give 1.5. A maximum of 0 shows a full mask instead of
                // dividing by it.
                const int max = GetMaxCD(s.MaxCD);
                mask->fillAmount =
                    max > 0 ? std::min(1.0f, static_cast<float>(s.CD) / static_cast<float>(max)) : 1.0f;
            }
        } else {
            uifind::SetActive(cd, false);
        }
    }
}

void HeroSkillSlots::BuffTriggerSkillEff(int id) {
    if (id == 0) return;
    const int at = FindSlot(id);
    if (at < 0) return;
    if (auto* tw = uifind::Get<eng::ui::TweenPosition>(panel.get(),
                                                       "skill/grid/" + std::to_string(at) + "/s/icon")) {
        // Rewinding first lets the icon's movement play again on every trigger.
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}

// The buff takes one off the cooldown but stops at 0, so 3 becomes 2 and 0 stays 0.
int HeroSkillSlots::GetMaxCD(int cd) const {
    if (hero && hero->HasBuffType(BuffType_allskillCD_dec)) return std::max(0, cd - 1);
    return cd;
}

// Sets the cast skill to its full cooldown and counts the others down by one: casting a skill with
// MaxCD 3 while another stands at 2 leaves them at 3 and 1. With a null skill every running
// cooldown drops by one.
void HeroSkillSlots::UpdateSkillCD(CardSkillBase* skill, int /*sid*/) {
    for (SkillData& s : SkillList) {
        if (skill && s.ID == skill->ID)
            s.CD = GetMaxCD(s.MaxCD);
        else if (s.CD > 0)
            s.CD -= 1;
    }
    UpdateSkillUI();
}

// While skills are paid in HP the magic cost is 0, so the MP checks cannot refuse a cast;
// PlaySkill takes GetMPTrueUse from the HP instead.
int HeroSkillSlots::GetMPUse(int use) const {
    if (hero && hero->HasBuffType(BuffType_skillmp_changehp)) return 0;
    return GetMPTrueUse(use);
}

// The cost after the discount but regardless of payment in HP: 30 with a strength of 20 loses 6
// and costs 24.
int HeroSkillSlots::GetMPTrueUse(int use) const {
    if (hero && hero->HasBuffType(BuffType_skillmp_dec))
        return use - PctRound(use, hero->BuffStrength(BuffType_skillmp_dec));
    return use;
}

void HeroSkillSlots::SkillClick(eng::GameObject* go) {
    SkillRun& run = CurrentSkillRun();
    if (!go || !hero || hero->HP() <= 0) return;
    // Taps are ignored during a cast and the short wait, but not in skillWait, so another slot can
    // be tapped while the panel is open.
    if (run.State() == SkillRunState::skillPlay || run.State() == SkillRunState::Wait) return;
    eng::Transform* parent = go->transform()->parent();
    int index = -1;
    if (!parent || !ParseInt(parent->gameObject()->name(), index) || index < 0 || index >= SkillNum ||
        index >= Count())
        return;
    SkillData& s = SkillList[index];
    if (s.ID == 0) return;
    if (GetBattleScreen()->BringBackChoice()) {
        PopWordUI::Instance().Pop(Language::qingxianxuanze);
        return;
    }
    run.SetBAutoAttackNormal(false);
    // Remembered for SkillAimClick, which receives only the aim button and has no other way to
    // know the slot.
    lastSkillClickIndex = index;
    auto config = DataManager::Instance().GetSkillConfig(s.ID);
    if (!config) return;
    eng::GameObject* ui = Find("skill/playui");
    const int cost = GetMPUse(config->Mp());
    // An active skill aimed at the hero needs no target choice, so it is cast without the panel.
    // If magic is short or the cooldown is running, the panel opens instead and shows the lacking
    // value in red.
    if (config->Cast_type() == 1 && config->Cast_target_type() == 1 && hero->MP() >= cost && s.CD == 0) {
        uifind::SetActive(ui, false);
        PlaySkill(s, hero);
        return;
    }
    // The run stays in skillWait until CloseSkillPlayUI or PlaySkill changes the state.
    run.ChangeState(SkillRunState::skillWait, 0);
    std::string type;
    if (config->Cast_type() != 1) {
        uifind::SetActive(Find("skill/playui/zd"), false);
        uifind::SetActive(Find("skill/playui/bd"), true);
        type = "[ffffff]" + Language::beidong;
    } else {
        uifind::SetActive(Find("skill/playui/zd"), true);
        uifind::SetActive(Find("skill/playui/bd"), false);
        SetLabel("skill/playui/zd/use", (hero->MP() < cost ? "[ff0000]" : "[ffffff]") + std::to_string(cost));
        SetLabel("skill/playui/zd/cd", (s.CD <= 0 ? "[ffffff]" : "[ff0000]") + std::to_string(s.CD) + "/" +
                                           std::to_string(GetMaxCD(s.MaxCD)));
        if (config->Cast_target_type() == 1) {
            uifind::SetActive(Find("skill/playui/bd"), true);
            uifind::SetActive(Find("skill/playui/zd/t1"), false);
            type = "[ffffff]" + Language::zhudong + "-目标自己";
        } else {
            uifind::SetActive(Find("skill/playui/bd"), false);
            uifind::SetActive(Find("skill/playui/zd/t1"), true);
            type = "[ffffff]" + Language::zhudong + "-目标敌人";
            // Only places of the row that hold a monster get an aim button; if none of the three
            // does, the tip says there is no target.
            const auto row = run.RowCards();
            bool any = false;
            for (int i = 0; i < 3; ++i) {
                const bool monster = i < static_cast<int>(row.size()) && row[i] && row[i]->IsMonster();
                any = any || monster;
                uifind::SetActive(Find("skill/playui/zd/t1/aim/" + std::to_string(i)), monster);
            }
            SetLabel("skill/playui/zd/t1/tip1", any ? Language::xuanzemubiao : "当前无目标");
        }
    }
    SetLabel("skill/playui/level", std::to_string(s.Level) + "/" + std::to_string(s.MaxLevel));
    UITools::SetSkilldesc(Find("skill/playui/desc"), config.get(), s.Level, 1);
    UITools::SetSkillName(Find("skill/playui/name"), config.get());
    SetLabel("skill/playui/type", type);
    if (ui) {
        ui->SetActive(true);
        if (auto* tw = ui->GetComponent<eng::ui::TweenAlpha>()) {
            tw->ResetToBeginning();
            tw->PlayForward();
        }
    }
}

void HeroSkillSlots::CloseSkillPlayUI(eng::GameObject*) {
    uifind::SetActive(Find("skill/playui"), false);
    CurrentSkillRun().ChangeState(SkillRunState::Normal, 0);
}

// Combines the aim from the button's name with the slot remembered by SkillClick.
void HeroSkillSlots::SkillAimClick(eng::GameObject* go) {
    if (!go || !hero) return;
    int aim = -1;
    if (!ParseInt(go->name(), aim) || aim < 0 || aim > 2) return;
    if (lastSkillClickIndex < 0 || lastSkillClickIndex >= Count()) return;
    TargetIndex = aim;
    SkillData& s = SkillList[lastSkillClickIndex];
    if (s.ID == 0 || !s.Config) return;
    // Cooldown and magic are checked here because the panel opens for skills that cannot be cast
    // yet. A refusal leaves the panel open.
    if (s.CD >= 1) {
        PopWordUI::Instance().Pop(" CD 中");
        return;
    }
    if (hero->MP() < GetMPUse(s.Config->Mp())) {
        PopWordUI::Instance().Pop("魔法不足");
        return;
    }
    const auto row = CurrentSkillRun().RowCards();
    SkillCard* target = aim < static_cast<int>(row.size()) ? row[aim] : nullptr;
    if (!target) return;  // the aim buttons show only over cards
    CurrentSkillRun().HeroAttackM(target);
    PlaySkill(s, target);
}

void HeroSkillSlots::PlaySkill(SkillData& sdata, SkillCard* target) {
    if (!hero) return;
    SkillRun& run = CurrentSkillRun();
    // Counts repeats, not casts: two casts on one target and then one on another give 0, 1 and 0.
    if (target == lastTarget) {
        lastTargetNum += 1;
    } else {
        lastTarget = target;
        lastTargetNum = 0;
    }
    run.SetLastTarget(target);
    run.AttackPreLogic(hero, target);
    run.ChangeState(SkillRunState::skillPlay, 0);
    const int mp = sdata.Config ? sdata.Config->Mp() : 0;
    if (hero->HasBuffType(BuffType_skillmp_changehp)) {
        SkillHit price;
        price.kind = SkillHit::Normal;
        // GetMPUse would return 0 under this buff, so the price in HP has to come from
        // GetMPTrueUse.
        price.value = std::abs(GetMPTrueUse(mp));
        price.dtype = 1;
        hero->DecHP(price);
        hero->BuffCue(BuffType_skillmp_changehp);
    } else {
        hero->DecMP(GetMPUse(mp), false);
        if (hero->HasBuffType(BuffType_skillmp_dec)) hero->BuffCue(BuffType_skillmp_dec);
    }
    uifind::SetActive(Find("skill/playui"), false);
    // sdata refers to a record in SkillList; copying the id before OnPlay keeps the closing icon
    // cue on the skill that was cast, even if the record changes meanwhile.
    const int id = sdata.ID;
    // The assignment destroys the previous cast's object, so no pointer to it may be used after
    // this.
    currentPlaySkill = CardSkillManager::Instance().GetSkillInstance(hero, id, sdata.Level);
    CardSkillBase* cast = currentPlaySkill.get();
    cast->Target = target;
    cast->playtime = 0;
    cast->tIndex = 0;
    cast->OnPlay();
    // A scene skill refreshes the cards and starts its cooldown right here; for other skills
    // PlaySkill does not touch the cooldowns.
    if (cast->config && cast->config->Sceneskill() == 1) {
        run.RefreshAllCard();
        UpdateSkillCD(cast, 0);
    }
    BuffTriggerSkillEff(id);
}

void HeroSkillSlots::Update_Skill(float dt) {
    if (currentPlaySkill) currentPlaySkill->Update(dt);
}

// Does not release the skill: currentPlaySkill goes on owning it until it is replaced, as the next
// PlaySkill does.
void HeroSkillSlots::PlaySkillEnd(CardSkillBase* skill) {
    CurrentSkillRun().HeroPlaySkillBack(skill);
}
