#include "engine/world.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"

namespace eng {

World& World::Get() {
    static World w;
    return w;
}

void World::AddRoot(std::shared_ptr<GameObject> go) {
    roots_.push_back(std::move(go));
    detail::TreeChanged();
}

std::shared_ptr<GameObject> World::TakeRoot(GameObject* go) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == go; });
    if (it == roots_.end()) return nullptr;
    auto self = *it;
    roots_.erase(it);
    detail::TreeChanged();
    return self;
}

void World::DestroyLater(GameObject* go, double delay) {
    delayed_.push_back({Ref<GameObject>(go), Time::time() + delay});
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}
bool World::HasScene(const std::string& name) const {
    return builders_.count(name) > 0;
}

std::shared_ptr<AsyncOperation> World::LoadLevelAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    if (!HasScene(name)) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        op->isDone = true;
        op->progress = 1;
        return op;
    }
    if (loading_) {
        // The earlier request ends here: not yet built, it never will be;
        // already built, it was complete but for its done notice.
        loading_->isDone = true;
        loading_->superseded = !loadApplied_;
        if (loadApplied_) loading_->progress = 1;
    }
    loading_ = op;
    loadApplied_ = false;
    return op;
}

void World::LoadLevel(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    auto roots = roots_;
    for (auto& r : roots)
        if (!r->survivesLoad() && !r->IsDestroyed()) GameObject::Destroy(r.get());
    currentScene_ = name;
    it->second();
    auto handlers = loadedHandlers_;
    for (auto& [t, h] : handlers) h(name);
}

int World::AddSceneLoadedHandler(std::function<void(const std::string&)> h) {
    int t = nextToken_++;
    loadedHandlers_[t] = std::move(h);
    return t;
}
void World::RemoveSceneLoadedHandler(int token) {
    loadedHandlers_.erase(token);
}

void World::FinishLoad() {
    if (!loading_) return;
    if (!loadApplied_) {
        // First frame after the request: swap the scene's objects.
        loadApplied_ = true;
        loading_->progress = 0.9f;
        LoadLevel(loading_->sceneName);
        return;
    }
    // Second frame: the operation reports done.
    loading_->progress = 1;
    loading_->isDone = true;
    loading_ = nullptr;
}

std::shared_ptr<World::LiveList> World::LiveComponents() {
    if (live_ && liveVersion_ == detail::treeVersion) return live_;
    // Refilled in place unless a pass still walks the old list.
    if (!live_ || live_.use_count() > 1) {
        live_ = std::make_shared<LiveList>();
    } else {
        for (auto* v :
             {&live_->items, &live_->fixedUpdate, &live_->update, &live_->lateUpdate, &live_->unstarted})
            v->clear();
        live_->routines.clear();
    }
    LiveList& live = *live_;
    auto walk = [&](auto& self, const GameObject* g) -> void {
        if (g->IsDestroyed() || !g->activeSelf()) return;
        for (auto& p : g->components()) {
            Component* c = p.get();
            const uint8_t hooks = c->Hooks();
            if (hooks & detail::kHookFixedUpdate) live.fixedUpdate.push_back(c);
            if (hooks & detail::kHookUpdate) live.update.push_back(c);
            if (hooks & detail::kHookLateUpdate) live.lateUpdate.push_back(c);
            if (!c->started_) live.unstarted.push_back(c);
            if (c->HasRoutines()) live.routines.push_back(static_cast<uint32_t>(live.items.size()));
            live.items.push_back(c);
        }
        for (auto& ch : g->children()) self(self, ch.get());
    };
    // The walk enters only objects active themselves, from the roots down, so
    // every item's object is active in the hierarchy now.
    for (auto& r : roots_) walk(walk, r.get());
    live.routineStamp = detail::routineVersion;
    live.activity = detail::activityVersion;
    liveVersion_ = detail::treeVersion;
    return live_;
}

namespace {
// The components a pass calls are where they were made, not always in a row:
// asking for their first two lines a few items ahead keeps several reads in
// flight instead of one at a time.
constexpr size_t kReadAhead = 8;
inline void ReadAhead(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}
}  // namespace

template <class F>
void World::Pass(const LiveList& list, const std::vector<Component*>& items, F&& f) {
    // Raw pointers are safe here: a component destroyed during the pass stays
    // in the graveyard (and an object moved out of the scene is kept there)
    // until the frame ends, and reads as destroyed.
    const uint64_t resets = resets_;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        if (resets != resets_) return;
        if (i + kReadAhead < n) {
            ReadAhead(items[i + kReadAhead]);
            ReadAhead(reinterpret_cast<const char*>(items[i + kReadAhead]) + 64);
        }
        Call(list, items[i], f);
    }
}

