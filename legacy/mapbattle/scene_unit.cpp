/*
 * Runs one unit of a scene: its walk along a list of points, facing, animation clips, texts over
 * the head, blood bar and labels, and the loading and release of its resources. Base and instance
 * resources load in separate counted stages, each with its own finish callback. UpdateUnitState
 * then drives the walk, which moves the root object and ends in the callback given to StartMove.
 * Most methods check the scene object they use and do nothing without it, so they may be called
 * before loading or after ReleaseResource. Load callbacks and timers hold a weak handle to the
 * unit, because they can outlive it. The last part animates a single floating text that grows,
 * fades and destroys itself.
 */
#include "legacy/mapbattle/scene_unit.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/game_camera.h"
#include "core/global_function.h"
#include "core/global_variable.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "engine/ui/follow_target.h"
#include "engine/ui/head_text.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "ui/motion_widgets.h"

using eng::GameObject;
using eng::Vector3;

void FaceCamera::LateUpdate() {
    // An orthographic camera looking down z: facing it is having no turn.
    transform()->localEulerAngles = Vector3();
}

Unit::Unit(int32_t uid, int32_t unitType) : m_iUniqueID(uid), m_eUnitType(unitType) {}

// Empties the shared cell behind the weak handles. A callback that has already locked its handle
// keeps the cell alive, but then reads null instead of a dead unit.
Unit::~Unit() {
    *self_ = nullptr;
}

// --- life and the path move -----------------------------------------------------------

void Unit::setLifeState(ELifeState state) {
    m_eunitStateLast = m_eUnitState;
    m_eUnitState = state;
}

// Only the Move state needs work per frame. Without a model the walk pauses: path and state stay
// as they are until a model is set.
void Unit::UpdateUnitState(float time) {
    if (m_eUnitState == ELifeState::Move && modelTransform) UpdateMoveState(time);
}

void Unit::StartMove(std::shared_ptr<std::vector<Vector3>> points, std::function<void()> end) {
    // A null or empty path is ignored: a walk in progress goes on, and `end` is not called.
    if (!points || points->empty()) return;
    // A walk in progress is closed first, so its callback runs before the new path and callback
    // replace the old ones. The callback is copied because it may itself change m_movebackAction
    // while it runs.
    if (m_eUnitState == ELifeState::Move) {
        setLifeState(ELifeState::Idle);
        if (auto old = m_movebackAction) old();
    }
    // The list is shared with the caller, not copied. UpdateMoveState erases each point it
    // reaches, so the caller's list shrinks too.
    m_vMovePath = std::move(points);
    m_movebackAction = std::move(end);
    setLifeState(ELifeState::Move);
}

// Ends the walk where the unit stands, without a jump to the last point. Remaining points stay in
// the list but are not walked, since UpdateUnitState acts only in Move. The callback is the same
// one a finished walk calls.
void Unit::StopMove() {
    setLifeState(ELifeState::Idle);
    if (auto end = m_movebackAction) end();
}

// Makes one step toward the first point of the list. Reaching the last point only empties the
// list; the switch to Idle and the callback follow on the next call.
void Unit::UpdateMoveState(float time) {
    if (!m_vMovePath || m_vMovePath->empty()) {
        setLifeState(ELifeState::Idle);
        // setLifeState has just recorded Move as the previous state; this overwrites it, so a
        // finished walk leaves Idle in both fields.
        m_eunitStateLast = ELifeState::Idle;
        // Runs after the state is Idle, so a callback that calls StartMove begins a fresh walk and
        // is not taken for an interrupted one. The copy keeps the function alive if StartMove
        // replaces the member.
        if (auto end = m_movebackAction) end();
        return;
    }
    const Vector3 t = m_vMovePath->front();
    const Vector3 p = Position();
    // With equal x, as in a purely vertical step, the unit keeps its facing.
    if (p.x > t.x)
        SetLeft();
    else if (p.x < t.x)
        SetRight();
    const float step = MoveSpeed * time;
    const float d = Vector3::Distance(p, t);
    // A point within one step is taken directly, which prevents overshooting and a division by a
    // zero distance. Otherwise the unit covers step / d of the way: speed 200 and time 0.05 give a
    // step of 10, so at distance 40 it moves a quarter of the way.
    const Vector3 next = d <= step || d == 0 ? t : p + (t - p) * (step / d);
    SetPosition(next);
    // Close is enough to count as reached. Way points in the middle may be passed slightly short,
    // and only the last one is snapped to exactly, so the walk ends on its true target.
    if (GlobalFunction::XZSqrMagnitude(next, t) < 2) {
        if (m_vMovePath->size() == 1) SetPosition(t);
        m_vMovePath->erase(m_vMovePath->begin());
    }
}

