#pragma once
// Scene objects and components.
//
// Lifecycle (fixed so that runs repeat exactly):
//  - Awake runs once, when the component is added to an object that is active
//    in the hierarchy, or on the object's first activation.
//  - OnEnable / OnDisable run whenever "component enabled and object active in
//    hierarchy" turns true / false. On activation each component in turn gets
//    its Awake (the first time) and then its OnEnable; parents before
//    children. On deactivation children go first.
//  - A hook that throws is logged as an exception; the engine goes on.
//  - Start runs once, before the component's first Update, at the start of the
//    frame's update phase.
//  - Each frame: Start for the components not yet started, then the fixed
//    steps that are due (FixedUpdate, 0 or more times), then Update, then the
//    delayed routines, then LateUpdate. Each pass visits the scene roots in
//    creation order, each tree depth first in sibling order, and each object's
//    components in the order they were added. A component added during a pass
//    joins from the next frame.
//  - Destroy takes the object out of its parent, every find and every child
//    count at once, runs OnDisable and OnDestroy there and then (children
//    first), and frees the memory after the frame. Handles (Ref) to it read as
//    gone from that moment.
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace eng {

class GameObject;
class Component;
class Transform;
class World;

// --- handles ---------------------------------------------------------------

namespace detail {
// Bumped by every change of the scene tree that the frame's walks see: an
// object made, moved, reordered, (de)activated or destroyed, a component
// added or removed. The live-component list and the toolkit's scene index
// are kept while it stays the same.
inline uint64_t treeVersion = 1;
inline void TreeChanged() {
    ++treeVersion;
}
// Changes whenever any object's activeInHierarchy answer may have changed
// (an activity, parent or destroy change); starts at 1.
inline uint64_t activityVersion = 1;
inline uint64_t ActivityVersion() {
    return activityVersion;
}
// Bumped when a component that had no delayed routines gets one: the frame's
// routine pass visits only components that have some.
inline uint64_t routineVersion = 1;
}  // namespace detail

// Anything that can be destroyed: handles watch this flag.
class Object : public std::enable_shared_from_this<Object> {
  public:
    virtual ~Object() = default;
    bool IsDestroyed() const { return destroyed_; }

  protected:
    bool destroyed_ = false;
    friend class World;
    friend class GameObject;
};

// A non-owning handle that reads as null once its target is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            auto shared = std::static_pointer_cast<Object>(p->shared_from_this());
            object_ = shared.get();
            weak_ = shared;
            ptr_ = p;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    // Objects live on the main thread: an unexpired target stays alive for
    // this call, so no lock (two atomic counts) is needed.
    T* get() const {
        if (!ptr_ || weak_.expired() || object_->IsDestroyed()) return nullptr;
        return ptr_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        weak_.reset();
        object_ = nullptr;
        ptr_ = nullptr;
    }

  private:
    std::weak_ptr<Object> weak_;
    const Object* object_ = nullptr;  // the target as an Object (T may be incomplete where read)
    T* ptr_ = nullptr;
};

// --- delayed routines --------------------------------------------------------

// A delayed routine owned by a component: a coroutine that waits with
// `co_await WaitForSeconds{s}` (scaled game time), `co_await NextFrame{}` or
// `co_await WhileLoading{}`. It ends with its component. Its body may end
// its own owner (destroy or deactivate it, StopAllCoroutines): it then runs
// on to its next wait and is not resumed again.
class Routine {
  public:
    struct promise_type {
        std::function<bool()> ready;  // resume once this says true
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    bool Done() const { return !h_ || h_.done(); }
    // Resumes when its wait is over. Returns false once it has finished.
    bool Tick();

