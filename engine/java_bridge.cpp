/*
 * Keeps a process-wide table of class definitions and answers calls made by class, method and
 * field name from it. A call made through a Value or a Class goes to the current bridge. The
 * default bridge copies the class's definition pointer out under the table's lock, then runs the
 * registered function with the lock released, so that function may use the bridge or the registry
 * itself. Lookup failures are logged and thrown exceptions are caught, and both come back as error
 * Values. Proxies bypass the table and carry their own handlers, which run at once or go through
 * the main-thread queue.
 */
#include "engine/java_bridge.h"

#include <thread>

#include "engine/dispatch.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/seam.h"

namespace eng::java {
namespace {

// AsArray and ErrorMessage return references, so their empty answers need objects that outlive the
// call.
const Value::Array kNoArray;
const std::string kNoText;

// A registered class and the current values of its static fields.
struct Entry {
    // Shared, so a call in progress keeps its definition alive when another thread replaces or
    // unregisters the class.
    std::shared_ptr<const ClassDef> def;
    std::map<std::string, Value> statics;
};

// The mutex guards the map and the statics inside each entry. It is not recursive, so code holding
// it must not call Find or C()-based registry functions.
struct Classes {
    std::mutex m;
    std::map<std::string, Entry> byName;
};

Value Unknown(const std::string& what) {
    Log::Error("[Java] " + what);
    return Value::Fail(what);
}

// Runs a stand-in's function: a Java exception (or any other) becomes an
// error value.
template <class F>
Value Guarded(F&& f) {
    // An empty std::function in a definition also ends here: calling it throws
    // std::bad_function_call, which becomes an error value.
    try {
        return f();
    } catch (const std::exception& e) {
        return Value::Fail(e.what());
    } catch (...) {
        return Value::Fail("unknown Java failure");
    }
}

void AddBuiltIns(std::map<std::string, Entry>& byName);

// The built-ins are added during the initialisation of a local static, which runs once while other
// threads wait, so no lock is needed. AddBuiltIns gets the map as a parameter because calling C()
// from inside it would re-enter that initialisation.
Classes& C() {
    static Classes c;
    static const bool builtIns = [] {
        AddBuiltIns(c.byName);
        return true;
    }();
    (void)builtIns;
    return c;
}

// Returns a counted reference rather than a pointer into the map, since the entry may change as
// soon as the lock is released.
std::shared_ptr<const ClassDef> Find(const std::string& name) {
    auto& c = C();
    std::lock_guard lock(c.m);
    auto it = c.byName.find(name);
    return it == c.byName.end() ? nullptr : it->second.def;
}

// --- built-in java.util classes ----------------------------------------------

using MapState = std::vector<std::pair<Value, Value>>;  // in insertion order
struct MapBox {
    std::mutex m;
    MapState items;
};
struct ListBox {
    std::mutex m;
    std::vector<Value> items;
};

// The any must hold exactly shared_ptr<Box>. Another type throws std::bad_any_cast, which Guarded
// turns into an error value. The reference is good only while the object keeps this state.
template <class Box>
Box& BoxOf(const ObjectRef& self) {
    if (!self->state.has_value()) throw JavaException("object not constructed");
    return *std::any_cast<std::shared_ptr<Box>>(self->state);
}

// The statics are copied before def is moved from. The definition keeps the starting values, which
// ResetStatics copies back later.
Entry Make(ClassDef def) {
    Entry e;
    e.statics = def.staticFields;
    e.def = std::make_shared<const ClassDef>(std::move(def));
    return e;
}

void AddBuiltIns(std::map<std::string, Entry>& byName) {
    ClassDef map;
    map.name = "java.util.HashMap";
    // Arguments are ignored, so a capacity or a source map passed here still gives an empty map.
    map.constructor = [](const ObjectRef& self, const Args&) { self->state = std::make_shared<MapBox>(); };
    // A linear search by Value equality, which needs no hash or ordering of Value. The kind counts
    // too: a key stored as int 1 is not found by long 1. The caller must hold the box's lock while
    // it uses the iterator.
    auto find = [](MapState& items, const Value& key) {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->first == key) return it;
        return items.end();
    };
    // Answers with the previous value, or null for a new key. Replacing a value keeps the key's
    // place in the order.
    map.methods["put"] = [find](const ObjectRef& self, const Args& a) -> Value {
        if (a.size() != 2) throw JavaException("HashMap.put takes a key and a value");
        auto& box = BoxOf<MapBox>(self);
        std::lock_guard lock(box.m);
        auto it = find(box.items, a[0]);
        if (it == box.items.end()) {
            box.items.emplace_back(a[0], a[1]);
            return Value();
        }
        Value old = it->second;
        it->second = a[1];
        return old;
    };
    // A missing key and a key stored with null both read as null; containsKey tells them apart.
    map.methods["get"] = [find](const ObjectRef& self, const Args& a) -> Value {
        if (a.size() != 1) throw JavaException("HashMap.get takes a key");
        auto& box = BoxOf<MapBox>(self);
        std::lock_guard lock(box.m);
        auto it = find(box.items, a[0]);
        return it == box.items.end() ? Value() : it->second;
    };
    map.methods["containsKey"] = [find](const ObjectRef& self, const Args& a) -> Value {
        if (a.size() != 1) throw JavaException("HashMap.containsKey takes a key");
        auto& box = BoxOf<MapBox>(self);
        std::lock_guard lock(box.m);
        return find(box.items, a[0]) != box.items.end();
    };
    map.methods["remove"] = [find](const ObjectRef& self, const Args& a) -> Value {
        if (a.size() != 1) throw JavaException("HashMap.remove takes a key");
        auto& box = BoxOf<MapBox>(self);
        std::lock_guard lock(box.m);
        auto it = find(box.items, a[0]);
        if (it == box.items.end()) return Value();
        // Copied out first, because erase destroys the pair and invalidates the iterator.
        Value old = it->second;
        box.items.erase(it);
        return old;
    };
    map.methods["size"] = [](const ObjectRef& self, const Args&) -> Value {
        auto& box = BoxOf<MapBox>(self);
        std::lock_guard lock(box.m);
        // The cast picks the int constructor; a plain size_t would be ambiguous between Value's
        // number and bool constructors.
        return static_cast<int32_t>(box.items.size());
    };