// --- facing ---------------------------------------------------------------------------------

void Unit::SetLeft() {
    // Turning is done by mirroring x. Type 0 is unmirrored when facing right, the other types when
    // facing left, so SetLeft and SetRight are exact opposites per type. The whole scale is
    // written, so a size given to SetScale lasts only until the next turn.
    if (rootTransform)
        rootTransform->transform()->localScale = m_eUnitType == 0 ? Vector3(-1, 1, 1) : Vector3(1, 1, 1);
}

void Unit::SetRight() {
    if (rootTransform)
        rootTransform->transform()->localScale = m_eUnitType == 0 ? Vector3(1, 1, 1) : Vector3(-1, 1, 1);
}

// Compares local positions, so both roots need the same parent space. With equal x the unit turns
// left.
void Unit::FaceToUnit(const Unit& u) {
    if (!rootTransform || !u.rootTransform) return;
    if (rootTransform->transform()->localPosition.x < u.rootTransform->transform()->localPosition.x)
        SetRight();
    else
        SetLeft();
}

// --- clips --------------------------------------------------------------------------------------

void Unit::PlayAnimation(const std::string& name) {
    // ReleaseResource sets the flag, so no clip is started on a released unit. An unknown clip
    // name leaves the current clip running.
    if (isReleaseResource || !m_Animation) return;
    if (m_Animation->GetClip(name)) m_Animation->CrossFade(name, GlobalVariable::ANIM_CROSS_TIME + 0.3f);
}

void Unit::PlayAnim(const std::vector<std::string>& names) {
    // The old queue is dropped before any check, so clips of an earlier call cannot follow this
    // one. The first name starts now, the rest are queued, even when the first has no clip.
    m_PlaytAnimLst.clear();
    if (!m_Animation || names.empty()) return;
    if (m_Animation->GetClip(names[0])) m_Animation->CrossFade(names[0], GlobalVariable::ANIM_CROSS_TIME);
    for (size_t i = 1; i < names.size(); ++i) m_PlaytAnimLst.push_back(names[i]);
}

void Unit::PlayAnim(const std::string& name, float time, bool) {
    if (!m_Animation) return;
    m_Animation->CrossFade(name, GlobalVariable::ANIM_CROSS_TIME);
    // The start time is capped at the clip's length: 3 seconds into a 2 second clip becomes 2.
    if (eng::AnimationState* s = m_Animation->State(name)) s->time = std::min(time, s->length());
}

void Unit::StopAnim(const std::string& name) {
    if (!m_Animation) return;
    if (name.empty())
        m_Animation->Stop();
    else
        m_Animation->Stop(name);
}

void Unit::SetAnimTime(const std::string& name, float time) {
    if (!m_Animation) return;
    if (eng::AnimationState* s = m_Animation->State(name)) s->time = time;
}

void Unit::SetAnimSpeed(const std::string& name, float speed) {
    if (!m_Animation) return;
    if (eng::AnimationState* s = m_Animation->State(name)) s->speed = speed;
}

float Unit::GetAnimCurrTime(const std::string& name) {
    eng::AnimationState* s = m_Animation ? m_Animation->State(name) : nullptr;
    return s ? s->time : 0;
}

float Unit::GetAnimTime(const std::string& name) {
    eng::AnimationState* s = m_Animation ? m_Animation->State(name) : nullptr;
    return s ? s->length() : 0;
}

// An empty or unknown name asks whether anything is playing at all.
bool Unit::IsPlaying(const std::string& name) const {
    if (!m_Animation) return false;
    if (name.empty() || !m_Animation->GetClip(name)) return m_Animation->isPlaying();
    return m_Animation->IsPlaying(name);
}

// Differs from IsPlaying when there is nothing to ask about: an empty name or a missing animation
// answers true here.
bool Unit::isPlaying(const std::string& name) const {
    if (name.empty() || !m_Animation) return true;
    return IsPlaying(name);
}

void Unit::EnableAnim(bool on) {
    if (!m_Animation) return;
    for (const auto& s : m_Animation->states())
        if (eng::AnimationState* st = m_Animation->State(s.name)) st->enabled = on;
}