  private:
    Handle h_;
};

struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WhileLoading {
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
// Waits until a condition holds (checked once a frame).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// --- components -------------------------------------------------------------

namespace detail {
// Component look-ups by type: each class gets a number at its first use, and
// whether a component of one class is a T (and where the T sits in it) is
// answered by a dynamic_cast once per pair of classes, then read from a table.
uint32_t NextTypeId();
template <class T>
uint32_t TypeIdOf() {
    static const uint32_t id = NextTypeId();
    return id;
}
uint32_t RuntimeTypeId(const std::type_info& t);

// Which of the per-frame hooks a component class overrides: the frame's
// passes visit only the components that have the hook. A class that does not
// declare itself (through QORV_COMPONENT) counts as having them all.
enum : uint8_t {
    kHookFixedUpdate = 1,
    kHookUpdate = 2,
    kHookLateUpdate = 4,
    kAllHooks = kHookFixedUpdate | kHookUpdate | kHookLateUpdate,
    kHooksKnown = 0x80,
};
// Each argument is the type of `&Class::Hook`: a member pointer of Component
// itself when no class below it declares the hook.
template <class FixedUpdateT, class UpdateT, class LateUpdateT>
constexpr uint8_t HooksOf() {
    using Inherited = void (Component::*)();
    return static_cast<uint8_t>((std::is_same_v<FixedUpdateT, Inherited> ? 0 : kHookFixedUpdate) |
                                (std::is_same_v<UpdateT, Inherited> ? 0 : kHookUpdate) |
                                (std::is_same_v<LateUpdateT, Inherited> ? 0 : kHookLateUpdate));
}
inline constexpr uint32_t kCastTableSize = 1024;
inline constexpr int32_t kCastUnknown = INT32_MIN, kCastNo = INT32_MIN + 1;
// The row of `want`, made on first use; null when `want` is past the table.
std::atomic<int32_t>* CastRow(uint32_t want);
}  // namespace detail

namespace detail {
// Components come from a pool of their own, carved in the order they are
// made: a frame's passes visit them in tree order, which is mostly the order
// they were made, so they read memory mostly forwards and densely. Freed
// blocks are used again by components of the same size.
class BlockPool {
  public:
    static constexpr size_t kGrain = 16;        // block sizes and alignment
    static constexpr size_t kLargest = 1024;    // larger blocks come from operator new
    static constexpr size_t kSlab = 64 * 1024;  // carved in slabs of this size
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();
    void* Allocate(size_t bytes);
    void Free(void* p, size_t bytes) noexcept;

  private:
    std::mutex mutex_;
    std::vector<void*> free_[kLargest / kGrain + 1];
    std::vector<void*> slabs_;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
};
// The components' pool (under AddressSanitizer, operator new: its checks of
// each block stay whole).
void* AllocateComponentBlock(size_t bytes);
void FreeComponentBlock(void* p, size_t bytes) noexcept;
template <class T>
struct ComponentAllocator {
    using value_type = T;
    ComponentAllocator() = default;
    template <class U>
    ComponentAllocator(const ComponentAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if constexpr (alignof(T) > BlockPool::kGrain) return std::allocator<T>().allocate(n);
        return static_cast<T*>(AllocateComponentBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if constexpr (alignof(T) > BlockPool::kGrain) return std::allocator<T>().deallocate(p, n);
        FreeComponentBlock(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const ComponentAllocator<U>&) const noexcept {
        return true;
    }
};
}  // namespace detail

// A new component (with its shared count) from the components' pool.
template <class T, class... Args>
std::shared_ptr<T> MakeComponent(Args&&... args) {
    return std::allocate_shared<T>(detail::ComponentAllocator<T>(), std::forward<Args>(args)...);
}

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Type name for dumps and layouts.
    virtual std::string TypeName() const = 0;
    // The per-frame hooks (detail::kHook*) this object's class overrides.
    virtual uint8_t DeclaredHooks() const { return detail::kAllHooks; }
    // A copy for Instantiate (values only; the copy belongs to no object).
    virtual std::shared_ptr<Component> Clone() const = 0;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Delayed routines.
    void StartCoroutine(Routine r);
    void StopAllCoroutines();
    size_t RoutineCount() const { return routines_ ? routines_->list.size() : 0; }

    template <class T>
    T* GetComponent() const;

    // This component as a T, or null: a dynamic_cast, answered once per pair
    // of classes.
    template <class T>
    T* As() {
        const uint32_t want = detail::TypeIdOf<T>();
        if (typeId_ == 0) typeId_ = detail::RuntimeTypeId(typeid(*this));
        std::atomic<int32_t>* row = typeId_ < detail::kCastTableSize ? detail::CastRow(want) : nullptr;
        if (!row) return dynamic_cast<T*>(this);
        std::atomic<int32_t>& slot = row[typeId_];
        const int32_t offset = slot.load(std::memory_order_relaxed);
        if (offset == detail::kCastNo) return nullptr;
        if (offset != detail::kCastUnknown)
            return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + offset);
        T* t = dynamic_cast<T*>(this);
        slot.store(
            t ? static_cast<int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(this))
              : detail::kCastNo,
            std::memory_order_relaxed);
        return t;
    }

  protected:
    Component(const Component&) : Object() {}  // values are copied by derived classes
    Component& operator=(const Component&) = delete;

  private:
    friend class GameObject;
    friend class World;
    void TickRoutines();

    // What the frame's passes and isActiveAndEnabled read first, together
    // next to the object's start (the flags fill Object's tail).
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableFired_ = false;  // OnEnable ran and OnDisable has not
    uint8_t hooks_ = 0;         // DeclaredHooks | kHooksKnown, once asked
    mutable bool ownerActive_ = false;
    GameObject* owner_ = nullptr;
    // The owner's activeInHierarchy answer while this is the activity version.
    mutable uint64_t ownerActiveVersion_ = 0;
    uint8_t Hooks() {
        if (!hooks_) hooks_ = DeclaredHooks() | detail::kHooksKnown;
        return hooks_;
    }
    // Shared so that a routine stopped from inside its own body stays alive
    // until it has suspended.
    struct Routines {
        std::vector<std::shared_ptr<Routine>> list;
        uint64_t generation = 0;  // bumped when all routines stop
    };
    // Made at the first StartCoroutine (most components have none), and kept.
    std::unique_ptr<Routines> routines_;
    bool HasRoutines() const { return routines_ && !routines_->list.empty(); }
    uint32_t typeId_ = 0;  // of the most derived class, at the first As
};

// Declares TypeName and Clone for a component class (copy-constructible),
// and which per-frame hooks it has (a class below it that does not declare
// itself counts as having them all).
#define QORV_COMPONENT(Class)                                                                  \
  public:                                                                                      \
    [[maybe_unused]] static constexpr const char* kTypeName = #Class;                          \
    std::string TypeName() const override {                                                    \
        return #Class;                                                                         \
    }                                                                                          \
    std::shared_ptr<::eng::Component> Clone() const override {                                 \
        return ::eng::MakeComponent<Class>(*this);                                             \
    }                                                                                          \
    uint8_t DeclaredHooks() const override {                                                   \
        if (typeid(*this) != typeid(Class)) return ::eng::detail::kAllHooks;                   \
        return ::eng::detail::HooksOf<decltype(&Class::FixedUpdate), decltype(&Class::Update), \
                                      decltype(&Class::LateUpdate)>();                         \
    }

// --- transform ----------------------------------------------------------------

class Transform {
  public:
    explicit Transform(GameObject* go) : go_(go) {}
    GameObject* gameObject() const { return go_; }

