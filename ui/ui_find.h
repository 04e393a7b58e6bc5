/*
 * Path lookups that carry null through: a missing start, child or component gives null, so callers
 * need one check at the end. The overloads taking an object forward to those taking a transform.
 */
#pragma once
// Child lookups by path for panel code (inactive children included).
#include <string_view>

#include "engine/object.h"

namespace uifind {

inline eng::GameObject* Child(eng::Transform* from, std::string_view path) {
    if (!from) return nullptr;
    eng::Transform* t = from->Find(path);
    return t ? t->gameObject() : nullptr;
}

inline eng::GameObject* Child(eng::GameObject* from, std::string_view path) {
    return from ? Child(from->transform(), path) : nullptr;
}

// T has to be named by the caller.
template <class T>
T* Get(eng::Transform* from, std::string_view path) {
    eng::GameObject* go = Child(from, path);
    return go ? go->GetComponent<T>() : nullptr;
}

template <class T>
T* Get(eng::GameObject* from, std::string_view path) {
    return from ? Get<T>(from->transform(), path) : nullptr;
}

// Ignores null, so a lookup result can be passed in directly.
inline void SetActive(eng::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace uifind