void Unit::InitAnimation(const std::string& resource, const std::string& clip) {
    InitAnimationOnce(resource, clip, true);
}

// Copies one clip from a loaded holder object into the unit's own animation. The holder is
// instantiated once and reused, so later calls search that same holder, whatever resource they
// name, until ReleaseAni drops it.
void Unit::InitAnimationOnce(const std::string& resource, const std::string& clip, bool mayRequest) {
    if (!animObj) {
        aniName = resource;
        auto res = ResourceManager::Instance().GetResource(resource);
        if (auto* tmpl = dynamic_cast<GameObject*>(res.get()))
            animObj = GameObject::Instantiate(*tmpl);
        else
            eng::Log::Error(" ResourceManager.Instance.GetResource  null " + resource);
    }
    if (animObj) {
        auto* holder = animObj->GetComponentInChildren<eng::Animation>(true);
        // From here on nothing is requested: a holder that lacks the clip ends the call quietly,
        // since loading it again would give the same result.
        if (!holder || !m_Animation) return;
        for (const auto& s : holder->states()) {
            if (s.name != clip) continue;
            if (eng::AnimationState* st = holder->State(s.name)) st->layer = 0;
            m_Animation->AddClip(s.clip, clip);
            return;
        }
        return;
    }
    eng::Log::Error("anipkg  error  name=" + resource);
    // One request: a resource that arrives without a holder is not asked for again.
    if (!mayRequest) return;
    // The load may finish after the unit is gone, hence the weak handle. The retry passes false,
    // so it cannot ask again.
    std::weak_ptr<Unit*> weak = self_;
    ResourceManager::Instance().CreateResource(resource, [weak, resource, clip](int32_t, const std::any&) {
        if (auto self = weak.lock(); self && *self) (*self)->InitAnimationOnce(resource, clip, false);
    });
}

// --- head text ---------------------------------------------------------------------------------

void Unit::CreateHudTextComponent() {
    // When the template is not loaded yet this returns with nothing set, and the next head text
    // tries again.
    auto res = ResourceManager::Instance().GetResource(GlobalVariable::HudTextName);
    auto* tmpl = dynamic_cast<GameObject*>(res.get());
    if (!tmpl) return;
    GameObject* text = GameObject::Instantiate(*tmpl);
    m_HudTextObj = text;
    m_HudTextComponent = text->GetComponentInChildren<eng::ui::UIHeadText>(true);
    // The text hangs under an object of its own that follows the head point, not under the unit's
    // root. ReleaseResource therefore has to destroy it separately.
    GameObject* holder = GameObject::Create(std::to_string(m_iUniqueID) + "_blood");
    holder->layer = text->layer;
    m_HudTextHolder = holder;
    text->transform()->SetParent(holder->transform());
    text->transform()->localScale = Vector3::one();
    auto* follow = holder->AddComponent<eng::ui::UIFollowTarget>();
    eng::Transform* bind = getBindPoint(GlobalVariable::V_UNIT_HEAD_POINT);
    if (!bind) eng::Log::Error("AddHeadTextInfo   getBindPoint==null ");
    follow->target = bind ? bind->gameObject() : nullptr;
    follow->childText = text;
    if (GameCamera* cam = GlobalScripts::Instance().mGameCamera()) follow->gameCamera = cam->GetCamera();
}

void Unit::AddHeadText(int32_t colorType, const std::string& text) {
    if (!m_HeadText) return;
    if (!m_HudTextComponent) CreateHudTextComponent();
    if (m_HudTextComponent) m_HudTextComponent->Add(text, colorType, 0.0f);
}

// Builds text and colour from the kind and the value. HP with -25 shows "-25" in colour 1, or
// colour 2 when big; HP with 30 shows "30" in colour 0.
void Unit::AddHeadTextInfo(EHeroHeadTextLevel level, int32_t value, bool big, int32_t) {
    if (!m_HeadText) return;
    if (!m_HudTextComponent) CreateHudTextComponent();
    if (!m_HudTextComponent) return;
    int32_t colour = 0;  // AddHp
    std::string prefix;
    if (level == EHeroHeadTextLevel::Miss) {
        colour = 3;  // Miss
        prefix = "闪避";
    }
    // Zero gives no digits, so a miss with value 0 shows only its word.
    const std::string number = value == 0 ? std::string() : std::to_string(value);
    if (level == EHeroHeadTextLevel::HP && value < 0) colour = big ? 2 : 1;  // DecRage, DecHp
    m_HudTextComponent->Add(prefix + number, colour, 0.0f, big);
}

