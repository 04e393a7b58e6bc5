/*
 * Runs a map unit from activation to release: attributes, damage and healing, bars and floating
 * texts, looks, movement and the state machine. InitAI rebuilds the attributes and enters AI idle;
 * after that each call of UpdateAI advances the unit by its AIState, which ChangeAI sets. DecHp
 * can lead to the die state, which ChangeAI never leaves. The moving states share MoveDesPosition,
 * and those that follow a list of points take them from HCMoveNodeList. Bars and effects are
 * copied from loaded templates, some of them inside load callbacks that may run later.
 */
#include "legacy/mapbattle/map_unit.h"

#include <cmath>
#include <cstdlib>

#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/global_function.h"
#include "core/global_variable.h"
#include "core/resource_manager.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/head_text.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "legacy/mapbattle/map_heroes.h"
#include "legacy/mapbattle/map_run.h"
#include "legacy/mapbattle/unit_skill.h"
#include "ui/language.h"

using eng::GameObject;
using eng::Vector3;

// Returns null both when the resource is not there and when it is something other than a
// GameObject. The caller gets a bare pointer and owns nothing, so it should copy the template at
// once and not keep it.
GameObject* LoadedTemplate(const std::string& name) {
    auto res = ResourceManager::Instance().GetResource(name);
    return dynamic_cast<GameObject*>(res.get());
}

