#pragma once
// The bridge to Java, as the game calls it: classes by name, static and
// instance methods by name, fields, new objects, and proxies (game objects
// that implement a Java interface). There is no Java here: each SDK stand-in
// registers the classes it plays (ClassDef, a table of C++ functions per
// method), and the bridge calls them.
//
//   using namespace eng::java;
//   Value cfg = New("com.example.Config$Builder").Call("setId", "42").Call("build");
//   Class("com.example.Sdk").CallStatic("init", cfg, NewProxy("com.example.Listener", {
//       {"onReady", {[](const Args&) { ... return Value(); }, RunOn::MainThread}},
//   }));
//
// Rules:
//  - Every call answers with a Value. A failure (unknown class, method, field
//    or constructor; a call on null; a Java exception thrown by the stand-in)
//    is an error Value, never a crash; calls on an error Value give that same
//    error, so a chain of calls stops at its first failure. Unknown names are
//    also logged. `OrThrow` turns an error into a JavaException for code that
//    passes failures on.
//  - Any thread may call; the stand-ins' functions run on the calling thread.
//  - A proxy method runs on the thread that calls it (the SDK's), or, when
//    its handler asks for the main thread, is queued to the main-thread
//    queue and the caller gets null at once.
//  - Registered classes stay for the process (like classes on a class path);
//    a reset puts static fields back to their registered values and removes
//    an installed bridge.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace eng::java {

class Instance;
using ObjectRef = std::shared_ptr<Instance>;
class Value;
using Args = std::vector<Value>;

// A Java exception, or a bridge failure passed on by OrThrow.
class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Value {
  public:
    struct Error {
        std::string message;
    };
    using Array = std::vector<Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : v_(v) {}
    Value(int32_t v) : v_(v) {}
    Value(int64_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(ObjectRef v);
    Value(Array v) : v_(std::move(v)) {}
    static Value Fail(std::string message);

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsError() const { return std::holds_alternative<Error>(v_); }
    bool IsBool() const { return std::holds_alternative<bool>(v_); }
    bool IsInt() const { return std::holds_alternative<int32_t>(v_); }
    bool IsLong() const { return std::holds_alternative<int64_t>(v_); }
    bool IsDouble() const { return std::holds_alternative<double>(v_); }
    bool IsString() const { return std::holds_alternative<std::string>(v_); }
    bool IsObject() const { return std::holds_alternative<ObjectRef>(v_); }
    bool IsArray() const { return std::holds_alternative<Array>(v_); }

    // Readers: the value, converted between the number kinds (int from a
    // long keeps the low 32 bits, as a Java cast does), else `fallback`.
    bool AsBool(bool fallback = false) const;
    int32_t AsInt(int32_t fallback = 0) const;
    int64_t AsLong(int64_t fallback = 0) const;
    double AsDouble(double fallback = 0) const;
    std::string AsString(const std::string& fallback = "") const;
    ObjectRef AsObject() const;    // null unless an object
    const Array& AsArray() const;  // empty unless an array
    // The message of an error value, else "".
    const std::string& ErrorMessage() const;
    // This value, or throws JavaException with the error's message.
    const Value& OrThrow() const;

    // On an object: an instance method, a field. On null or an error: the
    // error (null gives "null object").
    template <class... A>
    Value Call(const std::string& method, A&&... args) const {
        return CallArgs(method, Args{Value(std::forward<A>(args))...});
    }
    Value CallArgs(const std::string& method, const Args& args) const;
    Value Get(const std::string& field) const;
    Value Set(const std::string& field, Value v) const;

    friend bool operator==(const Value& a, const Value& b);

  private:
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, ObjectRef, Array, Error> v_;
};

// What a registered class does: each function gets the arguments (and the
// object for instance methods); it may throw JavaException (a Java exception).
using StaticMethod = std::function<Value(const Args&)>;
using Method = std::function<Value(const ObjectRef& self, const Args&)>;
using Constructor = std::function<void(const ObjectRef& self, const Args&)>;

struct ClassDef {
    std::string name;
    // Absent: the class can be made only without arguments.
    Constructor constructor;
    std::map<std::string, Method> methods;
    std::map<std::string, StaticMethod> staticMethods;
    // Static fields with their values at start.
    std::map<std::string, Value> staticFields;
};

// Where a proxy method runs.
enum class RunOn { CallingThread, MainThread };
struct ProxyMethod {
    std::function<Value(const Args&)> handler;
    RunOn runOn = RunOn::CallingThread;
};

// A Java object: its class, its fields, and what a stand-in keeps with it.
class Instance {
  public:
    explicit Instance(std::string className) : className_(std::move(className)) {}
    const std::string& className() const { return className_; }
    // Set for a proxy: the Java interface it implements is its class name.
    bool IsProxy() const { return proxy_ != nullptr; }
    // A proxy's method of that name, or null.
    const ProxyMethod* ProxyMethodNamed(const std::string& method) const;