    Transform* parent() const;
    // Keeps local values (the object moves with its new parent).
    void SetParent(Transform* parent);
    int childCount() const;
    Transform* GetChild(int index) const;
    // Relative path lookup, "a/b/c"; includes inactive children.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    Vector3 localPosition;
    Vector3 localEulerAngles;
    Vector3 localScale = Vector3::one();

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;
    float worldRotationZ() const;

  private:
    GameObject* go_;
};

// --- objects --------------------------------------------------------------------

class GameObject : public Object {
  public:
    // Creates an object at the root of the scene (or under `parent`).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // A detached object: belongs to no scene (templates, prefabs).
    static std::shared_ptr<GameObject> CreateDetached(std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);

    int layer = 0;
    void SetLayerRecursively(int l);
    std::string tag;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = MakeComponent<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::shared_ptr<Component> c) {
        Component* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = c->template As<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (auto* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    // Removes (destroys) the first component of type T.
    template <class T>
    bool RemoveComponent() {
        if (auto* t = GetComponent<T>()) {
            DestroyComponent(t);
            return true;
        }
        return false;
    }
    void DestroyComponent(Component* c);
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Tree.
    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    bool inScene() const { return inScene_; }
    bool survivesLoad() const { return survivesLoad_; }
    // Full path from the scene root, "A/B/C".
    std::string Path() const;

    // Finds: `path` with '/' is a path from the scene roots; without, any
    // active object of that name. Inactive objects are skipped unless asked.
    static GameObject* Find(std::string_view pathOrName, bool includeInactive = false);
    static GameObject* FindPath(std::string_view path, bool includeInactive = true);

    // Deep copy of a template with its components' values.
    static GameObject* Instantiate(const GameObject& tmpl, GameObject* parent = nullptr);
    static std::shared_ptr<GameObject> CloneDetached(const GameObject& tmpl);

    static void Destroy(GameObject* go, double delaySeconds = 0);
    static void DestroyComponentOf(Component* c) {
        if (c && c->gameObject()) c->gameObject()->DestroyComponent(c);
    }
    // Keep across level loads (root objects only; a child is moved to the root).
    static void DontDestroyOnLoad(GameObject* go);

    explicit GameObject(std::string name);  // use Create

  private:
    friend class Transform;
    friend class World;
    friend class Component;
    void Attach(std::shared_ptr<Component> c);
    void SetParentInternal(GameObject* p);
    void ActivationChanged(bool wasActive);
    void RunActivationHooks(bool nowActive);
    void MarkDestroyed();
    void SetInSceneRecursive(bool on);
    void CollectInactive(std::vector<GameObject*>& out);
    bool ChainActive() const;

    // What activeInHierarchy reads, together next to the object's start.
    bool activeSelf_ = true;
    bool inScene_ = false;
    bool survivesLoad_ = false;
    // Whether this object and all its parents are active themselves, while
    // activeVersion_ is the current activity version (object.cpp).
    mutable bool chainActive_ = false;
    mutable uint64_t activeVersion_ = 0;
    GameObject* parent_ = nullptr;
    std::string name_;
    Transform transform_{this};
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

inline bool Component::isActiveAndEnabled() const {
    if (destroyed_ || !enabled_ || !owner_) return false;
    if (ownerActiveVersion_ != detail::activityVersion) {
        ownerActive_ = owner_->activeInHierarchy();
        ownerActiveVersion_ = detail::activityVersion;
    }
    return ownerActive_;
}

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy() && inScene_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
        if (ch->IsDestroyed()) continue;
        if (!includeInactive && !ch->activeSelf()) continue;
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto walk = [&](auto& self, const GameObject* g) -> void {
        if (!includeInactive && !g->activeSelf()) return;
        for (auto& c : g->components_)
            if (!c->IsDestroyed())
                if (auto* t = c->template As<T>()) out.push_back(t);
        for (auto& ch : g->children_)
            if (!ch->IsDestroyed()) self(self, ch.get());
    };
    walk(walk, this);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace eng
