/*
 * Lends out raw pointers while keeping ownership of the objects. Each object has an integer key
 * that links four containers: the owning map, the idle flags, the key list that sets the search
 * order, and the reverse map from pointer to key. Making or destroying an object has to update all
 * four together. A caller rents a pointer, finds its key with KeyOf and gives the object back by
 * that key, which may in turn trigger a shrink. Listeners hear of a shrink and of a failed
 * creation.
 */
#pragma once
// A pool of reusable objects of one type. Objects are made one per rent that
// finds nothing idle, up to a maximum; giving one back shrinks the pool
// towards its minimum when it has grown large and is mostly idle.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/quick_list.h"
#include "engine/callback.h"
#include "engine/log.h"

using CallBackObjPool = eng::Callback<void()>;

// Objects that want to be told when the pool destroys them.
class IDisposable {
  public:
    virtual ~IDisposable() = default;
    // The pool calls this after it has dropped the object's key, so during the call the pool no
    // longer finds the object, though its memory is still valid.
    virtual void Dispose() = 0;
};

// Objects that want to be cleaned when given back.
class IPooledObjSupporter : public IDisposable {
  public:
    // Runs on give-back, not on rent, with the pool's lock held. It is skipped when pooling is
    // switched off, as the object is then destroyed at once.
    virtual void Reset() = 0;
};

// The type's readable name, for the pool's messages.
std::string PoolTypeName(const std::type_info& type);

// One switch shared by the pools of all types. It is read at each rent and give-back, not stored
// when a pool is set up.
class ObjectPoolSettings {
  public:
    // When set, every rent makes a new object and every give-back destroys it.
    static inline bool notUsePool = false;
};

template <class T>
class IObjectPool {
  public:
    // Makes one object; empty means T's constructor without arguments.
    using Maker = std::function<std::unique_ptr<T>()>;

    virtual ~IObjectPool() = default;
    virtual void AddPoolShrinked(CallBackObjPool cb) = 0;
    virtual void RemovePoolShrinked(const CallBackObjPool& cb) = 0;
    virtual void AddMemoryUseOut(CallBackObjPool cb) = 0;
    virtual void RemoveMemoryUseOut(const CallBackObjPool& cb) = 0;
    virtual int32_t MinObjCount() const = 0;
    virtual int32_t MaxObjCount() const = 0;
    virtual int32_t CurObjCount() const = 0;
    virtual int32_t IdleObjCount() const = 0;
    virtual bool Initialize(Maker ctorArgs, int32_t minimum, int32_t maximum) = 0;
    virtual T* RentObject() = 0;
    virtual void GiveBackObject(int32_t key) = 0;
    virtual void Dispose() = 0;
};

template <class T>
class ObjectPool : public IObjectPool<T> {
  public:
    using typename IObjectPool<T>::Maker;

    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Stores the maker and the limits only; no object is made until a rent or InstanceObjects asks
    // for one.
    bool Initialize(Maker ctorArgs, int32_t minimum, int32_t maximum) override {
        this->ctorArgs = std::move(ctorArgs);
        minObjCount = minimum < 1 ? 1 : minimum;
        maxObjCount = maximum < 2 ? 2 : maximum;
        // The rented count below which shrinking is considered. With minimum 10 and maximum 40 it
        // is (1 - 0.25) * 10 = 7.5, cut to 7. The cast to double keeps the ratio from being an
        // integer division.
        shrinkPoint =
            static_cast<int32_t>((1.0 - static_cast<double>(minObjCount) / maxObjCount) * minObjCount);
        return true;
    }

    // Returns null when every object is rented and the maximum is reached, or when making a new
    // one fails, so callers must check the result.
    T* RentObject() override {
        std::lock_guard lock(mutex);
        if (ObjectPoolSettings::notUsePool) {
            int32_t key = MakeObject();
            if (key == 0) return nullptr;
            // MakeObject registers new objects as idle, so a rent has to clear the flag itself.
            // The maximum is not checked on this path.
            hashTableStatus[key] = false;
            return hashTableObjs[key].get();
        }
        // Takes the first idle object in key list order, the same end from which Shrink removes
        // objects.
        for (int32_t i = 0; i < keyList.Count(); ++i) {
            int32_t key = keyList[i];
            if (hashTableStatus[key]) {
                hashTableStatus[key] = false;
                return hashTableObjs[key].get();
            }
        }
        if (keyList.Count() < maxObjCount) {
            int32_t key = MakeObject();
            if (key == 0) return nullptr;
            hashTableStatus[key] = false;
            return hashTableObjs[key].get();
        }
        return nullptr;
    }

