#pragma once
// The player's hero in a run: a card on the battle screen's hero panel
// ("info/hero/info") with six attributes from its config, training, skills,
// events and buffs; bars that grow with the maxima; its own chain of shields
// on damage; overflow rules on healing; a heartbeat at low hit points; and
// its revive buffs when it falls.
//
// The skill-slot operations (learning, slot effects, cooldowns, slot display,
// the skill panel and casting) are the skill slots' (HeroSkillSlots, which
// `slots` holds, working on this card's SkillList and SkillNum);
// c_hero_skill.cpp forwards to them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/run/card_base.h"
#include "config/tables.h"

class HeroSkillSlots;
namespace eng::ui {
class UISprite;
class UIHeadText;
}  // namespace eng::ui

class CHero : public CardBase {
  public:
    explicit CHero(int32_t id);
    ~CHero() override;

    // --- fields, in the order of the design ---
    eng::Ref<eng::GameObject> HeroTrans;   // "info/hero/info" under the battle root
    eng::Ref<eng::ui::UISprite> HpBar;     // "hp/Foreground" (hides the row card's slider)
    eng::Ref<eng::ui::UISprite> MpBar;     // "mp/Foreground"
    std::vector<int32_t> haveShijianList;  // random events met this run
    std::vector<int32_t> haveZhufuList;    // blessings received this run
    std::shared_ptr<HeroConfig> hConfig;
    // Usable skill slots: 8 at the start, at most 12 (SkillList holds 14).
    int32_t SkillNum = 8;
    int32_t TargetIndex = 0;
    std::shared_ptr<CardSkillBase> currentPlaySkill;
    CardBase* lastTarget = nullptr;  // compared by identity only, never read through
    int32_t lastTargetNum = 0;
    int32_t lastSkillClickIndex = 0;
    int32_t hpminiWidth = 180, mpminiWidth = 180;
    bool bfirsthpeff = true;
    // Player id of the looping heartbeat: 0 none, -1 refused by the sound service.
    static int32_t XintiaoSoundID;
    eng::Ref<eng::ui::UIHeadText> hudText;  // the hero's own floating texts
    // The skill slots, over SkillList and SkillNum.
    std::unique_ptr<HeroSkillSlots> slots;

    // Number of skill slot widgets and SkillList records.
    static constexpr int32_t kSlotCount = 14;
    static constexpr int32_t kMaxSkillNum = 12;

    // --- set-up ---
    void Init() override;
    void BuffInit();
    void CreateHudTextComponent();

    // --- overrides (card side: c_hero.cpp) ---
    void ChangeAtt(int32_t type, int32_t v) override;
    void UpdateAtt() override;
    void DecMP(int32_t value, bool bshow) override;
    void DecHP(DamageResult damage, const std::string& eff, HeadTextColorType colortype,
               int32_t dtype) override;
    void ShowTextEff(const std::string& Text, HeadTextColorType type) override;
    void IncHP(int32_t value, const std::string& eff) override;
    void IncMP(int32_t value) override;
    int32_t GetLastTargetNum(CardBase* target) override;

    // --- overrides (skill-slot side: c_hero_skill.cpp) ---
    void AddOrUpSkillEff(SkillData& sdata) override;
    void UpdateSkillCD(CardSkillBase* skill, int32_t skillid) override;
    void UpdateSkillUI() override;
    void BuffTriggerSkillEff(int32_t id) override;

    // --- card side ---
    void AddEventAtt(int32_t type, int32_t v);
    void AttChangeEff(int32_t type);
    void UpdateHPbar();
    void UpdateMpBar();
    void HPWidthEff();
    void MPWidthEff();
    // The revive step: true when the hero stays dead.
    bool GotoDie();
    void SetLastTarget(CardBase* target);
    // Starts or stops the heartbeat and the low-hit-point overlay.
    void UpdateLowHpWarning();
    // Stops the class-wide heartbeat (run end, screen destroyed).
    static void StopXintiao();

    // --- skill-slot side (c_hero_skill.cpp) ---
    // Learns the skill into the first empty usable slot, or levels it up.
    void AddAndUpdateSkill(int32_t id, bool bshoweff);
    bool BCouldAddSkill(int32_t id);
    bool BHaveSkill(int32_t id);
    // One more usable slot, never past kMaxSkillNum.
    void AddASkillNum();
    // cd - 1 under a type-15 buff, never below 0.
    int32_t GetMaxCD(int32_t cd);
    // Called by Init for each new slot widget "skill/grid/<i>" (the tap on
    // its face "s"), and once for the skill panel "skill/playui".
    void BindSlotWidget(eng::GameObject* slot);
    void BindSkillPanel();
    // Copies the slots' aim and panel indices into the card's fields.
    void SyncSkillSlots();
    // Keeps SkillList at its 14 records (after restoring it).
    void PushSkillSlots();

  private:
    // Shows a width tween on the named bar part.
    void WidthTween(const std::string& path, int32_t to, bool first);
};
