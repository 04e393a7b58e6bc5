/*
 * Runs the life of a tree of game objects: making, cloning, moving, activating and destroying
 * them, and calling their components' hooks on the way. Parents own children and objects own
 * components through shared_ptr, while the links back up are raw pointers. A change of activity
 * first outdates the cached activeSelf chains, then RunActivationHooks walks the subtree. What is
 * destroyed is flagged, gets its last hooks and goes to World's Bury. Coroutines, type ids and the
 * memory pool for components are here as well.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

namespace {
// A lifecycle hook that throws is logged and the engine goes on, so that one
// faulty component cannot leave a tree half activated or half destroyed.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (...) {
        Log::CurrentException();
    }
}

// The activity version is bumped when an object's own activity or its parent
// changes, or it is destroyed: only these change the cached chain of
// activeSelf flags (a new object has none cached yet), so making objects and
// adding components keep the cache.
void ActivityChanged() {
    ++detail::activityVersion;
    detail::TreeChanged();
}
}  // namespace

// --- routines ------------------------------------------------------------------

bool Routine::Tick() {
    // Resumes the coroutine once if its wait is over. True means it has more to do, false that it
    // is finished, failed or empty and can be dropped.
    if (!h_ || h_.done()) return false;
    auto& p = h_.promise();
    if (p.ready && !p.ready()) return true;
    // Cleared before the resume, since the body sets the condition of its next wait while it runs;
    // clearing it afterwards would wipe that out.
    p.ready = nullptr;
    h_.resume();
    // An error ends the routine: it is logged here and the caller sees false, as for a normal
    // finish.
    if (p.error) {
        auto e = p.error;
        p.error = nullptr;
        Log::Exception(e);
        return false;
    }
    return !h_.done();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    // Fixes the wake-up time once instead of counting down: at time 10 with 2 seconds, the first
    // tick at 12 or later resumes it. kEpsilon lets a clock that rounding leaves just short of 12
    // count too.
    double until = Time::time() + seconds;
    h.promise().ready = [until] { return Time::time() + Time::kEpsilon >= until; };
}
void NextFrame::await_suspend(Routine::Handle h) const {
    int64_t frame = Time::frameCount();
    // Strictly greater, so a second tick within the same frame does not resume it.
    h.promise().ready = [frame] { return Time::frameCount() > frame; };
}
bool WhileLoading::await_ready() const noexcept {
    // With no load running the coroutine does not suspend at all but goes straight on.
    return !World::Get().IsLoading();
}
void WhileLoading::await_suspend(Routine::Handle h) const {
    h.promise().ready = [] { return !World::Get().IsLoading(); };
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    h.promise().ready = condition;
}

// --- components ------------------------------------------------------------------

uint32_t detail::NextTypeId() {
    // Ids start at 1. Relaxed order is enough, as the counter only has to give distinct numbers
    // and guards no other data.
    static std::atomic<uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

uint32_t detail::RuntimeTypeId(const std::type_info& t) {
    static std::mutex mutex;
    static std::unordered_map<std::type_index, uint32_t> ids;
    std::lock_guard lock(mutex);
    // The 0 is a placeholder that shows only under the lock: a type seen for the first time draws
    // its id at once, and later calls find that same id.
    auto [it, added] = ids.try_emplace(std::type_index(t), 0);
    if (added) it->second = NextTypeId();
    return it->second;
}

std::atomic<int32_t>* detail::CastRow(uint32_t want) {
    // Rows are made once and never freed, so a reader needs no lock.
    static std::atomic<std::atomic<int32_t>*> rows[kCastTableSize];
    // Ids past the table's size have no row, so callers must handle null.
    if (want >= kCastTableSize) return nullptr;
    std::atomic<int32_t>* row = rows[want].load(std::memory_order_acquire);
    if (row) return row;
    auto* made = new std::atomic<int32_t>[kCastTableSize];
    // Filled before the pointer is published, so another thread that loads the row never sees
    // unset cells.
    for (uint32_t i = 0; i < kCastTableSize; ++i) made[i].store(kCastUnknown, std::memory_order_relaxed);
    // Two threads may build the same row. The first to swap its pointer in wins; for the other the
    // failed exchange loads the winner's pointer into row, and it deletes its own copy.
    if (rows[want].compare_exchange_strong(row, made, std::memory_order_acq_rel)) return made;
    delete[] made;
    return row;
}

// --- the components' pool --------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define QORV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QORV_ASAN 1
#endif
#endif

detail::BlockPool::~BlockPool() {
    // Frees whole slabs, so no block cut from them may still be in use. Blocks above kLargest are
    // not recorded here and must be freed on their own.
    for (void* s : slabs_) ::operator delete(s);
}

void* detail::BlockPool::Allocate(size_t bytes) {
    // Free picks its branch and its list from the byte count as well, so a block must be freed
    // with the size it was allocated with.
    if (bytes > kLargest) return ::operator new(bytes);
    // Rounds up to whole grains: if kGrain were 16, 40 bytes would give (40 + 15) / 16 = 3, a
    // 48-byte block.
    const size_t cls = (bytes + kGrain - 1) / kGrain;
    std::lock_guard lock(mutex_);
    auto& list = free_[cls];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    const size_t size = cls * kGrain;
    // When the rest of the current slab is too short, that tail is left unused and a new slab
    // begins.
    if (static_cast<size_t>(end_ - cursor_) < size) {
        // Makes room first, so that push_back cannot throw once the slab is allocated and leak it.
        slabs_.reserve(slabs_.size() + 1);
        cursor_ = static_cast<char*>(::operator new(kSlab));
        end_ = cursor_ + kSlab;
        slabs_.push_back(cursor_);
    }
    void* p = cursor_;
    cursor_ += size;
    return p;
}

void detail::BlockPool::Free(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes > kLargest) return ::operator delete(p);
    std::lock_guard lock(mutex_);
    try {
        free_[(bytes + kGrain - 1) / kGrain].push_back(p);
    } catch (...) {
        // No room to remember the block: it stays in its slab unused.
    }
}

#ifndef QORV_ASAN
namespace {
detail::BlockPool& ComponentPool() {
    // Never destroyed: components may be freed by other statics' destructors.
    static auto* pool = new detail::BlockPool;
    return *pool;
}
}  // namespace
#endif

void* detail::AllocateComponentBlock(size_t bytes) {
#ifdef QORV_ASAN
    // Under AddressSanitizer each component gets a heap block of its own, so that use after free
    // is reported; the pool would hand the memory out again unnoticed.
    return ::operator new(bytes);
#else
    return ComponentPool().Allocate(bytes);
#endif
}

void detail::FreeComponentBlock(void* p, size_t bytes) noexcept {
#ifdef QORV_ASAN
    ::operator delete(p, bytes);
#else
    ComponentPool().Free(p, bytes);
#endif
}

Component::~Component() = default;

Transform* Component::transform() const {
    return owner_ ? owner_->transform() : nullptr;
}
const std::string& Component::name() const {
    // The function returns a reference, so the empty name for a component without an owner has to
    // outlive the call.
    static const std::string empty;
    return owner_ ? owner_->name() : empty;
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // Stored even when no hook may run now: RunActivationHooks reads it once the object becomes
    // active.
    enabled_ = on;
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
    // enableFired_ pairs the hooks: OnDisable follows only an OnEnable that was called, and
    // neither runs twice in a row. It is set before the call, so a hook that toggles the component
    // again sees the new state.
    if (on && awoken_ && !enableFired_) {
        enableFired_ = true;
        Guarded([&] { OnEnable(); });
    } else if (!on && enableFired_) {
        enableFired_ = false;
        Guarded([&] { OnDisable(); });
    }
}

void Component::StartCoroutine(Routine r) {
    // A routine of an inactive object would never be ticked, and one started
    // there could wake later out of order: refused, as the engine does.
    if (destroyed_ || !owner_ || !owner_->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
        return;
    }
    if (!routines_) routines_ = std::make_unique<Routines>();
    Routines& mine = *routines_;
    auto routine = std::make_shared<Routine>(std::move(r));
    // StopAllCoroutines raises the generation. A different number after the first tick means the
    // body stopped its own component's routines, so this one must not be listed.
    uint64_t generation = mine.generation;
    // Runs at once up to its first wait, as the caller expects; its body may
    // have ended its own owner meanwhile.
    if (routine->Tick() && generation == mine.generation && !destroyed_ && owner_ &&
        owner_->activeInHierarchy()) {
        // Counts only the step from an empty list to the first routine; further ones leave the
        // version alone.
        if (mine.list.empty()) ++detail::routineVersion;
        mine.list.push_back(std::move(routine));
    }
}

void Component::StopAllCoroutines() {
    if (!routines_) return;
    // Clearing the list is not enough of a signal, since a body may stop everything and then start
    // a new routine. The number tells a TickRoutines or StartCoroutine in progress that its
    // routine was stopped.
    ++routines_->generation;
    routines_->list.clear();
}

void Component::TickRoutines() {
    if (!routines_) return;
    // Routines started during the tick are appended and run from next frame.
    // The one being resumed is held here: its body may stop every routine of
    // this component (or end the component), which must not free it mid-run.
    Routines& mine = *routines_;
    size_t n = mine.list.size();
    uint64_t generation = mine.generation;
    // Ends early when a body stops all routines or destroys the component, as the slots no longer
    // match the indexes then.
    for (size_t i = 0; i < n && i < mine.list.size() && generation == mine.generation && !destroyed_; ++i) {
        std::shared_ptr<Routine> r = mine.list[i];
        if (!r) continue;
        bool more = r->Tick();
        // A finished slot is emptied, not erased, so that indexes hold while bodies append; the
        // erase_if below removes the empty ones.
        if (!more && generation == mine.generation) mine.list[i].reset();
    }
    if (destroyed_) return;
    std::erase_if(mine.list, [](const std::shared_ptr<Routine>& r) { return r == nullptr; });
}

// --- transform ---------------------------------------------------------------------

Transform* Transform::parent() const {
    return go_->parent_ ? go_->parent_->transform() : nullptr;
}

// Local position, angles and scale stay as they are, so the object's place in the world may change
// with the new parent.
void Transform::SetParent(Transform* p) {
    go_->SetParentInternal(p ? p->gameObject() : nullptr);
}

int Transform::childCount() const {
    return static_cast<int>(go_->children_.size());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return go_->children_[index]->transform();
}

// Walks down one name per slash and takes the first child of that name, without backtracking: if
// two children are called A and only the second holds B, "A/B" gives null. Inactive children are
// found too, and an empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* cur = go_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur)->transform();
}

int Transform::GetSiblingIndex() const {
    const auto& list = go_->parent_ ? go_->parent_->children_ : World::Get().roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go_) return static_cast<int>(i);
    // Reached by an object that has no parent and is not among the roots, such as a detached one.
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    // Roots are not reordered; the call does nothing for them.
    if (!go_->parent_) return;
    auto& list = go_->parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == go_; });
    if (it == list.end()) return;
    // This copy keeps the object alive while it is in no list.
    auto self = *it;
    list.erase(it);
    // Clamped after the removal, so the index counts the other siblings: among three children 2 is
    // the last place, and anything higher ends there too.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, self);
    detail::TreeChanged();
}
void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// Angles about z simply add up along the parents; x and y angles play no part in world positions
// here.
float Transform::worldRotationZ() const {
    float z = localEulerAngles.z;
    for (auto* p = parent(); p; p = p->parent()) z += p->localEulerAngles.z;
    return z;
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale;
    // An axis-by-axis product that takes no account of rotation between the levels.
    for (auto* p = parent(); p; p = p->parent()) s = s.Scale(p->localScale);
    return s;
}

Vector3 Transform::position() const {
    auto* p = parent();
    if (!p) return localPosition;
    // Applies the parents' scale, then their rotation, then adds the parent's position, which
    // recurses to the root. With the parent at (10, 0), scale 2 and turned 90 degrees, local (1,
    // 0) becomes (2, 0), then (0, 2), then (10, 2).
    Vector3 scaled = localPosition.Scale(p->lossyScale());
    float rad = p->worldRotationZ() * 3.14159265358979f / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    Vector3 rotated{scaled.x * c - scaled.y * s, scaled.x * s + scaled.y * c, scaled.z};
    return p->position() + rotated;
}

void Transform::SetPosition(Vector3 world) {
    auto* p = parent();
    if (!p) {
        localPosition = world;
        return;
    }
    // Undoes position() in reverse order: subtract, turn back, divide by scale. In the example
    // there, (10, 2) becomes (0, 2), then (2, 0), then (1, 0).
    Vector3 d = world - p->position();
    float rad = -p->worldRotationZ() * 3.14159265358979f / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    Vector3 unrot{d.x * c - d.y * s, d.x * s + d.y * c, d.z};
    Vector3 ps = p->lossyScale();
    // On an axis whose scale is 0 every local value lands on the same spot, so 0 is stored instead
    // of dividing by zero.
    localPosition = {ps.x != 0 ? unrot.x / ps.x : 0, ps.y != 0 ? unrot.y / ps.y : 0,
                     ps.z != 0 ? unrot.z / ps.z : 0};
}

// --- objects ----------------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

// The tree owns the new object, and the returned pointer is only a view of it. Without a parent it
// becomes a scene root; under a detached parent it stays out of the scene as well.
GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto go = std::make_shared<GameObject>(std::move(name));
    GameObject* raw = go.get();
    if (parent) {
        go->parent_ = parent;
        go->inScene_ = parent->inScene_;
        parent->children_.push_back(std::move(go));
        detail::TreeChanged();
    } else {
        go->inScene_ = true;
        World::Get().AddRoot(std::move(go));
    }
    return raw;
}

std::shared_ptr<GameObject> GameObject::CreateDetached(std::string name) {
    // No parent or World holds it, so it lives only as long as the caller keeps the pointer or
    // puts it in a tree.
    return std::make_shared<GameObject>(std::move(name));
}

bool GameObject::activeInHierarchy() const {
    // Tested outside the cached chain, so changing either flag takes effect without a new activity
    // version.
    if (destroyed_ || !inScene_) return false;
    return ChainActive();
}

bool GameObject::ChainActive() const {
    // One global version outdates the caches of all objects at once. Recomputing climbs the
    // parents and refreshes theirs on the way, stopping at the first object that is switched off.
    if (activeVersion_ != detail::activityVersion) {
        chainActive_ = activeSelf_ && (!parent_ || parent_->ChainActive());
        activeVersion_ = detail::activityVersion;
    }
    return chainActive_;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    // Read before the flag changes, so that ActivationChanged can compare. Switching on a child of
    // an inactive parent changes the flag but runs no hook.
    bool was = activeInHierarchy();
    activeSelf_ = on;
    ActivityChanged();
    ActivationChanged(was);
}

void GameObject::SetLayerRecursively(int l) {
    layer = l;
    for (auto& ch : children_) ch->SetLayerRecursively(l);
}

void GameObject::ActivationChanged(bool wasActive) {
    bool now = activeInHierarchy();
    if (now != wasActive) RunActivationHooks(now);
}

// Works on copies of the lists, since hooks may add or remove components and children, and holds
// itself alive through self. A component added by a hook is not in the copy; Attach runs its hooks
// instead.
void GameObject::RunActivationHooks(bool nowActive) {
    // Parents before children on the way up; children first on the way down.
    auto self = std::static_pointer_cast<GameObject>(shared_from_this());
    if (nowActive) {
        // Each component in turn: its Awake (the first time), then its OnEnable.
        auto comps = components_;
        for (auto& c : comps) {
            if (c->destroyed_ || !activeInHierarchy()) continue;
            if (!c->awoken_) {
                // Set before the call, so Awake runs once even if it throws or switches the object
                // off and on.
                c->awoken_ = true;
                Guarded([&] { c->Awake(); });
            }
            // Awake may have destroyed the component or deactivated the object, so both are
            // checked again.
            if (c->destroyed_ || !activeInHierarchy()) continue;
            if (c->enabled_ && !c->enableFired_) {
                c->enableFired_ = true;
                Guarded([&] { c->OnEnable(); });
            }
        }
        auto kids = children_;
        for (auto& ch : kids)
            if (!ch->destroyed_ && ch->activeSelf_ && activeInHierarchy()) ch->RunActivationHooks(true);
    } else {
        // Children whose own flag is off were inactive already and have nothing to undo.
        auto kids = children_;
        for (auto& ch : kids)
            if (!ch->destroyed_ && ch->activeSelf_) ch->RunActivationHooks(false);
        auto comps = components_;
        for (auto& c : comps) {
            if (c->destroyed_) continue;
            if (c->enableFired_) {
                c->enableFired_ = false;
                Guarded([&] { c->OnDisable(); });
            }
            // Routines end when their object goes inactive.
            c->StopAllCoroutines();
        }
    }
}

void GameObject::Attach(std::shared_ptr<Component> c) {
    c->owner_ = this;
    c->ownerActiveVersion_ = 0;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    detail::TreeChanged();
    // On an inactive object no hook runs yet; RunActivationHooks calls Awake at the first
    // activation.
    if (activeInHierarchy()) {
        raw->awoken_ = true;
        Guarded([&] { raw->Awake(); });
        // Awake may have called SetEnabled, which can fire OnEnable itself; enableFired_ prevents
        // a second call.
        if (!raw->destroyed_ && raw->enabled_ && activeInHierarchy() && !raw->enableFired_) {
            raw->enableFired_ = true;
            Guarded([&] { raw->OnEnable(); });
        }
    }
}

void GameObject::DestroyComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
    if (it == components_.end() || c->destroyed_) return;
    // Keeps the component alive through its hooks once it has left the list, until Bury takes it
    // over.
    auto keep = *it;
    components_.erase(it);
    // Set before the hooks, so a coroutine started from OnDisable or OnDestroy is refused.
    c->destroyed_ = true;
    detail::TreeChanged();
    if (c->enableFired_) {
        c->enableFired_ = false;
        Guarded([&] { c->OnDisable(); });
    }
    c->StopAllCoroutines();
    // A component whose Awake never ran gets no OnDestroy either.
    if (c->awoken_) Guarded([&] { c->OnDestroy(); });
    World::Get().Bury(std::move(keep));
}

void GameObject::SetInSceneRecursive(bool on) {
    inScene_ = on;
    for (auto& ch : children_) ch->SetInSceneRecursive(on);
}

void GameObject::SetParentInternal(GameObject* p) {
    if (p == parent_ || p == this || destroyed_) return;
    for (GameObject* a = p; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    bool was = activeInHierarchy();
    // Holds the object while it moves between lists; without it, erasing it from the old list
    // could free it.
    std::shared_ptr<GameObject> self;
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& q) { return q.get() == this; });
        self = *it;
        list.erase(it);
    } else if (inScene_) {
        self = World::Get().TakeRoot(this);
    } else {
        self = std::static_pointer_cast<GameObject>(shared_from_this());
    }
    bool wasInScene = inScene_;
    parent_ = p;
    if (p) {
        SetInSceneRecursive(p->inScene_);
        p->children_.push_back(self);
    } else {
        // Without a parent the object becomes a scene root, even if it was detached before.
        SetInSceneRecursive(true);
        World::Get().AddRoot(self);
    }
    // Must come after the new links and before ActivationChanged, which would otherwise read the
    // chain cached under the old parent.
    ActivityChanged();
    // Moved out of the scene under a detached object: the frame's walk may
    // still hold its components, so it stays alive until the frame ends.
    if (wasInScene && !inScene_) World::Get().Bury(self);
    // Moving between two active parents leaves the activity as it was, so no hook runs.
    ActivationChanged(was);
}

std::string GameObject::Path() const {
    std::string p = name_;
    // Grows from the object upwards: "C", then "B/C", then "A/B/C".
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return p;
}

static GameObject* FindByName(const std::vector<std::shared_ptr<GameObject>>& list, std::string_view name,
                              bool includeInactive) {
    // Depth first: an object's whole subtree is searched before its next sibling. Unless inactive
    // ones are wanted, a switched-off object is skipped with everything below it.
    for (auto& g : list) {
        if (g->IsDestroyed()) continue;
        if (!includeInactive && !g->activeSelf()) continue;
        if (g->name() == name) return g.get();
        if (auto* f = FindByName(g->children(), name, includeInactive)) return f;
    }
    return nullptr;
}

GameObject* GameObject::FindPath(std::string_view path, bool includeInactive) {
    size_t slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    for (auto& r : World::Get().roots()) {
        if (r->name() != root || r->IsDestroyed()) continue;
        GameObject* g = r.get();
        if (slash != std::string_view::npos) {
            auto* t = r->transform()->Find(path.substr(slash + 1));
            // Roots may share a name, so a root without the rest of the path, or with only an
            // inactive match, passes the search on to the next.
            if (!t) continue;
            g = t->gameObject();
        }
        if (!includeInactive && !g->activeInHierarchy()) continue;
        return g;
    }
    return nullptr;
}

GameObject* GameObject::Find(std::string_view pathOrName, bool includeInactive) {
    // A slash means a path from a root; a bare name matches at any depth.
    if (pathOrName.find('/') != std::string_view::npos) return FindPath(pathOrName, includeInactive);
    return FindByName(World::Get().roots(), pathOrName, includeInactive);
}

// Copies the tree by setting fields directly instead of calling Attach or SetParent, so no
// activation hook runs on a half-built copy. Destroyed components and children are left out.
std::shared_ptr<GameObject> GameObject::CloneDetached(const GameObject& t) {
    auto go = std::make_shared<GameObject>(t.name_);
    go->activeSelf_ = t.activeSelf_;
    go->layer = t.layer;
    go->tag = t.tag;
    go->transform_.localPosition = t.transform_.localPosition;
    go->transform_.localEulerAngles = t.transform_.localEulerAngles;
    go->transform_.localScale = t.transform_.localScale;
    for (auto& c : t.components_) {
        if (c->destroyed_) continue;
        auto copy = c->Clone();
        copy->owner_ = go.get();
        copy->enabled_ = c->enabled_;
        go->components_.push_back(std::move(copy));
    }
    for (auto& ch : t.children_) {
        if (ch->destroyed_) continue;
        auto cc = CloneDetached(*ch);
        cc->parent_ = go.get();
        go->children_.push_back(std::move(cc));
        detail::TreeChanged();
    }
    return go;
}

GameObject* GameObject::Instantiate(const GameObject& tmpl, GameObject* parent) {
    auto go = CloneDetached(tmpl);
    GameObject* raw = go.get();
    // No new activity version is needed: the fresh clone has no chain cached yet.
    go->parent_ = parent;
    if (parent) {
        go->SetInSceneRecursive(parent->inScene_);
        parent->children_.push_back(std::move(go));
    } else {
        go->SetInSceneRecursive(true);
        World::Get().AddRoot(std::move(go));
    }
    detail::TreeChanged();
    // Runs last, so that the first Awake finds the whole clone built and linked into the scene.
    if (raw->activeInHierarchy()) raw->RunActivationHooks(true);
    return raw;
}

void GameObject::MarkDestroyed() {
    // Children first, then this object's components.
    auto kids = children_;
    for (auto& ch : kids)
        if (!ch->destroyed_) ch->MarkDestroyed();
    // Read before destroyed_ is set, as activeInHierarchy is false from then on and the OnDisable
    // calls would be lost.
    bool active = activeInHierarchy();
    auto comps = components_;
    for (auto& c : comps) {
        if (c->destroyed_) continue;
        if (active && c->enableFired_) {
            c->enableFired_ = false;
            Guarded([&] { c->OnDisable(); });
        }
    }
    destroyed_ = true;
    // Components' cached answers about this object go stale here, not only
    // when Destroy finishes.
    ActivityChanged();
    // A second pass, so all of this object's OnDisable calls come before its first OnDestroy.
    for (auto& c : comps) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        c->StopAllCoroutines();
        if (c->awoken_) Guarded([&] { c->OnDestroy(); });
    }
}

void GameObject::Destroy(GameObject* go, double delaySeconds) {
    if (!go || go->destroyed_) return;
    // A zero or negative delay destroys at once.
    if (delaySeconds > 0) {
        World::Get().DestroyLater(go, delaySeconds);
        return;
    }
    std::shared_ptr<GameObject> self;
    if (go->parent_) {
        auto& list = go->parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& q) { return q.get() == go; });
        if (it != list.end()) {
            // Takes a share before the erase, which could otherwise free the object ahead of its
            // hooks.
            self = *it;
            list.erase(it);
        }
    } else if (go->inScene_) {
        self = World::Get().TakeRoot(go);
    }
    if (!self) self = std::static_pointer_cast<GameObject>(go->shared_from_this());
    // Taken out of the tree first: finds and child counts no longer see it,
    // but activeInHierarchy still reflects the old state for OnDisable.
    GameObject* oldParent = go->parent_;
    go->parent_ = oldParent;
    detail::TreeChanged();
    go->MarkDestroyed();
    // Cleared only after the hooks, which still need the link for the activity chain and for Path;
    // the cached chains are then outdated once more.
    go->parent_ = nullptr;
    ActivityChanged();
    World::Get().Bury(std::move(self));
}

void GameObject::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // Made a root first, because destroying a parent destroys its children whatever flag they
    // carry.
    if (go->parent_) go->transform()->SetParent(nullptr);
    go->survivesLoad_ = true;
}

}  // namespace eng
