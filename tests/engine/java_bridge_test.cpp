// The Java bridge stand-in: classes registered as tables of C++ functions,
// called by name from the main thread and from the SDKs' own threads.
#include "engine/java_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/dispatch.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene_dump.h"
#include "tests/support/expect_log.h"

using namespace eng;
using namespace eng::java;

namespace {

// A small SDK as a stand-in would register it: a config builder, a static
// entry point that answers a listener on its own thread, a counter object.
void RegisterSdk() {
    ClassDef builder;
    builder.name = "com.test.Config$Builder";
    builder.methods["setMediaId"] = [](const ObjectRef& self, const Args& a) -> Value {
        self->Set("mediaId", a.at(0));
        // Returning the object itself is what lets the setters be chained, as in Java.
        return Value(self);
    };
    builder.methods["setDebug"] = [](const ObjectRef& self, const Args& a) -> Value {
        self->Set("debug", a.at(0));
        return Value(self);
    };
    builder.methods["build"] = [](const ObjectRef& self, const Args&) -> Value {
        // The result is a new object with copies of the two fields. The class is looked up by name
        // when build runs, so it may be registered after the builder.
        Value cfg = New("com.test.Config");
        cfg.Set("mediaId", self->Get("mediaId"));
        cfg.Set("debug", self->Get("debug"));
        return cfg;
    };
    Registry::Register(builder);

    ClassDef config;
    config.name = "com.test.Config";
    Registry::Register(config);

    ClassDef counter;
    counter.name = "com.test.Counter";
    counter.constructor = [](const ObjectRef& self, const Args& a) {
        // A constructor refuses by throwing; the caller of New then gets an error value with this
        // message. Both a wrong count and a wrong type end here.
        if (a.size() != 1 || !a[0].IsInt()) throw JavaException("Counter(int start)");
        // The state is a std::any, which can hold only copyable things. An atomic is not copyable,
        // so a shared pointer to it is stored instead.
        self->state = std::make_shared<std::atomic<int64_t>>(a[0].AsInt());
    };
    counter.methods["add"] = [](const ObjectRef& self, const Args& a) -> Value {
        // The cast needs exactly the type stored by the constructor and throws for another one.
        // The atomic addition lets several threads call add at once, and each gets the total after
        // its own step.
        auto n = std::any_cast<std::shared_ptr<std::atomic<int64_t>>>(self->state);
        return static_cast<int64_t>(*n += a.at(0).AsLong());
    };
    Registry::Register(counter);

    ClassDef sdk;
    sdk.name = "com.test.Sdk";
    // These are the starting values: writes through SetStatic change what is read, and a reset
    // goes back to them.
    sdk.staticFields["BOTTOM"] = Value(80);
    sdk.staticFields["version"] = Value("1.0");
    sdk.staticMethods["sum"] = [](const Args& a) -> Value {
        int64_t total = 0;
        for (const auto& v : a) total += v.AsLong();
        return total;
    };
    sdk.staticMethods["fail"] = [](const Args&) -> Value {
        throw JavaException("java.lang.IllegalStateException: not ready");
    };
    // Answers on the SDK's own thread, as the real SDKs do.
    sdk.staticMethods["login"] = [](const Args& a) -> Value {
        // The listener is copied into the closure, so the other thread has its own handle and does
        // not depend on the arguments of this call.
        Value listener = a.at(1);
        // The proxy test reads what the listener did as soon as login returns, so it relies on
        // this work being finished by then.
        RunOnJavaThread([listener] {
            Value answer = listener.Call("onLogin", "player-1", 7);
            // The answer of the first call is passed on to the second, so a test can see that the
            // SDK's thread received it.
            listener.Call("onDone", answer);
        });
        return true;
    };
    Registry::Register(sdk);
}

class JavaBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first so that each test starts from a clean engine; registering the same
        // classes again for every test is expected to be harmless.
        ResetEngineState();
        MainThreadDispatcher::SetMainThread();
        RegisterSdk();
    }
    void TearDown() override { ResetEngineState(); }
};

}  // namespace