// --- blood bar and labels ---------------------------------------------------------------------

void Unit::SetBloodBar(float fill) {
    if (m_BloodBar) m_BloodBar->fillAmount = fill;
}

void Unit::VisibelBloodBar(bool on) {
    if (m_BloodBarObj) m_BloodBarObj->SetActive(on);
}

void Unit::SetBloodBarColor(EBloodBarType type) {
    if (!m_BloodBar) return;
    struct Look {
        const char* sprite;
        int w, h, bgW, bgH;  // 0: size unchanged
    };
    // Indexed by the value of EBloodBarType, so the rows must keep the order of that enum. The
    // background is 2 larger than the bar both ways, such as 80 x 10 around 78 x 8.
    static const Look looks[] = {
        {"jindutiao_zhandou_08", 78, 8, 80, 10},
        {"jindutiao_zhandou_08", 0, 0, 0, 0},
        {"jindutiao_zhandou_09", 108, 8, 110, 10},
        {"jindutiao_zhandou_07", 108, 8, 110, 10},
    };
    const auto i = static_cast<size_t>(type);
    // The cast to an unsigned type turns a negative value into a huge one, so this single test
    // rejects both ends.
    if (i >= std::size(looks)) return;
    const Look& l = looks[i];
    m_BloodBar->SetSpriteName(l.sprite);
    if (l.w == 0) return;
    m_BloodBar->SetDimensions(l.w, l.h);
    if (m_BloodBarBG) m_BloodBarBG->SetDimensions(l.bgW, l.bgH);
}

void Unit::VisibleName(bool on) {
    if (m_NameLab) m_NameLab->gameObject()->SetActive(on);
}

void Unit::VisibleTitle(bool on) {
    if (m_TitleLab) m_TitleLab->gameObject()->SetActive(on);
}

void Unit::SetName(const std::string& name) {
    if (m_NameLab) m_NameLab->SetText(name);
}

std::string Unit::GetName() const {
    return m_NameLab ? m_NameLab->text() : std::string();
}

void Unit::SetNameColor(eng::Color c) {
    if (m_NameLab) m_NameLab->color = c;
}

void Unit::SetNameSize(int size) {
    if (m_NameLab) m_NameLab->fontSize = size;
}

void Unit::SetTitle(const std::string& title) {
    if (m_TitleLab) m_TitleLab->SetText(title);
}

void Unit::ResetTitle(const std::string& title) {
    SetTitle(title);
}

void Unit::SetHeadInfoPosition(float y) {
    // Only the first height is kept in lastheight; later calls move the name and the bar but leave
    // it alone. A y of 2 puts the name at 2.05 and the bar at 2.22.
    if (!headHeightSet_) {
        lastheight = y;
        headHeightSet_ = true;
    }
    if (m_NameLab) m_NameLab->transform()->localPosition.y = y + 0.05f;
    if (m_BloodBarObj) m_BloodBarObj->transform()->localPosition.y = y + 0.22f;
}

void Unit::SetNameTitleLookCam(bool on) {
    for (eng::ui::UILabel* l : {m_NameLab.get(), m_TitleLab.get()}) {
        if (!l) continue;
        auto* face = l->gameObject()->GetComponent<FaceCamera>();
        if (face) face->SetEnabled(on);
        // Once FaceCamera is off nothing straightens the label any more, so its turn is cleared
        // here.
        if (!on) l->transform()->localEulerAngles = Vector3();
    }
}

// --- transforms --------------------------------------------------------------------------------

Vector3 Unit::Position() const {
    // Without a root, before loading or after release, the answer is tempPosition. SetPosition
    // does not write that field, so a position set in that time is not kept.
    return rootTransform ? rootTransform->transform()->localPosition : tempPosition;
}

void Unit::SetPosition(Vector3 p) {
    if (rootTransform) rootTransform->transform()->localPosition = p;
}

Quaternion Unit::Rotation() const {
    if (!rootTransform) return Quaternion{};
    return Quaternion::Euler(Vector3(0, 0, rootTransform->transform()->worldRotationZ()));
}

Vector3 Unit::Scale() const {
    return rootTransform ? rootTransform->transform()->localScale : Vector3();
}