    ClassDef list;
    list.name = "java.util.ArrayList";
    list.constructor = [](const ObjectRef& self, const Args&) { self->state = std::make_shared<ListBox>(); };
    list.methods["add"] = [](const ObjectRef& self, const Args& a) -> Value {
        if (a.size() != 1) throw JavaException("ArrayList.add takes one element");
        auto& box = BoxOf<ListBox>(self);
        std::lock_guard lock(box.m);
        box.items.push_back(a[0]);
        return true;
    };
    // Checks the argument count n before touching a[0], then the range. With 3 elements, 0 to 2
    // pass while -1 and 3 throw. A long index is refused even when it would fit. Callers hold the
    // list's lock, so the size cannot change between this check and the access.
    auto index = [](const Args& a, size_t n, size_t count) {
        if (a.size() != n || !a[0].IsInt()) throw JavaException("ArrayList: bad arguments");
        int32_t i = a[0].AsInt();
        if (i < 0 || static_cast<size_t>(i) >= count)
            throw JavaException("java.lang.IndexOutOfBoundsException: " + std::to_string(i));
        return static_cast<size_t>(i);
    };
    list.methods["get"] = [index](const ObjectRef& self, const Args& a) -> Value {
        auto& box = BoxOf<ListBox>(self);
        std::lock_guard lock(box.m);
        return box.items[index(a, 1, box.items.size())];
    };
    list.methods["set"] = [index](const ObjectRef& self, const Args& a) -> Value {
        auto& box = BoxOf<ListBox>(self);
        std::lock_guard lock(box.m);
        Value& slot = box.items[index(a, 2, box.items.size())];
        // A copy, since slot is a reference into the list and the next line overwrites it.
        Value old = slot;
        slot = a[1];
        return old;
    };
    list.methods["size"] = [](const ObjectRef& self, const Args&) -> Value {
        auto& box = BoxOf<ListBox>(self);
        std::lock_guard lock(box.m);
        return static_cast<int32_t>(box.items.size());
    };

