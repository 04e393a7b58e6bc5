// The hero's skill slots: learning and levelling, passive skills' lasting
// effects, cooldowns and the slot display. The skill-slot code owns this
// file and may extend it or forward to its own classes.
#include <string>

#include "battle/c_hero.h"
#include "config/data_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"

using eng::GameObject;

namespace cardview {
GameObject* Child(GameObject* from, const std::string& path);
void Show(GameObject* go, bool on);
void SetLabel(GameObject* go, const std::string& text);
}  // namespace cardview
using namespace cardview;

void CHero::AddAndUpdateSkill(int32_t id, bool bshoweff) {
    (void)bshoweff;
    if (id == 0) return;
    if (SkillNum <= 0) {
        UpdateSkillUI();
        return;
    }
    const int32_t usable = std::min<int32_t>(SkillNum, static_cast<int32_t>(SkillList.size()));
    SkillData* slot = nullptr;
    for (int32_t i = 0; i < usable; ++i) {
        SkillData& s = SkillList[static_cast<size_t>(i)];
        if (s.ID != id) continue;
        if (s.Level >= s.MaxLevel) {
            UpdateSkillUI();
            return;
        }
        s.Level += 1;
        s.CD = 0;
        slot = &s;
        break;
    }
    if (!slot) {
        auto sc = DataManager::Instance().GetSkillConfig(id);
        for (int32_t i = 0; i < usable && sc; ++i) {
            SkillData& s = SkillList[static_cast<size_t>(i)];
            if (s.ID != 0) continue;
            s.ID = id;
            s.CD = 0;
            s.MaxCD = sc->Maxcd();
            s.Level = (buffManager->BHaveBuffType(BuffType_getnewskill_up1) && sc->Maxlevel() > 1) ? 2 : 1;
            s.icon = sc->Icon();
            s.MaxLevel = sc->Maxlevel();
            s.CastType = static_cast<ECastType>(sc->Cast_type());
            s.Config = sc;
            slot = &s;
            break;
        }
    }
    if (slot) AddOrUpSkillEff(*slot);
    UpdateSkillUI();
}

bool CHero::BCouldAddSkill(int32_t id) {
    if (SkillNum <= 0) return false;
    const int32_t usable = std::min<int32_t>(SkillNum, static_cast<int32_t>(SkillList.size()));
    for (int32_t i = 0; i < usable; ++i)
        if (SkillList[static_cast<size_t>(i)].ID == id)
            return SkillList[static_cast<size_t>(i)].Level < SkillList[static_cast<size_t>(i)].MaxLevel;
    for (int32_t i = 0; i < usable; ++i)
        if (SkillList[static_cast<size_t>(i)].ID == 0) return true;
    return false;
}

bool CHero::BHaveSkill(int32_t id) {
    const int32_t usable = std::min<int32_t>(SkillNum, static_cast<int32_t>(SkillList.size()));
    for (int32_t i = 0; i < usable; ++i)
        if (SkillList[static_cast<size_t>(i)].ID == id) return true;
    return false;
}

void CHero::AddASkillNum() {
    SkillNum += 1;
    if (SkillNum > kMaxSkillNum) {
        SkillNum = kMaxSkillNum;
        return;
    }
    UpdateSkillUI();
}

int32_t CHero::GetMaxCD(int32_t cd) {
    if (buffManager && buffManager->BHaveBuffType(BuffType_allskillCD_dec)) return std::max(0, cd - 1);
    return cd;
}

void CHero::AddOrUpSkillEff(SkillData& sdata) {
    BuffManager& bm = *buffManager;
    if (auto b = bm.GetABuffbyType(BuffType_getskill_addmp)) {
        IncMP(static_cast<int32_t>(static_cast<float>(MaxMp) * static_cast<float>(b->GetBuffValue()) * 0.01f + 0.5f));
        b->BuffTriggerSkillEff();
    }
    if (sdata.CastType != ECast_Passive || !sdata.Config) return;
    const auto& c = *sdata.Config;
    for (size_t i = 0; i < c.Skill_type().size(); ++i) {
        const int32_t B = c.Skill_value1()[i], id = c.Skill_value2()[i], G = c.Skill_leveladd()[i];
        const int32_t L = sdata.Level;
        if (c.Skill_type()[i] == ECardSkillType_addbuff) {
            if (auto have = bm.GetABuffByID(id))
                have->SkillLevel = L;
            else
                bm.AddBuff(id, B + G * L, this, sdata.ID);
        } else if (c.Skill_type()[i] == ECardSkillType_addatt) {
            ChangeAtt(id, L == 1 ? B + G * L : G);
        }
    }
}

void CHero::UpdateSkillCD(CardSkillBase* skill, int32_t skillid) {
    (void)skill;
    for (auto& s : SkillList) {
        if (skillid > 0 && s.ID == skillid)
            s.CD = GetMaxCD(s.MaxCD);
        else if (s.CD > 0)
            s.CD -= 1;
    }
    UpdateSkillUI();
}

void CHero::UpdateSkillUI() {
    GameObject* grid = Child(HeroTrans.get(), "skill/grid");
    if (!grid) return;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        GameObject* slot = Child(grid, std::to_string(i));
        if (!slot) continue;
        const bool usable = i < SkillNum;
        Show(slot, usable);
        if (!usable || i >= static_cast<int32_t>(SkillList.size())) continue;
        const SkillData& s = SkillList[static_cast<size_t>(i)];
        GameObject* face = Child(slot, "s");
        Show(face, s.ID > 0);
        Show(Child(slot, "add"), s.ID == 0);
        if (s.ID <= 0) continue;
        SetLabel(Child(face, "name"), s.Config ? s.Config->Name() : std::string());
        SetLabel(Child(face, "level"), std::to_string(s.Level));
        if (GameObject* icon = Child(face, "icon"))
            if (auto* sp = icon->GetComponent<eng::ui::UISprite>()) sp->SetSpriteName(s.icon);
        const bool active = s.CastType == ECast_Active;
        Show(Child(face, "cd"), active && s.CD > 0);
        if (active && s.CD > 0) SetLabel(Child(face, "cd"), std::to_string(s.CD));
        Show(Child(face, "play"), active && s.CD == 0);
    }
}

void CHero::BuffTriggerSkillEff(int32_t id) {
    const int32_t usable = std::min<int32_t>(SkillNum, static_cast<int32_t>(SkillList.size()));
    for (int32_t i = 0; i < usable; ++i) {
        if (id == 0 || SkillList[static_cast<size_t>(i)].ID != id) continue;
        GameObject* icon = Child(HeroTrans.get(), "skill/grid/" + std::to_string(i) + "/s/icon");
        if (icon)
            if (auto* tp = icon->GetComponent<eng::ui::TweenPosition>()) {
                tp->ResetToBeginning();
                tp->PlayForward();
            }
        return;
    }
}

void CHero::BindSlotWidget(GameObject* slot) { (void)slot; }

void CHero::BindSkillPanel() {}
