#pragma once
// Calling a component's method by name: after a delay, or as a message with
// one text (what the Java side sends to a scene object, java_bridge.h).
//
//   class HeadText : public eng::Component { ... void DelayHide(); };
//   eng::Invoker::Define<HeadText>("DelayHide", &HeadText::DelayHide);  // once
//   eng::Invoker::Invoke(this, "DelayHide", 0.2);                       // game time
//   eng::Invoker::Invoke(this, "DelayHide", 0.2, eng::InvokeClock::Real);
//   eng::Invoker::Define<WXPay>("PaymentCallback", &WXPay::PaymentCallback);  // (const std::string&)
//   eng::Invoker::SendMessage(go, "PaymentCallback", json);
//
// Rules:
//  - Due calls run at frame starts, in the main-thread drain: the earliest
//    first, equal instants in the order they were asked for.
//  - Scaled counts game time (Time::time, frozen while the time scale is 0);
//    Real counts Time::realtimeSinceStartup (fixed frames in fixed mode).
//  - A method is found by name among the definitions for the component's
//    class and its bases (the most derived class first).
//  - A call whose component has been destroyed is dropped; a disabled or
//    inactive component still gets it, since it was asked for.
//  - An unknown name is logged as an error and schedules nothing. A method
//    that throws is logged as an exception; the other calls still run.
//  - Main thread only. ResetEngineState drops every pending call;
//    definitions stay.
#include <functional>
#include <string>
#include <typeindex>

#include "engine/object.h"

namespace eng {

enum class InvokeClock { Scaled, Real };

class Invoker {
  public:
    template <class T>
    static void Define(const std::string& method, void (T::*fn)()) {
        DefineRaw(
            typeid(T), method, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
            [fn](Component* c) { (static_cast<T*>(c)->*fn)(); }, nullptr);
    }
    // A message handler: a method that takes one text.
    template <class T>
    static void Define(const std::string& method, void (T::*fn)(const std::string&)) {
        DefineRaw(
            typeid(T), method, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, nullptr,
            [fn](Component* c, const std::string& text) { (static_cast<T*>(c)->*fn)(text); });
    }

    // False (logged) when the component is null or has no method of that name.
    static bool Invoke(Component* target, const std::string& method, double seconds,
                       InvokeClock clock = InvokeClock::Scaled);
    // Drops the pending calls of `method` on `target` (all of them when
    // `method` is empty).
    static void Cancel(Component* target, const std::string& method = "");
    static bool IsInvoking(Component* target, const std::string& method = "");

    // Calls the message handler `method` with `text` now, on every component
    // of `target` that has one, in their order; false (logged) when none has.
    // A handler that throws is logged as an exception.
    static bool SendMessage(GameObject* target, const std::string& method, const std::string& text);

    static void Reset();

  private:
    static void DefineRaw(std::type_index type, const std::string& method, std::function<bool(Component*)> is,
                          std::function<void(Component*)> call,
                          std::function<void(Component*, const std::string&)> message);
};

}  // namespace eng