    ClassDef player;
    player.name = kPlayerClass;
    // The instance needs no registered class to exist, but calling a method on it gives "class not
    // found" until kActivityClass is registered. Resetting statics restores this same object, not
    // a fresh one.
    player.staticFields["currentActivity"] = Value(std::make_shared<Instance>(kActivityClass));

    for (auto* def : {&map, &list, &player}) {
        // Taken before Make moves the definition, and its name with it, away.
        std::string name = def->name;
        byName[name] = Make(std::move(*def));
    }
}

// --- the bridge over the registry ----------------------------------------------

class RegistryBridge final : public JavaBridge {
  public:
    bool HasClass(const std::string& cls) override { return Find(cls) != nullptr; }

    // The object exists before its constructor runs, so the constructor can fill its state and
    // fields. If the constructor throws, the caller gets the error instead of the object.
    Value New(const std::string& cls, const Args& args) override {
        auto def = Find(cls);
        if (!def) return Unknown("class not found: " + cls);
        if (!def->constructor && !args.empty())
            return Unknown("no constructor of " + cls + " takes " + std::to_string(args.size()) +
                           " arguments");
        auto self = std::make_shared<Instance>(cls);
        return Guarded([&]() -> Value {
            if (def->constructor) def->constructor(self, args);
            return Value(self);
        });
    }

    Value CallStatic(const std::string& cls, const std::string& method, const Args& args) override {
        // Holding def for the whole call also keeps the iterator into its method table valid.
        auto def = Find(cls);
        if (!def) return Unknown("class not found: " + cls);
        auto it = def->staticMethods.find(method);
        if (it == def->staticMethods.end()) return Unknown("no static method " + cls + "." + method);
        return Guarded([&] { return it->second(args); });
    }

    Value Call(const ObjectRef& self, const std::string& method, const Args& args) override {
        if (!self) return Unknown("call of " + method + " on a null object");
        // Tested before the registry lookup, because a proxy's class name is an interface that
        // need not be registered.
        if (self->IsProxy()) return CallProxy(self, method, args);
        auto def = Find(self->className());
        if (!def) return Unknown("class not found: " + self->className());
        auto it = def->methods.find(method);
        if (it == def->methods.end()) return Unknown("no method " + self->className() + "." + method);
        return Guarded([&] { return it->second(self, args); });
    }

    Value GetStatic(const std::string& cls, const std::string& field) override {
        // Carries the message out of the locked block, so logging happens after the registry is
        // unlocked.
        std::string missing;
        {
            auto& c = C();
            std::lock_guard lock(c.m);
            auto it = c.byName.find(cls);
            if (it == c.byName.end()) {
                missing = "class not found: " + cls;
            } else if (auto f = it->second.statics.find(field); f != it->second.statics.end()) {
                return f->second;
            } else {
                missing = "no static field " + cls + "." + field;
            }
        }
        return Unknown(missing);
    }

    // Only fields listed in the class definition can be written; an unknown name is an error and
    // is not added. The value's kind is not checked.
    Value SetStatic(const std::string& cls, const std::string& field, Value v) override {
        std::string missing;
        {
            auto& c = C();
            std::lock_guard lock(c.m);
            auto it = c.byName.find(cls);
            if (it == c.byName.end()) {
                missing = "class not found: " + cls;
            } else if (auto f = it->second.statics.find(field); f != it->second.statics.end()) {
                f->second = std::move(v);
                return Value();
            } else {
                missing = "no static field " + cls + "." + field;
            }
        }
        return Unknown(missing);
    }

    // Unlike statics, instance fields need no declaration: an unset one reads as null, and
    // SetField creates it.
    Value GetField(const ObjectRef& self, const std::string& field) override {
        if (!self) return Unknown("read of " + field + " on a null object");
        return self->Get(field);
    }

