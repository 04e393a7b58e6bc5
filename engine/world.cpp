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
        live_->items.clear();
        live_->activity = 0;
    }
    std::vector<Component*>& out = live_->items;
    auto walk = [&](auto& self, const GameObject* g) -> void {
        if (g->IsDestroyed() || !g->activeSelf()) return;
        for (auto& c : g->components()) out.push_back(c.get());
        for (auto& ch : g->children()) self(self, ch.get());
    };
    for (auto& r : roots_) walk(walk, r.get());
    liveVersion_ = detail::treeVersion;
    return live_;
}

template <class F>
void World::ForEachLive(F&& f) {
    // Raw pointers are safe here: a component destroyed during the pass stays
    // in the graveyard (and an object moved out of the scene is kept there)
    // until the frame ends, and reads as destroyed.
    std::shared_ptr<LiveList> list = LiveComponents();
    const uint64_t resets = resets_;
    LiveList& live = *list;
    if (live.activity != detail::ActivityVersion()) {
        live.active.resize(live.items.size());
        for (size_t i = 0; i < live.items.size(); ++i) {
            const GameObject* o = live.items[i]->owner_;
            live.active[i] = o && o->activeInHierarchy();
        }
        live.activity = detail::ActivityVersion();
    }
    for (size_t i = 0; i < live.items.size(); ++i) {
        if (resets != resets_) return;
        Component* c = live.items[i];
        if (c->destroyed_ || !c->enabled_) continue;
        // A pass that (de)activates or moves objects reads them again.
        bool active = live.activity == detail::ActivityVersion()
                          ? live.active[i] != 0
                          : c->owner_ && c->owner_->activeInHierarchy();
        if (!active) continue;
        try {
            f(c);
        } catch (...) {
            Log::CurrentException();
        }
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

    ForEachLive([](Component* c) {
        if (!c->started_) {
            c->started_ = true;
            c->Start();
        }
    });
    // Fixed-rate steps on scaled time, as many as are due (deltaTime reads
    // the fixed step's length inside them).
    for (int n = Time::TakeFixedSteps(); n > 0; --n) {
        Time::SetInFixedStep(true);
        ForEachLive([](Component* c) {
            if (c->started_) c->FixedUpdate();
        });
        Time::SetInFixedStep(false);
    }
    // A component that started in this frame's start pass takes part in its
    // update; one added later in the frame waits for the next.
    ForEachLive([](Component* c) {
        if (c->started_) c->Update();
    });
    ForEachLive([](Component* c) {
        if (c->started_ && !c->routines_.empty()) c->TickRoutines();
    });
    ForEachLive([](Component* c) {
        if (c->started_) c->LateUpdate();
    });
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