    void GiveBackObject(int32_t key) override {
        if (!hashTableStatus.contains(key)) return;
        std::lock_guard lock(mutex);
        if (!hashTableStatus.contains(key)) return;
        if (ObjectPoolSettings::notUsePool) {
            DestroyObject(key);
            return;
        }
        // Marked idle before the shrink check, so this object counts as idle there and may itself
        // be destroyed. The caller must not use its pointer after giving it back.
        hashTableStatus[key] = true;
        if constexpr (kSupportReset) hashTableObjs[key]->Reset();
        if (ShrinkAllowed()) Shrink();
    }

    void Dispose() override {
        if constexpr (kSupportDispose) {
            // Going backwards removes the last key each time, so the indices still to visit stay
            // valid.
            for (int32_t i = keyList.Count() - 1; i >= 0; --i) DestroyObject(keyList[i]);
        }
        // For disposable types the map is already empty here; for other types this is where the
        // objects are released.
        Bury(hashTableObjs);
        hashTableStatus.clear();
        keyList.Clear();
        keyOfObject.clear();
    }

    int32_t MinObjCount() const override { return minObjCount; }
    int32_t MaxObjCount() const override { return maxObjCount; }
    int32_t CurObjCount() const override { return keyList.Count(); }
    int32_t IdleObjCount() const override {
        std::lock_guard lock(mutex);
        int32_t n = 0;
        // Counts the flags afresh on each call; there is no running total to keep in step.
        for (auto& [key, idle] : hashTableStatus) n += idle ? 1 : 0;
        return n;
    }
    int32_t ShrinkPoint() const { return shrinkPoint; }

    void AddPoolShrinked(CallBackObjPool cb) override { PoolShrinked.push_back(std::move(cb)); }
    void RemovePoolShrinked(const CallBackObjPool& cb) override { RemoveLast(PoolShrinked, cb); }
    void AddMemoryUseOut(CallBackObjPool cb) override { MemoryUseOut.push_back(std::move(cb)); }
    void RemoveMemoryUseOut(const CallBackObjPool& cb) override { RemoveLast(MemoryUseOut, cb); }

    // The pool key of one of its objects; 0 for an object it does not hold.
    int32_t KeyOf(const T* obj) const {
        // Looks up by address only, without reading the object, so a pointer to an object already
        // destroyed gives 0 as well.
        auto it = keyOfObject.find(obj);
        return it == keyOfObject.end() ? 0 : it->second;
    }
    T* ObjectOf(int32_t key) const {
        auto it = hashTableObjs.find(key);
        return it == hashTableObjs.end() ? nullptr : it->second.get();
    }

    bool CheckObjectStatus(int32_t key) const {
        auto it = hashTableStatus.find(key);
        // An unknown key gives false, the same answer as a rented object; isIdle logs an error to
        // tell the two apart.
        return it != hashTableStatus.end() && it->second;
    }
    bool isInPool(int32_t key) const {
        for (int32_t i = 0; i < keyList.Count(); ++i)
            if (keyList[i] == key) return true;
        return false;
    }
    bool isIdle(int32_t key) const {
        if (!isInPool(key)) {
            eng::Log::Error(
                "Found Object not in pool when you want to check this object is idle in pool >_<");
            return false;
        }
        return CheckObjectStatus(key);
    }
    std::string PrintPoolStatus() const {
        return "Object Type:" + PoolTypeName(typeid(T)) + " -> (Current:" + std::to_string(CurObjCount()) +
               "/Idle:" + std::to_string(IdleObjCount()) + "/Max:" + std::to_string(maxObjCount) + ")";
    }
    void SeeEveryNode() const {
        for (int32_t i = 0; i < keyList.Count(); ++i) {
            const T& obj = *hashTableObjs.at(keyList[i]);
            // Chosen at compile time: types with a ToString method print themselves, others just
            // their type name.
            if constexpr (requires { obj.ToString(); })
                eng::Log::Info(obj.ToString());
            else
                eng::Log::Info(PoolTypeName(typeid(T)));
        }
    }
    // Makes the minimum number of objects at once.
    void InstanceObjects() {
        for (int32_t i = 0; i < minObjCount; ++i) MakeObject();
    }

    // While kept, destroyed objects stay in memory until released, so that a
    // caller still holding one (a timer firing its own callback) stays safe.
    void KeepDestroyed(bool keep) {
        keepDestroyed = keep;
        // Ending the keep period frees all the held objects at once, so no caller may still be
        // using one.
        if (!keep) graveyard.clear();
    }

  private:
    static constexpr bool kSupportReset = std::is_base_of_v<IPooledObjSupporter, T>;
    static constexpr bool kSupportDispose = std::is_base_of_v<IDisposable, T>;