TEST_F(JavaBridgeTest, CallsFieldsAndBuilders) {
    Class sdk("com.test.Sdk");
    EXPECT_TRUE(sdk.Exists());
    // The middle argument does not fit in 32 bits, so the sum shows that long values pass through
    // the bridge unshortened.
    EXPECT_EQ(sdk.CallStatic("sum", 1, int64_t{1} << 40, 2).AsLong(), (int64_t{1} << 40) + 3);
    EXPECT_EQ(sdk.GetStatic("BOTTOM").AsInt(), 80);

    Value cfg =
        New("com.test.Config$Builder").Call("setMediaId", "m-9").Call("setDebug", false).Call("build");
    ASSERT_TRUE(cfg.IsObject()) << cfg.ErrorMessage();
    EXPECT_EQ(cfg.AsObject()->className(), "com.test.Config");
    EXPECT_EQ(cfg.Get("mediaId").AsString(), "m-9");
    // The value set was false, so checking the type tells a stored false from a field that was
    // never set.
    EXPECT_TRUE(cfg.Get("debug").IsBool());
    // The build method copies only mediaId and debug. Reading a field that was never set gives
    // null, not an error.
    EXPECT_TRUE(cfg.Get("unset").IsNull());

    Value counter = New("com.test.Counter", 5);
    EXPECT_EQ(counter.Call("add", 3).AsLong(), 8);

    // Static fields can be written, and a reset puts them back.
    EXPECT_FALSE(sdk.SetStatic("version", "2.0").IsError());
    EXPECT_EQ(sdk.GetStatic("version").AsString(), "2.0");
    java::Reset();
    EXPECT_EQ(sdk.GetStatic("version").AsString(), "1.0");
    EXPECT_TRUE(sdk.Exists()) << "registered classes stay";
}

