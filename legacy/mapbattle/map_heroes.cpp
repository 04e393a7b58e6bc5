/*
 * Builds map units in the scene from design rows and handles their death and revival. A BHero
 * takes its model name from its HeroConfig row on construction, and LoadAndInstance requests that
 * model. Once it is loaded, Instance copies the shared base object, puts the model inside it and
 * leaves the unit idle at full hit points. The references set there, RootTrans and ModelTrans, are
 * what the common unit code works on afterwards. A CallUnit takes its attributes from ParentUnit,
 * which has to be set before InitAtt.
 */
#include "legacy/mapbattle/map_heroes.h"

#include "config/data_manager.h"
#include "core/resource_manager.h"
#include "engine/log.h"
#include "engine/render.h"
#include "legacy/mapbattle/map_run.h"
#include "legacy/mapbattle/unit_skill.h"
#include "ui/effect_widgets.h"

using eng::GameObject;
using eng::Vector3;

BHero::BHero(int32_t designId, int32_t unitId) {
    ID = designId;
    unitType = EUnitType::Hero;
    UID = unitId;
    skillManager = std::make_unique<SkillManager>(this);
    heroConfig = DataManager::Instance().GetHeroData(designId);
    // Without a row the unit still exists, but modelstr stays empty and LoadAndInstance then logs
    // and stops.
    if (!heroConfig) {
        eng::Log::Error("heroConfig= null id=" + std::to_string(designId));
        return;
    }
    const std::string& model = heroConfig->Model();
    // The design row is shared: the suffix is added once for every later unit.
    if (model.empty() || model.back() != '_') heroConfig->SetModel(model + "_");
    modelstr = heroConfig->Modelbase();
}

void BHero::LoadAndInstance() {
    if (modelstr.empty()) {
        eng::Log::Error("BHero LoadAndInstance: no model for id=" + std::to_string(ID));
        return;
    }
    // The load may finish after the unit is gone, so the callback holds a weak handle to a slot
    // that the unit's destructor sets to null, and does nothing when either check fails.
    std::weak_ptr<BUnitbase*> weak = Weak();
    ResourceManager::Instance().CreateResource(modelstr, [weak](int32_t, const std::any&) {
        if (auto self = weak.lock(); self && *self) static_cast<BHero*>(*self)->Instance();
    });
}

void BHero::LoadAndOnlyInstance() {
    if (!modelstr.empty()) ResourceManager::Instance().CreateResource(modelstr);
}

void BHero::EnemyLoadAndInstance() {
    LoadAndOnlyInstance();
}

void BHero::Instance() {
    // Both templates must be loaded by now. LoadAndInstance requests modelstr alone, so the base
    // package has to be loaded separately beforehand.
    GameObject* model = LoadedTemplate(modelstr);
    GameObject* base = LoadedTemplate("unitbase_modelpkg");
    if (!model || !base) {
        eng::Log::Error("BHero Instance: " + std::string(!model ? modelstr : "unitbase_modelpkg") +
                        " is not loaded, id=" + std::to_string(ID));
        return;
    }
    GameObject* root = GameObject::Instantiate(*base, GetMapBattleRun()->unit_transform());
    root->transform()->localScale = Vector3::one();
    root->SetName("hero_" + std::to_string(UID));
    root->transform()->localPosition = startPosition;
    GameObject* m = GameObject::Instantiate(*model, root);
    const float s = static_cast<float>(size);
    m->transform()->localScale = Vector3(s, s, s);
    m->transform()->localPosition = Vector3();
    m->SetName("model");
    m->SetActive(true);
    ModelTrans = m;
    GameObject* head = GameObject::Create("point_tou", root);
    head->transform()->localPosition = Vector3(0, 40, 0);
    Point_tou_trans = head;
    RootTrans = root;
    ChangeAI(EAIState_idle);
    // setFace writes the model's scale, so it must follow the assignment of ModelTrans.
    setFace(unitType == EUnitType::Hero);
    SetHP(MaxHp());
    SetMP(0);
    UpdateHpBar();
}

void BHero::OnDie() {
    if (buffManager) buffManager->RemoveCDBuff();
}

void BHero::DieRelease() {
    if (RootTrans) GameObject::Destroy(RootTrans.get());
}

void BHero::ReviveHero(float fraction) {
    // IncHp refuses a unit at 0 hit points, hence the 1 first: with a maximum of 200 and a
    // fraction of 0.5 the unit ends at 101.
    SetHP(1);
    IncHp(static_cast<int32_t>(static_cast<float>(MaxHp()) * fraction), nullptr, false, "HealOne_effectpkg");
    if (RootTrans) RootTrans->SetActive(true);
}

CallUnit::CallUnit(int32_t, int32_t) {}

void CallUnit::LoadAndInstance(std::function<void()> end) {
    if (modelstr.empty()) {
        eng::Log::Error("CallUnit LoadAndInstance: no model");
        return;
    }
    ResourceManager::Instance().CreateResource(modelstr, [end](int32_t, const std::any&) {
        if (end) end();
    });
}

void CallUnit::InitAtt(float fraction) {
    if (!ParentUnit) {
        eng::Log::Error("CallUnit InitAtt: no parent unit");
        return;
    }
    // Copies the parent's base values without its added ones, each cut to a whole number: 25 at a
    // fraction of 0.5 gives 12.
    for (size_t i = 0; i < ParentUnit->baseAtt.size() && i < baseAtt.size(); ++i)
        baseAtt[i] = static_cast<int32_t>(static_cast<float>(ParentUnit->baseAtt[i]) * fraction);
    SetHP(MaxHp());
    SetMP(0);
}

void CallUnit::InitAtt2() {
    baseAtt.assign(EAID_max, 0);
    SetHP(MaxHp());
    SetMP(0);
}

void CallUnit::ChangeMat() {
    if (!modelt) return;
    try {
        // The engine has no skinned meshes: the first mesh renderer is the model's.
        auto* renderer = modelt->GetComponentInChildren<eng::MeshRenderer>(true);
        if (!renderer) return;
        GameObject* go = renderer->gameObject();
        // A fader from an earlier call is switched off and on again instead of adding a second one
        // to the same object.
        if (auto* fader = go->GetComponent<ChangeMatColor>()) {
            fader->SetEnabled(false);
            fader->SetEnabled(true);
            return;
        }
        auto* fader = go->AddComponent<ChangeMatColor>();
        fader->StartColor = fader->EndColor = eng::Color(1, 1, 1, 1);
        fader->StayColor = fader->MaxColor = eng::Color(1, 0, 0, 1);
        fader->FadeInTime = 0.1f;
        fader->Durtime = 0;
        fader->FadeOutTime = 0.1f;
        fader->MaxStayTime = 0;
        fader->MaxFadeStayTime = 0.025f;
    } catch (const std::exception&) {
        // A failed flash is only a missed effect.
    }
}