    Value SetField(const ObjectRef& self, const std::string& field, Value v) override {
        if (!self) return Unknown("write of " + field + " on a null object");
        self->Set(field, std::move(v));
        return Value();
    }

  private:
    static Value CallProxy(const ObjectRef& self, const std::string& method, const Args& args) {
        const ProxyMethod* m = self->ProxyMethodNamed(method);
        if (!m) return Unknown("proxy of " + self->className() + " has no method " + method);
        auto handler = m->handler;
        // A method listed without a handler is a valid no-op that answers null.
        if (!handler) return Value();
        if (m->runOn == RunOn::MainThread) {
            // The lambda runs after this call has returned, so it owns copies of the handler and
            // arguments and keeps the proxy alive. The handler's result is dropped, as the caller
            // already has null.
            MainThreadDispatcher::Enqueue([handler, args, self] { handler(args); });
            return Value();
        }
        return Guarded([&] { return handler(args); });
    }
};

using JavaBridgeSeam = eng::Seam<JavaBridge, RegistryBridge>;

}  // namespace

// --- Value -------------------------------------------------------------------

Value::Value(ObjectRef v) {
    // A null reference leaves the value as Java null, so the IsObject checks before a call also
    // reject null pointers.
    if (v) v_ = std::move(v);
}

Value Value::Fail(std::string message) {
    Value v;
    v.v_ = Error{std::move(message)};
    return v;
}

// Numbers are not converted: int 1 gives the fallback.
bool Value::AsBool(bool fallback) const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return fallback;
}

int32_t Value::AsInt(int32_t fallback) const {
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    // Going through uint32_t keeps the low 32 bits: 4294967301 (2^32 + 5) gives 5, and 4294967295
    // gives -1. A double is not converted and gives the fallback.
    if (auto* l = std::get_if<int64_t>(&v_)) return static_cast<int32_t>(static_cast<uint32_t>(*l));
    return fallback;
}

int64_t Value::AsLong(int64_t fallback) const {
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    if (auto* l = std::get_if<int64_t>(&v_)) return *l;
    return fallback;
}

double Value::AsDouble(double fallback) const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    // Longs beyond 2^53 in size may be rounded.
    if (auto* l = std::get_if<int64_t>(&v_)) return static_cast<double>(*l);
    return fallback;
}

std::string Value::AsString(const std::string& fallback) const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return fallback;
}

ObjectRef Value::AsObject() const {
    if (auto* o = std::get_if<ObjectRef>(&v_)) return *o;
    return nullptr;
}

// The reference points into this Value, so it must not outlive it; keep the Value in a variable
// rather than reading from a temporary.
const Value::Array& Value::AsArray() const {
    if (auto* a = std::get_if<Array>(&v_)) return *a;
    return kNoArray;
}

const std::string& Value::ErrorMessage() const {
    if (auto* e = std::get_if<Error>(&v_)) return e->message;
    return kNoText;
}

// Returns this same object, so calls can be chained after it; on a temporary, the reference lasts
// only to the end of the full expression.
const Value& Value::OrThrow() const {
    if (IsError()) throw JavaException(ErrorMessage());
    return *this;
}

// An existing error is passed on without being logged again: if New fails, the Call after it
// returns New's message. The bridge is fetched for each call, so a newly installed one takes
// effect at the next call.
Value Value::CallArgs(const std::string& method, const Args& args) const {
    if (IsError()) return *this;
    if (!IsObject()) return Unknown("call of " + method + " on a null object");
    return GetJavaBridge()->Call(AsObject(), method, args);
}

Value Value::Get(const std::string& field) const {
    if (IsError()) return *this;
    if (!IsObject()) return Unknown("read of " + field + " on a null object");
    return GetJavaBridge()->GetField(AsObject(), field);
}

Value Value::Set(const std::string& field, Value v) const {
    if (IsError()) return *this;
    if (!IsObject()) return Unknown("write of " + field + " on a null object");
    return GetJavaBridge()->SetField(AsObject(), field, std::move(v));
}

