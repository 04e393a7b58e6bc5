/*
 * Keeps a table of methods by name and serves it in two ways: delayed calls and immediate
 * messages. `Invoke` looks the method up when asked and stores a copy of its callable in
 * `pending`; `Pump`, queued on the main-thread dispatcher, moves due entries to `running`, calls
 * them in order and queues itself again while others wait. `SendMessage` bypasses these lists and
 * calls the handlers directly. Definitions must therefore be made before the first call that names
 * them.
 */
#include "engine/invoke.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/time.h"

namespace eng {
namespace {

// `Define` fills either `call` or `message`, never both. Which one is set is part of the entry's
// identity, so a class can have a plain method and a message handler under the same name.
struct Definition {
    std::type_index type;
    std::string method;
    std::function<bool(Component*)> is;
    std::function<void(Component*)> call;
    std::function<void(Component*, const std::string&)> message;
};

struct Pending {
    Ref<Component> target;
    // Only compared, never dereferenced, since the component may no longer exist.
    Component* key;  // identifies the target for Cancel once it is gone
    std::string method;
    std::function<void(Component*)> call;
    InvokeClock clock;
    double due;
    uint64_t seq;
    bool cancelled = false;
};

struct State {
    std::vector<Definition> defs;
    std::vector<Pending> pending;
    std::vector<Pending> running;  // due in the pump under way
    uint64_t seq = 0;
    // Keeps one `Pump` at a time in the dispatcher, however many calls are added.
    bool pumpQueued = false;
};
State& S() {
    static State s;
    return s;
}

double Now(InvokeClock c) {
    return c == InvokeClock::Scaled ? Time::time() : Time::realtimeSinceStartup();
}

// Considers only entries of the wanted kind. A definition for the component's exact class returns
// at once; one that matches through a base is kept as a fallback while the search goes on.
const Definition* Lookup(Component* c, const std::string& method, bool message) {
    const Definition* found = nullptr;
    for (const auto& d : S().defs) {
        if (d.method != method || !(message ? bool(d.message) : bool(d.call)) || !d.is(c)) continue;
        if (d.type == std::type_index(typeid(*c))) return &d;
        if (!found) found = &d;
    }
    return found;
}

void Pump();

void QueuePump() {
    auto& s = S();
    if (s.pumpQueued || s.pending.empty()) return;
    s.pumpQueued = true;
    MainThreadDispatcher::Enqueue(Pump);
}

// Runs what is due; comes back in the next drain while calls wait.
void Pump() {
    auto& s = S();
    // Cleared before anything runs, so an `Invoke` made by one of the calls can queue the next
    // pump itself; the `QueuePump` at the end then does nothing.
    s.pumpQueued = false;
    std::vector<Pending>& due = s.running;
    // Waiting entries stay in front in their order and due ones move to the tail. A call asked for
    // at 10.0 with 0.2 seconds is due at 10.2: it stays at 10.1 and runs at 10.25. The epsilon
    // absorbs rounding.
    auto split = std::stable_partition(s.pending.begin(), s.pending.end(), [](const Pending& p) {
        return p.due > Now(p.clock) + Time::kEpsilon;
    });
    std::move(split, s.pending.end(), std::back_inserter(due));
    s.pending.erase(split, s.pending.end());
    // With (due 1.0, seq 4), (0.5, 7) and (1.0, 2), the order becomes 7, 2, 4.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // By index: a call may cancel a later one of this batch.
    for (size_t i = 0; i < due.size(); ++i) {
        // Resolved just before its own call, because an earlier call in the batch may have
        // destroyed the component.
        Component* c = due[i].target.get();
        if (!c || due[i].cancelled) continue;
        // A copy, because the call may run `Reset`, which clears `running` and would destroy the
        // function while it executes.
        auto call = due[i].call;
        try {
            call(c);
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Error("invoked method " + due[i].method + " failed with an unknown error");
        }
    }
    // Calls added during the batch went to `pending`, so even one with zero delay waits for a
    // later pump instead of extending this loop.
    due.clear();
    QueuePump();
}

}  // namespace

void Invoker::DefineRaw(std::type_index type, const std::string& method, std::function<bool(Component*)> is,
                        std::function<void(Component*)> call,
                        std::function<void(Component*, const std::string&)> message) {
    auto& defs = S().defs;
    for (auto& d : defs) {
        // Defining the same method again replaces the callable in place. Calls already pending
        // keep the copy they were made with.
        if (d.type == type && d.method == method && bool(d.message) == bool(message)) {
            d.call = std::move(call);
            d.message = std::move(message);
            return;
        }
    }
    defs.push_back({type, method, std::move(is), std::move(call), std::move(message)});
}

bool Invoker::Invoke(Component* target, const std::string& method, double seconds, InvokeClock clock) {
    if (!target) {
        Log::Error("Invoke of " + method + " on a null component");
        return false;
    }
    const Definition* d = Lookup(target, method, false);
    if (!d) {
        Log::Error("Invoke: " + target->TypeName() + " has no method " + method);
        return false;
    }
    auto& s = S();
    // A negative delay counts as 0, which still means the next pump and not an immediate call. The
    // due time is fixed now, on the chosen clock.
    s.pending.push_back({Ref<Component>(target), target, method, d->call, clock,
                         Now(clock) + std::max(0.0, seconds), s.seq++});
    QueuePump();
    return true;
}

void Invoker::Cancel(Component* target, const std::string& method) {
    // Entries of the running batch are only marked: `Pump` walks them by index, and erasing one
    // would shift the rest. `pending` is not being walked while calls run, so there they can be
    // erased.
    for (auto& x : S().running)
        if (x.key == target && (method.empty() || x.method == method)) x.cancelled = true;
    auto& p = S().pending;
    p.erase(std::remove_if(
                p.begin(), p.end(),
                [&](const Pending& x) { return x.key == target && (method.empty() || x.method == method); }),
            p.end());
}

// Looks at `pending` only, so a method asking about itself while it runs gets false unless another
// call of it is waiting.
bool Invoker::IsInvoking(Component* target, const std::string& method) {
    for (const auto& x : S().pending)
        if (x.key == target && x.target && (method.empty() || x.method == method)) return true;
    return false;
}

bool Invoker::SendMessage(GameObject* target, const std::string& method, const std::string& text) {
    if (!target) {
        Log::Error("SendMessage " + method + " to a null object");
        return false;
    }
    // The handlers first: a handler may add or remove components.
    std::vector<std::pair<Ref<Component>, std::function<void(Component*, const std::string&)>>> calls;
    for (const auto& c : target->components())
        if (const Definition* d = Lookup(c.get(), method, true))
            calls.emplace_back(Ref<Component>(c.get()), d->message);
    if (calls.empty()) {
        Log::Error("SendMessage " + method + " has no receiver on " + target->name());
        return false;
    }
    // The Ref turns null if an earlier handler destroyed the component, which is then skipped. The
    // result is still true, since receivers were found.
    for (auto& [ref, fn] : calls) {
        Component* c = ref.get();
        if (!c) continue;
        try {
            fn(c, text);
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Error("message " + method + " failed with an unknown error");
        }
    }
    return true;
}

void Invoker::Reset() {
    auto& s = S();
    s.pending.clear();
    s.running.clear();
    s.pumpQueued = false;
    s.seq = 0;
}

}  // namespace eng
