/*
 * Registers Java classes made of C++ lambdas, so that bridge calls on the host activity, its views
 * and its handlers are answered inside the program. A view's own state is a ViewBox kept in the
 * instance's `state`, and the view methods reach it through BoxOf. runOnUiThread and a handler's
 * post meet in RunOnUi, which marks its thread for as long as the runnable runs; a view change
 * made without that mark is counted and still carried out. The counters, the missing-root switch
 * and the content root are shared by the whole process, and Reset puts them back without touching
 * the registered classes.
 */
#include "platform/android_views.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/sdk_script.h"

namespace platform {
namespace {
using namespace standin;

constexpr const char* kFrame = "android.widget.FrameLayout";
constexpr const char* kView = "android.view.View";

// Thread-local, so the mark is seen only by the thread that is running a runnable for RunOnUi; at
// the same moment other threads read their own false.
thread_local bool tOnUi = false;
// The counters and the switch below are atomic because they are changed and read from different
// threads without a lock.
std::atomic<int> gOffUi{0};
std::atomic<int> gUiRuns{0};
std::atomic<int> gPosts{0};
std::atomic<bool> gRootMissing{false};
std::mutex gRootMutex;
// Guarded by gRootMutex; empty until ContentRoot is first asked, and again after Reset.
ObjectRef gRoot;

// Children are held strongly and the parent weakly, so a layout and its child do not keep each
// other alive in a cycle.
struct ViewBox {
    std::mutex m;
    std::vector<Value> children;
    std::weak_ptr<eng::java::Instance> parent;
};
// The pointer form of any_cast gives null instead of throwing when `state` holds something else,
// so null here means "no object, or not one set up by MakeView".
std::shared_ptr<ViewBox> BoxOf(const ObjectRef& v) {
    if (!v) return nullptr;
    if (auto* b = std::any_cast<std::shared_ptr<ViewBox>>(&v->state)) return *b;
    return nullptr;
}
// Constructor of both view classes. Without the box set here, a view has no parent link and no
// child list.
void MakeView(const ObjectRef& self, const Args& a) {
    self->state = std::make_shared<ViewBox>();
    self->Set("context", Arg(a, 0));
}
// The view-changing methods call this before doing anything else, so an addView that then throws
// is counted too.
void Changed() {
    if (!tOnUi) gOffUi++;
}

// Runs the runnable on the UI thread and waits for it.
void RunOnUi(const Value& runnable) {
    // Both callers have already dealt with a missing runnable in their own way, by an exception or
    // by false; this check only keeps RunOnUi harmless by itself.
    if (!runnable.IsObject()) return;
    eng::java::RunOnJavaThread([runnable] {
        tOnUi = true;
        runnable.Call("run");
        tOnUi = false;
    });
}

void AddViewClasses() {
    // Both classes get the plain view methods, while the child methods further down go to the
    // frame layout only: a plain view can be a child but not a container.
    for (const char* name : {kFrame, kView}) {
        ClassDef v;
        v.name = name;
        v.constructor = MakeView;
        v.methods["setVisibility"] = [](const ObjectRef& self, const Args& a) {
            Changed();
            self->Set("visibility", Arg(a, 0));
            return Value();
        };
        v.methods["setLayoutParams"] = [](const ObjectRef& self, const Args& a) {
            Changed();
            self->Set("layoutParams", Arg(a, 0));
            return Value();
        };
        // Once the parent has been destroyed, lock() comes back empty, so the answer holds no
        // object even if removeAllViews was never called.
        v.methods["getParent"] = [](const ObjectRef& self, const Args&) {
            auto box = BoxOf(self);
            return box ? Value(box->parent.lock()) : Value();
        };
        if (std::string(name) == kFrame) {
            v.methods["addView"] = [](const ObjectRef& self, const Args& a) {
                Changed();
                ObjectRef child = Arg(a, 0).AsObject();
                if (!child) throw eng::java::JavaException("java.lang.NullPointerException: addView(null)");
                auto box = BoxOf(self);
                auto childBox = BoxOf(child);
                // An object without a box is accepted as a child, but has no parent link to check
                // or set.
                if (childBox) {
                    // The test and the assignment share one lock, so two threads adding the same
                    // child cannot both find it free. The lock ends before the parent's is taken;
                    // holding one at a time rules out a deadlock between them.
                    std::lock_guard lock(childBox->m);
                    if (childBox->parent.lock())
                        throw eng::java::JavaException(
                            "java.lang.IllegalStateException: The specified child already has a parent.");
                    childBox->parent = self;
                }
                std::lock_guard lock(box->m);
                box->children.push_back(Value(child));
                return Value();
            };
            v.methods["removeAllViews"] = [](const ObjectRef& self, const Args&) {
                Changed();
                auto box = BoxOf(self);
                // The list is swapped out under the layout's lock and the children are detached
                // afterwards, each under its own lock, again one at a time. Clearing the parent
                // link is what lets a removed child be added elsewhere.
                std::vector<Value> gone;
                {
                    std::lock_guard lock(box->m);
                    gone.swap(box->children);
                }
                for (auto& c : gone)
                    if (auto cb = BoxOf(c.AsObject())) {
                        std::lock_guard lock(cb->m);
                        cb->parent.reset();
                    }
                return Value();
            };
            v.methods["getChildCount"] = [](const ObjectRef& self, const Args&) {
                auto box = BoxOf(self);
                std::lock_guard lock(box->m);
                return Value(static_cast<int32_t>(box->children.size()));
            };
            v.methods["getChildAt"] = [](const ObjectRef& self, const Args& a) {
                auto box = BoxOf(self);
                std::lock_guard lock(box->m);
                // The fallback of -1 fails the range test. With two children, indexes 0 and 1 give
                // a view, while 2 and -1 give null rather than an exception.
                int32_t i = Arg(a, 0).AsInt(-1);
                return i >= 0 && static_cast<size_t>(i) < box->children.size()
                           ? box->children[static_cast<size_t>(i)]
                           : Value();
            };
        }
        Registry::Register(std::move(v));
    }

    ClassDef params;
    params.name = "android.widget.FrameLayout$LayoutParams";
    params.constructor = [](const ObjectRef& self, const Args& a) {
        self->Set("width", Arg(a, 0));
        self->Set("height", Arg(a, 1));
        self->Set("gravity", Arg(a, 2));
    };
    Registry::Register(std::move(params));

    ClassDef gravity;
    gravity.name = "android.view.Gravity";
    // Taken from the header's constant, so that native code and the Java field agree on one value.
    gravity.staticFields["BOTTOM"] = Value(AndroidViews::kGravityBottom);
    gravity.staticFields["TOP"] = Value(int32_t{48});
    Registry::Register(std::move(gravity));

    ClassDef resources;
    resources.name = "android.content.res.Resources";
    resources.methods["getIdentifier"] = [](const ObjectRef&, const Args& a) {
        // Only ("content", "id", "android") gives kContentId. Other names get 0, Android's answer
        // for an unknown resource, and findViewById then turns that 0 into null.
        bool content = Arg(a, 0).AsString() == "content" && Arg(a, 1).AsString() == "id" &&
                       Arg(a, 2).AsString() == "android";
        return Value(content ? AndroidViews::kContentId : int32_t{0});
    };
    Registry::Register(std::move(resources));

    ClassDef looper;
    looper.name = "android.os.Looper";
    looper.staticFields["main"] = Value(std::make_shared<eng::java::Instance>("android.os.Looper"));
    looper.staticMethods["getMainLooper"] = [](const Args&) {
        return eng::java::Class("android.os.Looper").GetStatic("main");
    };
    Registry::Register(std::move(looper));

    ClassDef handler;
    handler.name = "android.os.Handler";
    handler.constructor = [](const ObjectRef& self, const Args& a) { self->Set("looper", Arg(a, 0)); };
    handler.methods["post"] = [](const ObjectRef&, const Args& a) {
        // Unlike runOnUiThread, a missing runnable is answered with false, not an exception, and
        // is not counted.
        if (!Arg(a, 0).IsObject()) return Value(false);
        gPosts++;
        RunOnUi(Arg(a, 0));
        return Value(true);
    };
    Registry::Register(std::move(handler));
}

void AddActivity() {
    ClassDef activity;
    activity.name = eng::java::kActivityClass;
    // The application is made on first request and stored on the activity, so both getters below
    // give the same object for one activity.
    auto app = [](const ObjectRef& self, const Args&) {
        Value held = self->Get("application");
        if (held.IsNull()) {
            held = Value(std::make_shared<eng::java::Instance>("android.app.Application"));
            self->Set("application", held);
        }
        return held;
    };
    activity.methods["getApplication"] = app;
    activity.methods["getApplicationContext"] = app;
    activity.methods["runOnUiThread"] = [](const ObjectRef&, const Args& a) {
        if (!Arg(a, 0).IsObject()) throw eng::java::JavaException("java.lang.NullPointerException: runnable");
        // Counted before the run, so the runnable already sees itself in UiRuns.
        gUiRuns++;
        RunOnUi(Arg(a, 0));
        return Value();
    };
    activity.methods["getResources"] = [](const ObjectRef&, const Args&) {
        return Value(std::make_shared<eng::java::Instance>("android.content.res.Resources"));
    };
    activity.methods["findViewById"] = [](const ObjectRef&, const Args& a) {
        if (gRootMissing || Arg(a, 0).AsInt() != AndroidViews::kContentId) return Value();
        return AndroidViews::ContentRoot();
    };
    Registry::Register(std::move(activity));
}
}  // namespace

void AndroidViews::Install() {
    AddActivity();
    AddViewClasses();
}

Value AndroidViews::ContentRoot() {
    // Held while the root is made, so two first callers get the same layout.
    std::lock_guard lock(gRootMutex);
    if (!gRoot) gRoot = eng::java::New(kFrame).AsObject();
    return Value(gRoot);
}

void AndroidViews::SetContentRootMissing(bool missing) {
    gRootMissing = missing;
}

std::vector<Value> AndroidViews::Children(const Value& view) {
    auto box = BoxOf(view.AsObject());
    if (!box) return {};
    // The list is copied under the lock, so the caller can walk it while the view goes on
    // changing.
    std::lock_guard lock(box->m);
    return box->children;
}

int AndroidViews::OffUiThreadChanges() {
    return gOffUi;
}
int AndroidViews::UiRuns() {
    return gUiRuns;
}
int AndroidViews::MainThreadPosts() {
    return gPosts;
}
bool AndroidViews::OnUiThread() {
    return tOnUi;
}

void AndroidViews::Reset() {
    gOffUi = 0;
    gUiRuns = 0;
    gPosts = 0;
    gRootMissing = false;
    // Whoever still holds the old root keeps a working view, but ContentRoot makes and answers a
    // different one from now on.
    std::lock_guard lock(gRootMutex);
    gRoot.reset();
}

}  // namespace platform