TEST_F(JavaBridgeTest, FailuresAreErrorValues) {
    ExpectLog failed("[Java] ");
    // A failed lookup or a call on null is logged as an error. An exception thrown by the called
    // code itself is not: it comes back only as the error value.
    struct Case {
        const char* name;
        std::function<Value()> call;
        std::string message;
        bool logged;
    };
    // A default Value is null. The lambda that uses it below takes a copy.
    Value nothing;
    const Case cases[] = {
        {"unknown class", [] { return Class("com.none.X").CallStatic("f"); }, "class not found: com.none.X",
         true},
        {"unknown static method", [] { return Class("com.test.Sdk").CallStatic("nope"); },
         "no static method com.test.Sdk.nope", true},
        {"unknown method", [] { return New("com.test.Counter", 1).Call("nope"); },
         "no method com.test.Counter.nope", true},
        {"unknown static field", [] { return Class("com.test.Sdk").GetStatic("TOP"); },
         "no static field com.test.Sdk.TOP", true},
        {"new of an unknown class", [] { return New("com.none.Y"); }, "class not found: com.none.Y", true},
        {"arguments for a class without constructor", [] { return New("com.test.Config", 1); },
         "no constructor of com.test.Config takes 1 arguments", true},
        {"call on null", [nothing] { return nothing.Call("f"); }, "call of f on a null object", true},
        {"a Java exception", [] { return Class("com.test.Sdk").CallStatic("fail"); },
         "java.lang.IllegalStateException: not ready", false},
        {"a constructor that refuses", [] { return New("com.test.Counter", "x"); }, "Counter(int start)",
         false},
        {"a chain stops at its first failure",
         [] { return New("com.test.Config$Builder").Call("nope").Call("build"); },
         "no method com.test.Config$Builder.nope", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The log is emptied for each row so that an entry left by an earlier one cannot decide
        // the check.
        Log::Clear();
        Value v = k.call();
        ASSERT_TRUE(v.IsError());
        // In the chain row, build is called on an error value. It passes the first failure on, so
        // the message still names nope and a caller need only check the end of a chain.
        EXPECT_EQ(v.ErrorMessage(), k.message);
        EXPECT_EQ(Log::Contains(LogLevel::Error, k.message), k.logged);
        // Callers who prefer exceptions can turn the error value back into one with OrThrow.
        EXPECT_THROW(v.OrThrow(), JavaException);
    }
}

TEST_F(JavaBridgeTest, ProxiesRunWhereTheirHandlerAsks) {
    ExpectLog noMethod("[Java] proxy of com.test.LoginListener has no method onCancel");
    // The flag starts as true, so false can only come from the handler having run on another
    // thread.
    std::atomic<bool> loginOnMain{true};
    std::string user;
    std::vector<Value> done;
    bool doneOnMain = false;
    // The handlers refer to the locals above, so those must stay alive until the queue is drained.
    // Each handler is paired with the thread it wants to run on.
    ObjectRef listener =
        NewProxy("com.test.LoginListener", {
                                               {"onLogin",
                                                {[&](const Args& a) -> Value {
                                                     loginOnMain = MainThreadDispatcher::IsMainThread();
                                                     user = a.at(0).AsString();
                                                     // The answer is 7 * 2 = 14, which the SDK then hands
                                                     // to onDone.
                                                     return a.at(1).AsInt() * 2;
                                                 },
                                                 RunOn::CallingThread}},
                                               {"onDone",
                                                {[&](const Args& a) -> Value {
                                                     doneOnMain = MainThreadDispatcher::IsMainThread();
                                                     // This handler runs in the main thread's drain, so
                                                     // the list needs no lock, and the arguments have to
                                                     // be kept until then.
                                                     done = a;
                                                     return Value();
                                                 },
                                                 RunOn::MainThread}},
                                           });
    // The login method reads only its second argument, so the first may be null.
    EXPECT_TRUE(Class("com.test.Sdk").CallStatic("login", nullptr, listener).AsBool());
    EXPECT_FALSE(loginOnMain) << "the calling-thread handler ran on the SDK's thread";
    EXPECT_EQ(user, "player-1");
    EXPECT_TRUE(done.empty()) << "the main-thread handler waits for the queue";
    MainThreadDispatcher::Drain();
    EXPECT_TRUE(doneOnMain);
    EXPECT_EQ(done, (std::vector<Value>{Value(14)})) << "the SDK got the calling-thread handler's answer";

    Log::Clear();
    // The call is made directly and not through the SDK, so the error value of the missing method
    // can be looked at here.
    Value v = Value(listener).Call("onCancel");
    EXPECT_EQ(v.ErrorMessage(), "proxy of com.test.LoginListener has no method onCancel");
}

TEST_F(JavaBridgeTest, CallsFromManyThreadsAtOnce) {
    Value counter = New("com.test.Counter", 0);
    Value map = New("java.util.HashMap");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each of the four threads adds 1 two hundred times. A lost update would leave the
            // total below 800.
            for (int i = 0; i < 200; ++i) {
                counter.Call("add", 1);
                // The keys of the threads do not overlap: 0 to 199, 1000 to 1199 and so on. The
                // map must therefore end with 800 entries, none of them replaced.
                map.Call("put", t * 1000 + i, "v");
                // All threads write the same static field, so its last value depends on timing and
                // is not checked; the point is that the writes may overlap.
                Class("com.test.Sdk").SetStatic("version", std::to_string(i));
            }
        });
    for (auto& th : threads) th.join();
    // Adding 0 reads the counter without changing it.
    EXPECT_EQ(counter.Call("add", 0).AsLong(), 800);
    EXPECT_EQ(map.Call("size").AsInt(), 800);
}

TEST_F(JavaBridgeTest, BuiltInMapsListsAndTheHostActivity) {
    Value map = New("java.util.HashMap");
    // As in Java, put returns the value it replaces: null for a new key, then "9000" when the key
    // is set again.
    EXPECT_TRUE(map.Call("put", "resultStatus", "9000").IsNull());
    EXPECT_EQ(map.Call("put", "resultStatus", "6001").AsString(), "9000");
    EXPECT_EQ(map.Call("get", "resultStatus").AsString(), "6001");
    // A missing key also reads as null, so containsKey is the way to tell it from a key stored
    // with null.
    EXPECT_TRUE(map.Call("get", "memo").IsNull());
    EXPECT_FALSE(map.Call("containsKey", "memo").AsBool());

    Value list = New("java.util.ArrayList");
    list.Call("add", "a");
    // The array goes in as a single element, so the size is 2 and not 3.
    list.Call("add", Value(Value::Array{Value(1), Value(2)}));
    EXPECT_EQ(list.Call("size").AsInt(), 2);
    EXPECT_EQ(list.Call("get", 1).AsArray().size(), 2u);
    // With two elements the last valid index is 1, so 2 is the first one out of bounds.
    EXPECT_TRUE(list.Call("get", 2).IsError()) << "out of bounds is a Java exception";

    Value activity = Class(kPlayerClass).GetStatic("currentActivity");
    ASSERT_TRUE(activity.IsObject());
    EXPECT_EQ(activity.AsObject()->className(), kActivityClass);
}