// Kinds must match, so int 1 and long 1 differ. Objects compare by identity, arrays element by
// element, and a NaN double is unequal even to itself. HashMap keys follow these rules.
bool operator==(const Value& a, const Value& b) {
    if (a.v_.index() != b.v_.index()) return false;
    if (a.IsError()) return a.ErrorMessage() == b.ErrorMessage();
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Errors were compared above; this branch exists so the visitor compiles, as Error has
            // no operator==.
            if constexpr (std::is_same_v<T, Value::Error>)
                return false;
            else
                return x == std::get<T>(b.v_);
        },
        a.v_);
}

// --- Instance ------------------------------------------------------------------

Value Instance::Get(const std::string& field) const {
    std::lock_guard lock(m_);
    auto it = fields_.find(field);
    return it == fields_.end() ? Value() : it->second;
}

void Instance::Set(const std::string& field, Value v) {
    std::lock_guard lock(m_);
    fields_[field] = std::move(v);
}

// True also for a field set to null, which Get cannot distinguish from an unset one.
bool Instance::Has(const std::string& field) const {
    std::lock_guard lock(m_);
    return fields_.count(field) != 0;
}

// Needs no lock: the table is const and is set in NewProxy before the object is handed out. The
// pointer is valid while the instance lives.
const ProxyMethod* Instance::ProxyMethodNamed(const std::string& method) const {
    if (!proxy_) return nullptr;
    auto it = proxy_->find(method);
    return it == proxy_->end() ? nullptr : &it->second;
}

ObjectRef NewProxy(const std::string& interfaceName, std::map<std::string, ProxyMethod> methods) {
    auto self = std::make_shared<Instance>(interfaceName);
    self->proxy_ = std::make_shared<const std::map<std::string, ProxyMethod>>(std::move(methods));
    return self;
}

// --- Registry --------------------------------------------------------------------

void Registry::Register(ClassDef def) {
    auto& c = C();
    // Copied before the move below empties def. Replacing a class also starts its statics afresh.
    // Existing objects hold only the class name, so their next call uses the new definition.
    std::string name = def.name;
    Entry e = Make(std::move(def));
    std::lock_guard lock(c.m);
    c.byName[name] = std::move(e);
}

void Registry::Unregister(const std::string& name) {
    // Declared before the lock, so it is destroyed after the unlock, and destructors of captured
    // objects run without the registry held. A removed built-in does not come back by itself.
    Entry gone;
    auto& c = C();
    std::lock_guard lock(c.m);
    auto it = c.byName.find(name);
    if (it == c.byName.end()) return;
    gone = std::move(it->second);
    c.byName.erase(it);
}

bool Registry::Has(const std::string& name) {
    return Find(name) != nullptr;
}

void Registry::ResetStatics() {
    auto& c = C();
    std::lock_guard lock(c.m);
    for (auto& [name, e] : c.byName) e.statics = e.def->staticFields;
}

std::shared_ptr<JavaBridge> GetJavaBridge() {
    return JavaBridgeSeam::Get();
}

void SetJavaBridge(std::shared_ptr<JavaBridge> bridge) {
    JavaBridgeSeam::Set(std::move(bridge));
}

// Registered classes stay, and so do fields set on objects that are still held.
void Reset() {
    SetJavaBridge(nullptr);
    Registry::ResetStatics();
}

void SendMessage(const std::string& objectName, const std::string& method, const std::string& text) {
    // Captures copies, as the caller's strings may be gone by then. The object is looked up when
    // the message runs, so one created after sending but before the drain is still found.
    MainThreadDispatcher::Enqueue([objectName, method, text] {
        GameObject* target = GameObject::Find(objectName);
        if (!target) {
            Log::Error("[Java] SendMessage " + method + ": no object " + objectName);
            return;
        }
        Invoker::SendMessage(target, method, text);
    });
}

// The caller is blocked until fn returns, so fn must not wait for the calling thread, for example
// for queued main-thread work when called from there. An exception escaping fn ends the process,
// as with any std::thread.
void RunOnJavaThread(const std::function<void()>& fn) {
    std::thread t(fn);
    t.join();
}

}  // namespace eng::java