    // Returns the new object's key, or 0 when making it failed.
    int32_t MakeObject() {
        std::unique_ptr<T> obj;
        try {
            if (ctorArgs) {
                obj = ctorArgs();
            } else if constexpr (std::is_default_constructible_v<T>) {
                obj = std::make_unique<T>();
            }
            // Also reached when no maker is set and T has no default constructor; a null object
            // thus takes the same failure path as a throwing maker.
            if (!obj) throw std::runtime_error("no object made");
        } catch (const std::exception& e) {
            eng::Log::Error("ObjectPool " + PoolTypeName(typeid(T)) + " used out!!!!!" + e.what());
            // Freezes the pool at its present size: with 7 objects alive the maximum becomes 7,
            // and later rents only reuse idle ones instead of trying to make more.
            maxObjCount = keyList.Count();
            if (minObjCount > maxObjCount) minObjCount = maxObjCount;
            Raise(MemoryUseOut);
            return 0;
        }
        int32_t key = NextKey();
        keyOfObject[obj.get()] = key;
        hashTableObjs[key] = std::move(obj);
        hashTableStatus[key] = true;
        keyList.Add(key);
        return key;
    }

    // Unique among the live objects; never 0.
    int32_t NextKey() {
        do {
            nextKey = nextKey == INT32_MAX ? 1 : nextKey + 1;
        } while (hashTableObjs.contains(nextKey));
        return nextKey;
    }

    bool ShrinkAllowed() const {
        int32_t cur = keyList.Count();
        int32_t rented = cur - IdleObjCount();
        // Both conditions must hold. With minimum 10, maximum 40 and shrink point 7, the pool
        // needs more than 10 + 15 = 25 objects and fewer than 7 rented; 26 objects with 6 rented
        // qualify.
        return rented < shrinkPoint && cur > minObjCount + (maxObjCount - minObjCount) / 2;
    }

    // Destroys idle objects from the front of the key list down to the minimum.
    void Shrink() {
        int32_t excess = keyList.Count() - minObjCount;
        // Keys are collected first because DestroyObject removes entries from the list being
        // walked.
        std::vector<int32_t> doomed;
        for (int32_t i = 0; i < keyList.Count() && excess > 0; ++i) {
            if (hashTableStatus[keyList[i]]) {
                doomed.push_back(keyList[i]);
                --excess;
            }
        }
        for (int32_t key : doomed) DestroyObject(key);
        Raise(PoolShrinked);
    }

    void DestroyObject(int32_t key) {
        auto it = hashTableObjs.find(key);
        if (it == hashTableObjs.end()) return;
        // Ownership moves to a local first, so the object outlives its map entry and its address
        // can still be used to clear the reverse map.
        std::unique_ptr<T> obj = std::move(it->second);
        hashTableObjs.erase(it);
        hashTableStatus.erase(key);
        keyList.Remove(key);
        keyOfObject.erase(obj.get());
        if constexpr (kSupportDispose) obj->Dispose();
        // When not kept, the object is freed as the local pointer goes out of scope.
        if (keepDestroyed) graveyard.push_back(std::move(obj));
    }

    void Bury(std::unordered_map<int32_t, std::unique_ptr<T>>& objs) {
        for (auto& [key, obj] : objs)
            if (keepDestroyed && obj) graveyard.push_back(std::move(obj));
        objs.clear();
    }

    static void Raise(const std::vector<CallBackObjPool>& list) {
        // Works on a copy, so a callback may add or remove listeners without upsetting the loop.
        auto copy = list;
        for (auto& cb : copy)
            if (cb) cb();
    }
    static void RemoveLast(std::vector<CallBackObjPool>& list, const CallBackObjPool& cb) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (*it == cb) {
                // A reverse iterator's base points one element further on, so it is advanced once
                // to erase the match itself. Only the latest matching entry goes; earlier
                // duplicates stay.
                list.erase(std::next(it).base());
                return;
            }
        }
    }

    Maker ctorArgs;
    int32_t minObjCount = 1;
    int32_t maxObjCount = 2;
    int32_t shrinkPoint = 0;
    std::unordered_map<int32_t, std::unique_ptr<T>> hashTableObjs;
    std::unordered_map<int32_t, bool> hashTableStatus;
    QuickList<int32_t> keyList;
    std::vector<CallBackObjPool> PoolShrinked;
    std::vector<CallBackObjPool> MemoryUseOut;

    std::unordered_map<const T*, int32_t> keyOfObject;
    int32_t nextKey = 0;
    bool keepDestroyed = false;
    std::vector<std::unique_ptr<T>> graveyard;
    // Recursive because GiveBackObject holds it while ShrinkAllowed calls IdleObjCount, which
    // locks again; a plain mutex would deadlock. Mutable so that const counting can lock it.
    mutable std::recursive_mutex mutex;
};