namespace {

// A missing object and a missing path both give null, so callers need a single check.
GameObject* Child(const eng::Ref<GameObject>& go, std::string_view path) {
    if (!go) return nullptr;
    eng::Transform* t = go->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

// A copy of a loaded template under `parent` (the scene root when null).
GameObject* Place(const GameObject& tmpl, GameObject* parent, Vector3 position, Vector3 scale) {
    GameObject* go = GameObject::Instantiate(tmpl, parent);
    go->transform()->localPosition = position;
    go->transform()->localScale = scale;
    return go;
}

// Units without a bar are normal, so a missing sprite is skipped silently.
void SetFill(const eng::Ref<eng::ui::UISprite>& s, float v) {
    if (s) s->fillAmount = v;
}

}  // namespace

// Both arrays get EAID_max entries here, and InitAI restores that size, because GetAtt and
// ChangAtt check the index against EAID_max and not against the arrays.
BUnitbase::BUnitbase() : baseAtt(EAID_max, 0), addAtt(EAID_max, 0) {}

// Empties the shared slot behind the weak handles, so that a load callback which still reaches it
// finds null instead of a dead unit.
BUnitbase::~BUnitbase() {
    *self_ = nullptr;
}

// --- attributes -------------------------------------------------------------------

int32_t BUnitbase::GetAtt(int32_t index) const {
    if (index < 0 || index >= EAID_max) return 0;
    return baseAtt[index] + addAtt[index];
}

void BUnitbase::ChangAtt(EAttID id, int32_t amount) {
    if (id < 0 || id >= EAID_max) return;
    addAtt[id] += amount;
    // A changed maximum alters the filled share of the bar even though the hit points stay the
    // same.
    if (id == EAID_MaxHP) UpdateHpBar();
}

void BUnitbase::ChangAtt(int32_t index, int32_t amount) {
    if (index < 0 || index >= EAID_max) return;
    addAtt[index] += amount;
    // Unlike the overload above, this one refreshes the bar for whatever attribute changed, but
    // only on heroes.
    if (unitType == EUnitType::Hero) UpdateHpBar();
}

float BUnitbase::GetHPSliderValue() const {
    // The check avoids a division by zero before the attributes are set; 30 of 120 hit points
    // gives 0.25.
    return MaxHp() != 0 ? static_cast<float>(HP()) / static_cast<float>(MaxHp()) : 0.0f;
}

// --- activation, damage, healing ----------------------------------------------------

void BUnitbase::InitAI() {
    // The bar and the floating text widget are made on the first activation that finds the
    // template loaded, and reused afterwards. If it is missing the unit still becomes active, just
    // without a bar.
    if (!HpBar) {
        if (GameObject* tmpl = LoadedTemplate("unitHpBar_modelpkg")) {
            GameObject* bar =
                Place(*tmpl, ModelTrans.get(), {0, 80, 0}, bEnemy ? Vector3(-1, 1, 1) : Vector3(1, 1, 1));
            HpBarTrans = bar;
            auto sprite = [&](const char* path) {
                eng::Transform* t = bar->transform()->Find(path);
                return eng::Ref<eng::ui::UISprite>(t ? t->gameObject()->GetComponent<eng::ui::UISprite>()
                                                     : nullptr);
            };
            HpBar = sprite("hp");
            MpBar = sprite("cd");
            HpBarEff = sprite("hp/eff");
            CreateHudTextComponent();
            SetFill(HpBar, 1);
            SetFill(HpBarEff, 1);
        } else {
            eng::Log::Error("InitAI: unitHpBar_modelpkg is not loaded; unit " + std::to_string(ID) +
                            " has no HP bar");
        }
    }
    // A unit activated again keeps its share of hit points; without a bar it is whole.
    const float f = HpBar ? HpBar->fillAmount : 1.0f;
    SetFill(MpBar, 1);
    SetFill(HpBarEff, 1);
    if (RootTrans) startPosition = RootTrans->transform()->localPosition;
    // The share f was taken from the bar above, because from here on the old maximum is gone.
    baseAtt.assign(EAID_max, 0);
    addAtt.assign(EAID_max, 0);
    // A unit at full hit points shows no bar; DecHp brings it back with the first damage.
    if (f >= 1 && HpBarTrans) HpBarTrans->SetActive(false);
    if (heroConfig) {
        const auto& a = heroConfig->Att_value();
        // Each level adds a tenth of the row's value: at level 5 the factor is 1.5, so 100 hit
        // points become 150. Speed is taken from the row unscaled.
        const float grow = static_cast<float>(Level) * 0.1f + 1.0f;
        baseAtt[EAID_MaxHP] = static_cast<int32_t>(grow * static_cast<float>(a[0]));
        baseAtt[EAID_Attack] = static_cast<int32_t>(grow * static_cast<float>(a[1]));
        baseAtt[EAID_Speed] = a[2];
    } else {
        eng::Log::Error("InitAI: no HeroConfig row for unit id=" + std::to_string(ID));
    }
    SetFill(MpBar, 1);
    // Speed counts tenths of a second of waiting, so 15 means 1.5 seconds and a larger value acts
    // more slowly. The unit starts with the whole wait ahead of it.
    CurrentCD = MaxCD = static_cast<float>(GetAtt(EAID_Speed)) * 0.1f;
    if (skillManager) skillManager->CleanSkill();
    currentSkill = nullptr;  // it was one of the skills just dropped
    // MaxHp has to come from the new attributes, so this follows them: a share of 0.5 of a maximum
    // of 150 gives 75.
    SetHP(static_cast<int32_t>(f * static_cast<float>(MaxHp())));
    ChangeAI(EAIState_AI_idle);
    SetRunEffState(false);
    // Rolled anew at each activation, for this one design id; other units keep the value they had.
    if (ID == 103) bfuhuo = BattleFuncion::GetRandomPCT() <= 34;
}

void BUnitbase::DecHp(DamageResult damage, bool, const std::string& hitEffect) {
    // This check comes before the one for a miss, so even a Miss needs a value other than 0 for
    // its text to appear.
    if (damage.Value == 0 || brelease || AIState == EAIState_spani) return;
    // A unit already at 0 still shows the number but does not go through its death a second time.
    if (HP() <= 0) {
        if (damage.Type != EDamageType::Miss) AddHeadText(damage);
        return;
    }
    AddHeadText(damage);
    if (damage.Type == EDamageType::Miss) return;
    // The sign of the value does not matter: -20 and 20 both take 20 hit points.
    hp -= std::abs(damage.Value);
    // Holds the trailing bar still for a tenth of a second, see UpdateHpBarEff.
    hpBarCD = 0.1f;
    if (HpBarTrans) HpBarTrans->SetActive(true);
    if (HP() <= 0) {
        SetHP(0);
        ChangeAI(EAIState_die);
        OnDie();
    } else if (AIState == EAIState_AI_idle) {
        // Only an idle unit changes to the hit state; one that is running or playing a skill
        // carries on.
        ChangeAI(EAIState_AI_hit);
    }
    if (!hitEffect.empty() && RootTrans) {
        // Scatters the effect around a point 30 above the root, so repeated hits do not cover each
        // other exactly: r2 = -10 puts it at a height of 20.
        const int32_t r1 = BattleFuncion::GetRandom(-10, 10);
        const int32_t r2 = BattleFuncion::GetRandom(-10, 10);
        BattleFuncion::ShowEffect(hitEffect, RootTrans->transform(),
                                  Vector3(static_cast<float>(r1), static_cast<float>(r2 + 30), 0), 1.0f);
    }
    UpdateHpBar();
}

void BUnitbase::IncHp(int32_t value, BUnitbase*, bool, const std::string& effect) {
    // Healing does not bring back a unit at 0 hit points; ReviveHero sets 1 before it calls this.
    if (value == 0 || HP() <= 0) return;
    SetHP(HP() + std::abs(value));
    if (HP() >= MaxHp()) {
        SetHP(MaxHp());
        if (HpBarTrans) HpBarTrans->SetActive(false);
    }
    // The text shows the amount asked for, not the amount gained: healing 30 at 90 of 100 ends at
    // 100 and still shows +30.
    AddHeadTextInfo(HeadTextColorType::AddHp, std::abs(value), false);
    UpdateHpBar();
    if (!effect.empty() && RootTrans)
        BattleFuncion::ShowEffect(effect, RootTrans->transform(), Vector3(), 1.0f);
}

void BUnitbase::ChangDie() {
    // Kills without a damage number or hit effect; entering the die state also sets the hit points
    // to 0.
    ChangeAI(EAIState_die);
    OnDie();
}

// --- floating texts and bars ------------------------------------------------------------

void BUnitbase::AddHead(const std::string& text, HeadTextColorType color, bool big, int fontDelta) {
    // The widget is used without a check, so callers must have made sure that m_HudTextComponent
    // is set.
    auto* widget = m_HudTextComponent.get();
    eng::Transform* t = widget->transform();
    const int before = t->childCount();
    widget->Add(text, static_cast<int>(color), 0.0f, big);
    // The newest text is the widget's last child (none while it is hidden).
    if (fontDelta == 0 || t->childCount() == before) return;
    if (auto* label = t->GetChild(t->childCount() - 1)->gameObject()->GetComponent<eng::ui::UILabel>())
        label->fontSize += fontDelta;
}

void BUnitbase::AddHeadText(const DamageResult& damage) {
    if (!m_HudTextComponent) {
        eng::Log::Error("m_HudTextComponent not create  AddHeadText");
        return;
    }
    // Mianyi and Miss show a fixed word and ignore the value.
    switch (damage.Type) {
        case EDamageType::Mianyi:
            AddHead(Language::mianyi, HeadTextColorType::Mianyi, false, -5);
            return;
        case EDamageType::Miss:
            AddHead("Miss", HeadTextColorType::Miss, false, 0);
            return;
        default:
            break;
    }
    const bool crit = damage.Type == EDamageType::Crit;
    // From 1000 on the number is shortened to thousands with one digit, cut and not rounded: 2350
    // becomes "-2.3k" and 999 stays "-999".
    if (damage.Value >= 1000) {
        const std::string text = "-" + std::to_string(damage.Value / 1000) + "." +
                                 std::to_string((damage.Value % 1000) / 100) + "k";
        AddHead(text, HeadTextColorType::DecHp, crit, 4);
    } else {
        AddHead("-" + std::to_string(damage.Value), HeadTextColorType::DecHp, crit, 0);
    }
}

void BUnitbase::AddHeadTextInfo(HeadTextColorType color, int32_t value, bool big) {
    if (!m_HudTextComponent) {
        eng::Log::Error("m_HudTextComponent not create");
        return;
    }
    std::string text = value == 0 ? std::string() : std::to_string(value);
    // A value of 0 gives an empty text in the other colours, but "+0" for these two.
    if (color == HeadTextColorType::AddHp || color == HeadTextColorType::MP)
        text = "+" + std::to_string(value);
    AddHead(text, color, big, 0);
}

void BUnitbase::AddHeadTextRed(const std::string& text) {
    if (!m_HudTextComponent) {
        eng::Log::Error("m_HudTextComponent not create  AddHeadText");
        return;
    }
    AddHead(text, HeadTextColorType::DecHp, false, 0);
}

void BUnitbase::AddHeadText(const std::string& text) {
    if (!m_HudTextComponent) {
        eng::Log::Error("m_HudTextComponent not create  AddHeadText");
        return;
    }
    AddHead(text, HeadTextColorType::AddHp, false, 0);
}

void BUnitbase::AddHeadWhiteText(const std::string& text) {
    if (!m_HudTextComponent) {
        eng::Log::Error("m_HudTextComponent not create  AddHeadText");
        return;
    }
    AddHead(text, HeadTextColorType::Miss, false, 0);
}

void BUnitbase::UpdateHpBar() {
    // Moves only the front bar, at once; HpBarEff follows over later updates.
    SetFill(HpBar, GetHPSliderValue());
}

void BUnitbase::UpdateHpBarEff() {
    // After a hit the back bar first waits, then shrinks by 0.05 a call until it meets the front
    // bar, so a drop from 1.0 to 0.8 takes about four calls. The step does not depend on the frame
    // time. When the front bar is higher, as after healing, the back bar jumps to it.
    if (hpBarCD > 0) {
        hpBarCD -= static_cast<float>(eng::Time::deltaTime());
        return;
    }
    if (!HpBar || !HpBarEff) return;
    const float target = HpBar->fillAmount;
    if (HpBarEff->fillAmount > target)
        HpBarEff->fillAmount = std::max(HpBarEff->fillAmount - 0.05f, target);
    else if (HpBarEff->fillAmount < target)
        HpBarEff->fillAmount = target;
}

void BUnitbase::CleanBattleShow() {
    SetFill(MpBar, 0);
    if (buffManager) buffManager->RemoveAllBuff();
}

void BUnitbase::CreateHudTextComponent() {
    GameObject* tmpl = LoadedTemplate(GlobalVariable::HudTextName);
    if (!tmpl) return;
    // The text hangs on the root and not on the model, so setFace, which rescales the model, does
    // not affect it. When the template is missing the component stays null, and the text methods
    // log that and return.
    GameObject* go = Place(*tmpl, RootTrans.get(), {0, 45, 0}, bEnemy ? Vector3(-1, 1, 1) : Vector3(1, 1, 1));
    m_HudTextObj = go;
    m_HudTextComponent = go->GetComponentInChildren<eng::ui::UIHeadText>(true);
}

// --- animation and looks --------------------------------------------------------------------

void BUnitbase::PlayAni(const std::string& name) {
    if (animator) animator->Play(name);
}

void BUnitbase::PlaySpriteAnimation(const std::string& prefix, bool loop, std::function<void()>) {
    if (!spriteAnimation) return;
    // The widget has no end notice; the action is kept by the caller's step.
    spriteAnimation->loop = loop;
    spriteAnimation->namePrefix = prefix;
    spriteAnimation->ResetToBeginning();
}

void BUnitbase::InitRuneff() {
    // An effect made earlier is only shown again, so repeated calls do not stack copies once it
    // exists.
    if (GameObject* run = Child(ModelTrans, "runeff")) {
        run->SetActive(true);
        return;
    }
    // The callback keeps a reference to the model instead of this, because the load may finish
    // after the unit is gone; the reference is checked before use.
    eng::Ref<GameObject> model = ModelTrans;
    ResourceManager::Instance().CreateResource("tx_01_12_effectpkg", [model](int32_t, const std::any&) {
        GameObject* tmpl = LoadedTemplate("tx_01_12_effectpkg");
        if (!tmpl || !model) return;
        Place(*tmpl, model.get(), {}, Vector3::one())->SetName("runeff");
    });
}

void BUnitbase::SetRunEffState(bool on) {
    if (GameObject* run = Child(ModelTrans, "runeff")) run->SetActive(on);
}

void BUnitbase::ShowEnemyAppearEffect() {
    eng::Ref<GameObject> root = RootTrans;
    ResourceManager::Instance().CreateResource("appear_effectpkg", [root](int32_t, const std::any&) {
        GameObject* tmpl = LoadedTemplate("appear_effectpkg");
        GameObject* head = Child(root, "m/model/point_tou");
        if (!tmpl || !head) return;
        GameObject::Destroy(Place(*tmpl, head, {25, 30, 0}, Vector3::one()), 2.0);
    });
}

void BUnitbase::ChangeBianYang() {
    eng::Ref<GameObject> root = RootTrans, model = ModelTrans;
    ResourceManager::Instance().CreateResource("qingwa_modelpkg", [root, model](int32_t, const std::any&) {
        GameObject* tmpl = LoadedTemplate("qingwa_modelpkg");
        if (!tmpl || !root) return;
        // The sign of the model's x scale tells which way it is flipped, and the copy gets the
        // same flip. Its name is what BianYangBack searches for to remove it.
        const bool mirrored = model && model->transform()->localScale.x < 0;
        Place(*tmpl, root.get(), {}, mirrored ? Vector3(-1, 1, 1) : Vector3(1, 1, 1))->SetName("qingwa");
        // The unit's own parts are hidden here and not before the load, so it stays visible until
        // the replacement is in place.
        for (const char* part : {"model", "shadow"})
            if (GameObject* go = Child(model, part)) go->SetActive(false);
    });
    AudioTools::PlaySound("p3_qingwa_soundpkg", 1.0f, false);
}

void BUnitbase::BianYangBack() {
    // Reverses ChangeBianYang for the looks only; the flag that stops the unit from acting is
    // cleared by RemoveAbnormalState.
    for (const char* part : {"model", "shadow"})
        if (GameObject* go = Child(ModelTrans, part)) go->SetActive(true);
    if (GameObject* frog = Child(RootTrans, "qingwa")) GameObject::Destroy(frog);
    eng::Ref<GameObject> root = RootTrans;
    ResourceManager::Instance().CreateResource("refresh_monster_effectpkg", [root](int32_t, const std::any&) {
        GameObject* tmpl = LoadedTemplate("refresh_monster_effectpkg");
        if (!tmpl || !root) return;
        GameObject::Destroy(Place(*tmpl, root.get(), {}, Vector3::one()), 2.0);
    });
}

void BUnitbase::SetAbnormalState(int32_t buffType) {
    if (buffType != BuffType_bianyang) return;
    bbianyang = true;
    // UpdateAI updates a skill only in the playskill state, so going to idle also halts the
    // current skill or walk. While the flag is set the cooldown stands still and no new skill
    // starts.
    ChangeAI(EAIState_AI_idle);
}

void BUnitbase::RemoveAbnormalState(int32_t buffType) {
    if (buffType == BuffType_bianyang) bbianyang = false;
}

void BUnitbase::SetShanbai(bool on) {
    BShanBaiState = on;
    // BHero makes the row's model name end in "_", so for a name "abc_" the sprite is "abc_-1"
    // when on and "abc_1" when off.
    if (ModelSprite && heroConfig) ModelSprite->SetSpriteName(heroConfig->Model() + (on ? "-1" : "1"));
}

void BUnitbase::setFace(bool mirrored) {
    EfaceType = mirrored ? 1 : 0;
    // Without a model just the facing is stored. Otherwise the scale is written whole from size,
    // which discards any other scale set on the model.
    if (!ModelTrans) return;
    const float s = static_cast<float>(size);
    ModelTrans->transform()->localScale = mirrored ? Vector3(-s, s, s) : Vector3(s, s, s);
}

// --- positions --------------------------------------------------------------------------------

Vector3 BUnitbase::Position() const {
    // Before the root exists the position lives in startPosition, which BHero::Instance then gives
    // to the new root.
    return RootTrans ? RootTrans->transform()->localPosition : startPosition;
}

void BUnitbase::SetPosition(Vector3 p) {
    if (RootTrans)
        RootTrans->transform()->localPosition = p;
    else
        startPosition = p;
}

void BUnitbase::SetPositionCell(int32_t row, int32_t column) {
    // The unit stands 20 below the tile centre and each row gets its own depth: row 2, column 3
    // gives x = 224, y = -180, z = -0.002. The y offset of 52 stays below the tile size of 64, so
    // GetPos finds the same cell again.
    SetPosition(Vector3(64.0f * static_cast<float>(column) + 32.0f, -64.0f * static_cast<float>(row) - 52.0f,
                        -0.001f * static_cast<float>(row)));
}

std::array<int32_t, 2> BUnitbase::GetPos() const {
    const Vector3 p = Position();
    // Integer division cuts to whole tiles and the sign is dropped afterwards: y = -180 gives row
    // 2 and x = 224 gives column 3.
    return {std::abs(static_cast<int32_t>(p.y) / 64), std::abs(static_cast<int32_t>(p.x) / 64)};
}

eng::Vector2 BUnitbase::GetVectorPos() const {
    const auto p = GetPos();
    return {static_cast<float>(p[0]), static_cast<float>(p[1])};
}

void BUnitbase::SetPosInt() {
    const auto p = GetPos();
    // Column + row * 100, so row 2, column 3 is 203. Codes stay unique only while columns are
    // below 100.
    PosInt = p[1] + p[0] * 100;
}

int32_t BUnitbase::GetCurrentPosInt() const {
    // With no scene object the stored PosIndex is returned, not a cell worked out from
    // startPosition.
    if (!RootTrans) return PosIndex;
    const auto p = GetPos();
    return p[1] + p[0] * 100;
}

eng::Transform* BUnitbase::GetPointShoot() const {
    if (GameObject* go =
            Child(RootTrans, "model/UnitRoot/Root/BodySet/P_Body/ArmSet/ArmR/P_RArm/P_Weapon/fazhangpos"))
        return go->transform();
    eng::Log::Error("GetPointShoot error id=" + std::to_string(ID));
    // A model without this weapon point falls back to the head point, which can itself be null.
    return GetPointTou();
}

eng::Transform* BUnitbase::GetPointTou() const {
    GameObject* go = Child(RootTrans, "point_tou");
    return go ? go->transform() : nullptr;
}

void BUnitbase::ReleaseUnit() {
    if (RootTrans) GameObject::Destroy(RootTrans.get());
    if (m_HudTextObj) GameObject::Destroy(m_HudTextObj.get());
    // The references are cleared right away so that later calls find no root or text widget, and
    // brelease makes DecHp ignore further damage.
    RootTrans.reset();
    m_HudTextObj.reset();
    m_HudTextComponent.reset();
    brelease = true;
}

// --- AI ---------------------------------------------------------------------------------------

void BUnitbase::ChangeAI(EAIState state) {
    // Death is final for this method: later requests, such as the idle at the end of a walk, are
    // dropped.
    if (AIState == EAIState_die) return;
    AIState = state;
    if (state == EAIState_die) {
        SetHP(0);
        // The kill is reported for enemies only, and one that is not a BHero is reported as null.
        if (bEnemy) GetMapBattleRun()->KillEnemyAddGold(dynamic_cast<BHero*>(this) ? this : nullptr);
        if (heroConfig) AudioTools::PlaySound(heroConfig->Die_sound(), 1.0f, false);
    } else if (state == EAIState_AI_playskill) {
        // The skill is picked on entering the state and kept in currentSkill, which UpdateAI then
        // drives. With no skill to pick, nothing is played.
        currentSkill = skillManager ? skillManager->GetSkill() : nullptr;
        if (currentSkill) currentSkill->OnPlay();
    }
}

void BUnitbase::UpdateAI() {
    switch (AIState) {
        case EAIState_Move:
            UpdateMove();
            break;
        case EAIState_HCMove:
            UpdateHCMove();
            break;
        case EAIState_AI_idle:
            UpdateCD();
            // A skill starts only when the unit is free to act, the wait is over and a skill is
            // ready. The target query stands last, so it runs only when everything else already
            // allows the skill.
            if (!bxuanyun && !bbianyang && CurrentCD <= 0 && skillManager && skillManager->BCouldUseSkill() &&
                !skillManager->SkillList.empty() && BCouldPlaySkill())
                ChangeAI(EAIState_AI_playskill);
            break;
        case EAIState_AI_hit:
            UpdateCD();
            break;
        case EAIState_AI_run:
            UpdateCD();
            UpdateAIMove();
            break;
        case EAIState_AI_playskill:
            if (currentSkill) currentSkill->Update();
            break;
        case EAIState_spani:
            // Rewrites the hit points on each update in this state, in which DecHp also refuses
            // damage.
            hp = 1 - random;
            break;
        default:
            break;
    }
    // Runs in every state, so the back bar still runs down after the unit has died.
    UpdateHpBarEff();
}

void BUnitbase::UpdateCD() {
    // Both conditions freeze the wait instead of resetting it, so it goes on from the same point
    // afterwards.
    if (bxuanyun || bbianyang) return;
    if (CurrentCD > 0) {
        CurrentCD = std::max(0.0f, CurrentCD - static_cast<float>(eng::Time::deltaTime()));
        // The bar shows the share still to wait: 0.5 left of 2 seconds fills a quarter.
        SetFill(MpBar, MaxCD > 0 ? CurrentCD / MaxCD : 0.0f);
    }
}

bool BUnitbase::BCouldPlaySkill() {
    const auto targets = GetMapBattleRun()->GetSkillAimTarget(this, SkillType, false);
    // No list and an empty list both mean that there is nobody to aim at.
    return targets && !targets->empty();
}

bool BUnitbase::StepToward(float radius) {
    const Vector3 p = Position();
    const Vector3 t = MoveDesPosition;
    const float step = MoveSpeed * static_cast<float>(eng::Time::deltaTime());
    const float d = Vector3::Distance(p, t);
    // Lands exactly on the target when it is within one step, which prevents overshooting and a
    // division by a distance of 0. Otherwise it goes step / d of the way: a step of 5 at a
    // distance of 20 covers a quarter.
    const Vector3 next = d <= step || d == 0 ? t : p + (t - p) * (step / d);
    SetPosition(next);
    return GlobalFunction::XZSqrMagnitude(next, t) < radius;
}

bool BUnitbase::NextPoint() {
    if (!HCMoveNodeList || HCMoveNodeList->empty()) return false;
    const eng::Vector2 p = HCMoveNodeList->front();
    // Points are taken off the front of the shared list itself, so a caller that keeps the pointer
    // sees it shrink as the unit walks.
    HCMoveNodeList->erase(HCMoveNodeList->begin());
    MoveDesPosition = Vector3(p.x, p.y, 0);
    return true;
}

void BUnitbase::MoveTo(Vector3 position, std::function<void()> end) {
    MoveDesPosition = position;
    // Replaces the end action of an earlier move, which is then not called for that move.
    m_movebackAction = std::move(end);
    ChangeAI(EAIState_Move);
}

void BUnitbase::ChangeToHCMove(std::shared_ptr<std::vector<eng::Vector2>> points, std::function<void()> end,
                               bool animated) {
    // An empty route changes nothing: the state, the end action and the current target all stay.
    if (!points || points->empty()) return;
    bMoveWithAni = animated;
    ChangeAI(EAIState_HCMove);
    m_movebackAction = std::move(end);
    HCMoveNodeList = std::move(points);
    // Takes the first point as the target at once; the list is known not to be empty here.
    NextPoint();
}

void BUnitbase::ChangeToAIMove(std::shared_ptr<std::vector<eng::Vector2>> points) {
    if (!points || points->empty()) return;
    bMoveWithAni = true;
    ChangeAI(EAIState_AI_run);
    // This walk has no end action, so one left from an earlier move is dropped.
    m_movebackAction = nullptr;
    HCMoveNodeList = std::move(points);
    NextPoint();
}

void BUnitbase::UpdateMove() {
    if (!StepToward(2)) return;
    // The state changes before the action runs, so an action that starts another move is not
    // overwritten by idle. It is called through a copy because MoveTo or ChangeToHCMove would
    // replace m_movebackAction while it is running.
    ChangeAI(EAIState_idle);
    if (auto end = m_movebackAction) end();
}

void BUnitbase::UpdateHCMove() {
    if (!StepToward(3)) return;
    // StepToward may report arrival a little early, so the unit is put exactly on the point before
    // it turns to the next one.
    SetPosition(MoveDesPosition);
    if (NextPoint()) return;
    // Reached after the last point. The flag given to ChangeToHCMove decides which idle state
    // follows, and the action again runs after the state change.
    ChangeAI(bMoveWithAni ? EAIState_idle : EAIState_HCIdle);
    if (auto end = m_movebackAction) end();
}

void BUnitbase::UpdateAIMove() {
    if (!StepToward(3)) return;
    SetPosition(MoveDesPosition);
    if (NextPoint()) return;
    // Back in AI idle, UpdateAI goes on checking whether a skill can start; nothing is called at
    // the end of this walk.
    ChangeAI(EAIState_AI_idle);
}
