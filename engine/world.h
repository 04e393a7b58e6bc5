#pragma once
// The scene: its root objects, the frame's passes, level loading by name and
// the application notices.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

// The progress of an asynchronous level load. Every operation finishes: one
// replaced by a later request before its scene was built reports done with
// `superseded` set (its scene never loads).
struct AsyncOperation {
    std::string sceneName;
    bool isDone = false;
    bool superseded = false;
    float progress = 0;
    bool allowSceneActivation = true;
};

class World {
  public:
    static World& Get();

    // Root objects in creation order (destroyed ones are already gone).
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }

    // Scene builders, by scene name.
    using SceneBuilder = std::function<void()>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Starts loading; on the next frame the objects that do not survive loads
    // are destroyed and the builder runs; the operation is done the frame after.
    std::shared_ptr<AsyncOperation> LoadLevelAsync(const std::string& name);
    // Immediate load (tests, first scene).
    void LoadLevel(const std::string& name);
    bool IsLoading() const { return loading_ != nullptr; }
    const std::string& currentScene() const { return currentScene_; }
    // Called once a level has loaded (after its builder ran).
    int AddSceneLoadedHandler(std::function<void(const std::string&)> h);
    void RemoveSceneLoadedHandler(int token);

    // One frame: advance the clock, then the passes. Main-thread work queued by
    // other threads is drained by the runtime before this.
    void Frame();
    int64_t frameIndex() const { return frame_; }

    // Application notices, sent to every active and enabled component.
    void SendPause(bool paused);
    void SendFocus(bool focused);
    void SendQuit();
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Destroys everything and forgets builders' state (between tests).
    void Reset();
    void ResetKeepBuilders();

    // Internal: used by GameObject.
    void AddRoot(std::shared_ptr<GameObject> go);
    std::shared_ptr<GameObject> TakeRoot(GameObject* go);
    void Bury(std::shared_ptr<Object> o) { graveyard_.push_back(std::move(o)); }
    void DestroyLater(GameObject* go, double delay);

  private:
    World() = default;
    // The components of the objects that are themselves active, with every
    // parent, in pass order; rebuilt when the tree has changed. A pass holds
    // its list: a rebuild during the pass makes a new one. Each per-frame hook
    // has its own list of the components whose class has it, so that a pass
    // reads its list in order and touches only the components it calls.
    struct LiveList {
        std::vector<Component*> items;
        std::vector<Component*> fixedUpdate, update, lateUpdate;
        // Those not started when the list was made (pruned after each start
        // pass), and, by their index in `items`, those that had routines
        // when `routines` was made at routine version `routineStamp`.
        std::vector<Component*> unstarted;
        std::vector<uint32_t> routines;
        uint64_t routineStamp = 0;
        // Every item's object was active in the hierarchy when the list was
        // made, at this activity version; a pass in which it changes asks
        // the objects.
        uint64_t activity = 0;
    };
    std::shared_ptr<LiveList> LiveComponents();
    // Calls f for each item that is not destroyed, is enabled and whose
    // object is active in the hierarchy, until the world is reset.
    template <class F>
    void Pass(const LiveList& list, const std::vector<Component*>& items, F&& f);
    // f(c) for one item, if it is live as Pass says; an exception is logged.
    template <class F>
    static void Call(const LiveList& list, Component* c, F&& f);
    // Pass over the live list's `hook` list (every item by default).
    template <class F>
    void ForEachLive(F&& f, std::vector<Component*> LiveList::*hook = &LiveList::items);
    void StartPass();
    void RoutinePass();
    void FinishLoad();

    std::vector<std::shared_ptr<GameObject>> roots_;
    std::shared_ptr<LiveList> live_;
    uint64_t liveVersion_ = 0;
    uint64_t resets_ = 0;  // a pass stops when the world is reset under it
    std::vector<std::shared_ptr<Object>> graveyard_;
    struct Delayed {
        Ref<GameObject> target;
        double at;
    };
    std::vector<Delayed> delayed_;
    std::map<std::string, SceneBuilder> builders_;
    std::shared_ptr<AsyncOperation> loading_;
    bool loadApplied_ = false;
    std::string currentScene_;
    std::map<int, std::function<void(const std::string&)>> loadedHandlers_;
    int nextToken_ = 1;
    int64_t frame_ = 0;
    bool quitRequested_ = false;
};

}  // namespace eng