TEST_F(JavaBridgeTest, AnInstalledBridgeStandsInUntilReset) {
    // Every method that returns a Value fails with the same word, so the message shows which
    // bridge answered.
    struct Refusing : JavaBridge {
        bool HasClass(const std::string&) override { return false; }
        Value New(const std::string&, const Args&) override { return Value::Fail("refused"); }
        Value CallStatic(const std::string&, const std::string&, const Args&) override {
            return Value::Fail("refused");
        }
        Value Call(const ObjectRef&, const std::string&, const Args&) override {
            return Value::Fail("refused");
        }
        Value GetStatic(const std::string&, const std::string&) override { return Value::Fail("refused"); }
        Value SetStatic(const std::string&, const std::string&, Value) override {
            return Value::Fail("refused");
        }
        Value GetField(const ObjectRef&, const std::string&) override { return Value::Fail("refused"); }
        Value SetField(const ObjectRef&, const std::string&, Value) override {
            return Value::Fail("refused");
        }
    };
    SetJavaBridge(std::make_shared<Refusing>());
    EXPECT_EQ(Class("com.test.Sdk").CallStatic("sum", 1).ErrorMessage(), "refused");
    ResetEngineState();
    // The reset brings back the built-in bridge, and the class registered in SetUp works again
    // without being registered anew.
    EXPECT_EQ(Class("com.test.Sdk").CallStatic("sum", 1).AsLong(), 1);
}

namespace {
// The component is called by name and cannot reach a test's locals, so it writes to this list,
// which the test clears first.
std::vector<std::string> received;
class PayHelper : public Component {
    QORV_COMPONENT(PayHelper)
  public:
    void PaymentCallback(const std::string& json) {
        // The suffix records the thread on which the message was delivered, not the one that sent
        // it.
        received.push_back(json + (MainThreadDispatcher::IsMainThread() ? " on main" : " elsewhere"));
    }
};
}  // namespace

TEST_F(JavaBridgeTest, MessagesFromJavaReachTheNamedObjectOnTheMainThread) {
    ExpectLog unreached({"[Java] SendMessage PaymentCallback: no object NoSuchObject",
                         "SendMessage Refund has no receiver on WXPayHelper"});
    received.clear();
    // A message finds its method through the same table of names that Invoke uses, so the method
    // has to be defined before the message is delivered.
    Invoker::Define<PayHelper>("PaymentCallback", &PayHelper::PaymentCallback);
    GameObject::Create("WXPayHelper")->AddComponent<PayHelper>();
    RunOnJavaThread([] {
        SendMessage("WXPayHelper", "PaymentCallback", R"({"result":0})");
        SendMessage("NoSuchObject", "PaymentCallback", "{}");
        SendMessage("WXPayHelper", "Refund", "{}");
    });
    // Sending from the other thread only queues the messages; nothing is delivered until the main
    // thread drains.
    EXPECT_TRUE(received.empty());
    // Clearing the log here shows that both errors below are raised on delivery, during the drain,
    // and not when the messages are sent.
    Log::Clear();
    MainThreadDispatcher::Drain();
    // Exactly one entry is expected: the two messages that find no object or no method leave
    // nothing behind but their log lines.
    EXPECT_EQ(received, std::vector<std::string>{R"({"result":0} on main)"});
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "no object NoSuchObject"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "SendMessage Refund has no receiver on WXPayHelper"));
}