template <class F>
void World::Call(const LiveList& list, Component* c, F&& f) {
    if (c->destroyed_ || !c->enabled_) return;
    // A pass that (de)activates or moves objects reads them again.
    if (list.activity != detail::activityVersion && !(c->owner_ && c->owner_->activeInHierarchy())) return;
    try {
        f(c);
    } catch (...) {
        Log::CurrentException();
    }
}

template <class F>
void World::ForEachLive(F&& f, std::vector<Component*> LiveList::*hook) {
    std::shared_ptr<LiveList> list = LiveComponents();
    Pass(*list, (*list).*hook, f);
}

void World::StartPass() {
    std::shared_ptr<LiveList> list = LiveComponents();
    if (list->unstarted.empty()) return;
    Pass(*list, list->unstarted, [](Component* c) {
        if (!c->started_) {
            c->started_ = true;
            c->Start();
        }
    });
    // Started ones leave the list, unless another pass still walks it or the
    // tree changed (the list is made again then).
    if (list == live_ && list.use_count() == 2 && liveVersion_ == detail::treeVersion)
        std::erase_if(list->unstarted, [](const Component* c) { return c->started_; });
}

void World::RoutinePass() {
    std::shared_ptr<LiveList> list = LiveComponents();
    if (list->routineStamp != detail::routineVersion) {
        // A component got its first routine: find those that have some. A
        // list another pass still walks is left to it, and copied.
        if (list.use_count() > 2) {
            list = std::make_shared<LiveList>(*list);
            live_ = list;
        }
        list->routines.clear();
        for (size_t i = 0; i < list->items.size(); ++i)
            if (list->items[i]->HasRoutines()) list->routines.push_back(static_cast<uint32_t>(i));
        list->routineStamp = detail::routineVersion;
    }
    const LiveList& live = *list;
    const uint64_t resets = resets_;
    auto visit = [&](Component* item) {
        Call(live, item, [](Component* c) {
            if (c->started_ && c->HasRoutines()) c->TickRoutines();
        });
    };
    // A routine that starts the first routine of a component further on
    // makes this pass visit every item after it, as a pass over them all
    // would reach that component in this frame.
    size_t next = 0;
    for (uint32_t i : live.routines) {
        if (resets != resets_) return;
        if (detail::routineVersion != live.routineStamp) break;
        visit(live.items[i]);
        next = size_t{i} + 1;
    }
    if (detail::routineVersion == live.routineStamp) return;
    for (size_t i = next; i < live.items.size(); ++i) {
        if (resets != resets_) return;
        visit(live.items[i]);
    }
}

void World::Frame() {
    Time::BeginFrame();
    frame_++;
    FinishLoad();

    // Delayed destroys due now.
    if (!delayed_.empty()) {
        auto due = delayed_;
        delayed_.clear();
        for (auto& d : due) {
            if (!d.target) continue;
            if (Time::time() + Time::kEpsilon >= d.at)
                GameObject::Destroy(d.target.get());
            else
                delayed_.push_back(d);
        }
    }

    StartPass();
    // Fixed-rate steps on scaled time, as many as are due (deltaTime reads
    // the fixed step's length inside them).
    for (int n = Time::TakeFixedSteps(); n > 0; --n) {
        Time::SetInFixedStep(true);
        ForEachLive(
            [](Component* c) {
                if (c->started_) c->FixedUpdate();
            },
            &LiveList::fixedUpdate);
        Time::SetInFixedStep(false);
    }
    // A component that started in this frame's start pass takes part in its
    // update; one added later in the frame waits for the next.
    ForEachLive(
        [](Component* c) {
            if (c->started_) c->Update();
        },
        &LiveList::update);
    RoutinePass();
    ForEachLive(
        [](Component* c) {
            if (c->started_) c->LateUpdate();
        },
        &LiveList::lateUpdate);
    graveyard_.clear();
}

void World::SendPause(bool paused) {
    ForEachLive([&](Component* c) { c->OnApplicationPause(paused); });
}
void World::SendFocus(bool focused) {
    ForEachLive([&](Component* c) { c->OnApplicationFocus(focused); });
}
void World::SendQuit() {
    ForEachLive([](Component* c) { c->OnApplicationQuit(); });
}

void World::ResetKeepBuilders() {
    auto roots = roots_;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (!(*it)->IsDestroyed()) GameObject::Destroy(it->get());
    roots_.clear();
    ++resets_;
    detail::TreeChanged();
    live_.reset();
    graveyard_.clear();
    delayed_.clear();
    loading_ = nullptr;
    loadApplied_ = false;
    currentScene_.clear();
    loadedHandlers_.clear();
    frame_ = 0;
    quitRequested_ = false;
}

void World::Reset() {
    ResetKeepBuilders();
    builders_.clear();
}

}  // namespace eng