void Unit::SetScale(Vector3 s) {
    if (rootTransform) rootTransform->transform()->localScale = s;
}

void Unit::SetModelTrans(GameObject* go) {
    modelTransform = go;
    if (!go) return;
    // Puts the unit's id on the model, so code that holds only the scene object can find which
    // unit it belongs to.
    go->GetOrAddComponent<UnitHost>()->OwnerUID = m_iUniqueID;
}

eng::Transform* Unit::getBindPoint(const std::string& name) const {
    auto it = m_BindPoint.find(name);
    if (it == m_BindPoint.end() || !it->second) return nullptr;
    return it->second->transform();
}

// Searches depth first and returns the first match. Objects that share the start object's name are
// skipped, so asking for that name itself gives null.
eng::Transform* Unit::findChildTransform(eng::Transform* t, const std::string& name) {
    if (!t) return nullptr;
    const std::string& own = t->gameObject()->name();
    std::function<eng::Transform*(eng::Transform*)> walk = [&](eng::Transform* x) -> eng::Transform* {
        const std::string& n = x->gameObject()->name();
        if (n != own && n == name) return x;
        for (int i = 0; i < x->childCount(); ++i)
            if (eng::Transform* found = walk(x->GetChild(i))) return found;
        return nullptr;
    };
    return walk(t);
}

// --- loading and release -------------------------------------------------------------------------

void Unit::LoadBaseResources(ResourceLoadFinish callback, std::any param) {
    // Counter and callback must be set before the first request, because a refused name counts as
    // arrived inside the loop. With three names and one refused, the count is 1 from the refusal
    // and the two loads bring it to 3.
    m_iLoadBaseCount = 0;
    m_LoadBaseCallback = std::move(callback);
    m_LoadBaseCallbackParam = std::move(param);
    if (m_BaseResourceList.empty()) {
        if (m_LoadBaseCallback) m_LoadBaseCallback(m_LoadBaseCallbackParam);
        return;
    }
    std::weak_ptr<Unit*> weak = self_;
    // Iterates over a copy, since the finish callback can run inside the loop and may change the
    // member list.
    const auto names = m_BaseResourceList;
    for (const auto& n : names) {
        const int32_t id = ResourceManager::Instance().CreateResource(n, [weak](int32_t, const std::any&) {
            if (auto self = weak.lock(); self && *self) (*self)->BaseArrived();
        });
        // Refused or not found: no call back will come, so it counts now.
        if (id <= 0) BaseArrived();
    }
}

void Unit::BaseArrived() {
    // Compares with the current list, so the list must not change while loads are pending.
    // Equality makes the callback run on the last arrival only.
    if (++m_iLoadBaseCount == static_cast<int32_t>(m_BaseResourceList.size()) && m_LoadBaseCallback)
        m_LoadBaseCallback(m_LoadBaseCallbackParam);
}

void Unit::LoadInstanceResrouces(ResourceLoadFinish callback, std::any param) {
    m_iLoadInstanceCount = 0;
    m_LoadInstanceCallback = std::move(callback);
    m_LoadInstanceCallbackParam = std::move(param);
    if (m_InstanceResourceList.empty()) {
        // Nothing to wait for: the stage is done at once.
        m_iLoadInstanceCount = -1;
        InstanceArrived();
        return;
    }
    std::weak_ptr<Unit*> weak = self_;
    const auto names = m_InstanceResourceList;
    for (const auto& n : names) {
        const int32_t id = ResourceManager::Instance().CreateResource(n, [weak](int32_t, const std::any&) {
            if (auto self = weak.lock(); self && *self) (*self)->InstanceArrived();
        });
        if (id <= 0) InstanceArrived();
    }
}