    // Java fields (any thread); an unset field reads as null.
    Value Get(const std::string& field) const;
    void Set(const std::string& field, Value v);
    bool Has(const std::string& field) const;

    // The stand-in's own state for this object (not a Java field). Guard it
    // yourself when several threads use it.
    std::any state;

  private:
    friend ObjectRef NewProxy(const std::string&, std::map<std::string, ProxyMethod>);
    std::string className_;
    mutable std::mutex m_;
    std::map<std::string, Value> fields_;
    std::shared_ptr<const std::map<std::string, ProxyMethod>> proxy_;
};

// A game object that implements the Java interface `interfaceName`: the SDK
// side calls its methods by name (Value::Call or JavaBridge::Call).
ObjectRef NewProxy(const std::string& interfaceName, std::map<std::string, ProxyMethod> methods);

// The classes the stand-ins play.
class Registry {
  public:
    // Adds the class, or replaces one of that name.
    static void Register(ClassDef def);
    static void Unregister(const std::string& name);
    static bool Has(const std::string& name);
    // Static fields back to their registered values.
    static void ResetStatics();
};

// The seam the game calls through.
class JavaBridge {
  public:
    virtual ~JavaBridge() = default;
    virtual bool HasClass(const std::string& cls) = 0;
    virtual Value New(const std::string& cls, const Args& args) = 0;
    virtual Value CallStatic(const std::string& cls, const std::string& method, const Args& args) = 0;
    virtual Value Call(const ObjectRef& self, const std::string& method, const Args& args) = 0;
    virtual Value GetStatic(const std::string& cls, const std::string& field) = 0;
    // Null, or an error for an unknown class or field.
    virtual Value SetStatic(const std::string& cls, const std::string& field, Value v) = 0;
    virtual Value GetField(const ObjectRef& self, const std::string& field) = 0;
    virtual Value SetField(const ObjectRef& self, const std::string& field, Value v) = 0;
};

// The installed bridge; without one, the bridge over the Registry.
std::shared_ptr<JavaBridge> GetJavaBridge();
void SetJavaBridge(std::shared_ptr<JavaBridge> bridge);
// Back to the start: no installed bridge, statics as registered.
void Reset();

// A class by name, as the game holds it.
class Class {
  public:
    explicit Class(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool Exists() const { return GetJavaBridge()->HasClass(name_); }
    template <class... A>
    Value CallStatic(const std::string& method, A&&... args) const {
        return GetJavaBridge()->CallStatic(name_, method, Args{Value(std::forward<A>(args))...});
    }
    Value GetStatic(const std::string& field) const { return GetJavaBridge()->GetStatic(name_, field); }
    Value SetStatic(const std::string& field, Value v) const {
        return GetJavaBridge()->SetStatic(name_, field, std::move(v));
    }

  private:
    std::string name_;
};

// A new object of the class.
template <class... A>
Value New(const std::string& cls, A&&... args) {
    return GetJavaBridge()->New(cls, Args{Value(std::forward<A>(args))...});
}

// Runs `fn` on a thread of its own, as an SDK's Java thread, and waits for it:
// stand-ins answer from "their own thread" without making a run depend on
// thread timing.
void RunOnJavaThread(const std::function<void()>& fn);

// The Java side's message to a scene object: on the main thread, in the next
// drain, the message handlers `method` (invoke.h) of the active object named
// `objectName` get `text`. A missing object or handler is logged. Any thread.
void SendMessage(const std::string& objectName, const std::string& method, const std::string& text);

// The host activity and the engine's player class that holds it, as the
// Android side offers them; stand-ins add the activity's methods by
// registering kActivityClass.
inline constexpr const char* kPlayerClass = "com.qorv.engine.QorvPlayer";
inline constexpr const char* kActivityClass = "android.app.Activity";
// Built in: "java.util.HashMap" (put, get, containsKey, remove, size) and
// "java.util.ArrayList" (add, get, set, size), for stand-ins that answer
// with Java maps and lists.

}  // namespace eng::java