void Unit::InstanceArrived() {
    if (++m_iLoadInstanceCount != static_cast<int32_t>(m_InstanceResourceList.size()) ||
        !m_LoadInstanceCallback)
        return;
    // Units with a positive index finish one after another, 0.15 seconds apart: index 4 waits 0.6
    // seconds. Index 0 or below finishes at once.
    if (MonsterIndex > 0) {
        std::weak_ptr<Unit*> weak = self_;
        TimerManager::Instance().Schedule(static_cast<float>(MonsterIndex) * 0.15f,
                                          TimerTickCallback([weak](Timer* t) {
                                              TimerManager::Instance().Dispose(t->onTimerTick);
                                              auto self = weak.lock();
                                              Unit* u = self ? *self : nullptr;
                                              // During the delay the unit may have gone, or the
                                              // callback may have been used up.
                                              if (!u || !u->m_LoadInstanceCallback) return;
                                              auto cb = std::move(u->m_LoadInstanceCallback);
                                              u->m_LoadInstanceCallback = nullptr;
                                              cb(u->m_LoadInstanceCallbackParam);
                                          }),
                                          true);
        return;
    }
    // The callback is taken out and cleared before the call, so it runs once and may itself start
    // another instance load without its new callback being wiped afterwards.
    auto cb = std::move(m_LoadInstanceCallback);
    m_LoadInstanceCallback = nullptr;
    cb(m_LoadInstanceCallbackParam);
}

// Takes down the scene side of the unit while the object itself lives on. Each handle is reset
// after its object is destroyed, so a second call finds nothing left to destroy.
void Unit::ReleaseResource(bool) {
    m_eUnitState = ELifeState::None;
    if (m_Animation) m_Animation->Stop();
    isReleaseResource = true;
    if (rootTransform) GameObject::Destroy(rootTransform.get());
    rootTransform.reset();
    if (m_HudTextHolder) GameObject::Destroy(m_HudTextHolder.get());
    m_HudTextHolder.reset();
    // Also keeps late loads from finishing the stage: they raise the count to 1 or more, which no
    // longer matches a list of size 0.
    m_InstanceResourceList.clear();
    if (m_HudTextObj) GameObject::Destroy(m_HudTextObj.get());
    m_HudTextObj.reset();
    m_HudTextComponent.reset();
    m_BindPoint.clear();
    ReleaseAni();
    for (const auto& n : otherResourceList) ResourceManager::Instance().ReleaseResource(n);
    otherResourceList.clear();
}

void Unit::ReleaseAni() {
    if (animObj) GameObject::Destroy(animObj.get());
    animObj.reset();
}

// --- one head text ----------------------------------------------------------------------------------

void UnitHeadText::Grow() {
    // First phase: grows to m_fScale times the original scale in the share of Durtime that
    // m_TS1Prop leaves. A Durtime of 0.4 with a share of 0.25 gives 0.3 seconds. Its end starts
    // ShrinkAndFade.
    auto* t = eng::ui::TweenScale::Begin(gameObject(), Durtime * (1 - m_TS1Prop), mVOldScale * m_fScale);
    t->method = eng::ui::UITweener::Method::EaseOut;
    t->SetOnFinished(eng::Callback<void()>::Bind(this, &UnitHeadText::ShrinkAndFade));
}

// Shrinks and fades at the same time. Both tweens wait Alivetime first, so the text stands at full
// size for that long.
void UnitHeadText::ShrinkAndFade() {
    auto* s = eng::ui::TweenScale::Begin(gameObject(), fadeOutTime, mVOldScale * ScaleFromFactor);
    s->delay = Alivetime;
    // Clears the handler set by Grow; if Begin hands back the same tween, its end would otherwise
    // start this phase again.
    s->SetOnFinished(nullptr);
    s->ResetToBeginning();
    auto* a = eng::ui::TweenAlpha::Begin(gameObject(), fadeOutTime, 0.0f);
    a->delay = Alivetime;
    a->ResetToBeginning();
    eng::Ref<UnitHeadText> self(this);
    // Only the fade leads on to removal, after another wait of Alivetime. With 0.5 for Alivetime
    // and 0.3 for fadeOutTime, the text is removed about 1.3 seconds after this phase began. The
    // references are tested at each stage because the text can be destroyed earlier, for instance
    // along with its unit.
    a->SetOnFinished(eng::Callback<void()>([self] {
        if (!self) return;
        eng::Ref<UnitHeadText> again = self;
        TimerManager::Instance().Schedule(self->Alivetime, TimerTickCallback([again](Timer* t) {
                                              // Copied to a local before Dispose, so the reference
                                              // does not depend on the captures of the callback
                                              // being disposed of.
                                              eng::Ref<UnitHeadText> target = again;
                                              TimerManager::Instance().Dispose(t->onTimerTick);
                                              if (target) target->DelayHide();
                                          }),
                                          true);
    }));
}

void UnitHeadText::DelayHide() {
    // Hidden first, so the text is out of sight even if the destruction takes effect later.
    gameObject()->SetActive(false);
    GameObject::Destroy(gameObject());
}
