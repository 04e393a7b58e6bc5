#include "platform/android_views.h"

#include <atomic>
#include <mutex>

namespace platform {
namespace {
using eng::java::Args;
using eng::java::ObjectRef;
using eng::java::Value;

std::mutex gMutex;
ObjectRef gContent;
std::atomic<int> gUiRuns{0};
std::atomic<bool> gContentMissing{false};

Value Arg(const Args& a, size_t i) {
    return i < a.size() ? a[i] : Value();
}

Value AddView(const ObjectRef& self, const Args& a) {
    ObjectRef child = Arg(a, 0).AsObject();
    if (!child) throw eng::java::JavaException("java.lang.NullPointerException: addView(null)");
    if (child->Get("hasParent").AsBool())
        throw eng::java::JavaException(
            "java.lang.IllegalStateException: The specified child already has a parent. You must call "
            "removeView() on the child's parent first.");
    child->Set("hasParent", true);
    Value::Array children = self->Get("children").AsArray();
    children.push_back(Value(child));
    self->Set("children", Value(std::move(children)));
    return Value();
}

Value RemoveAllViews(const ObjectRef& self, const Args&) {
    const Value children = self->Get("children");
    for (const Value& c : children.AsArray())
        if (auto o = c.AsObject()) o->Set("hasParent", false);
    self->Set("children", Value(Value::Array{}));
    return Value();
}

ObjectRef Content() {
    std::lock_guard lock(gMutex);
    if (!gContent) {
        gContent = std::make_shared<eng::java::Instance>(AndroidViews::kFrameLayout);
        gContent->Set("id", AndroidViews::kContentId);
    }
    return gContent;
}
}  // namespace

void AndroidViews::Install() {
    using namespace eng::java;
    if (Registry::Has(kFrameLayout)) return;
    ClassDef gravity;
    gravity.name = "android.view.Gravity";
    gravity.staticFields["BOTTOM"] = Value(int32_t{80});
    Registry::Register(std::move(gravity));

    ClassDef params;
    params.name = "android.widget.FrameLayout$LayoutParams";
    params.constructor = [](const ObjectRef& self, const Args& a) {
        self->Set("width", Arg(a, 0).AsInt());
        self->Set("height", Arg(a, 1).AsInt());
        self->Set("gravity", Arg(a, 2).AsInt());
    };
    Registry::Register(std::move(params));

    ClassDef frame;
    frame.name = kFrameLayout;
    frame.constructor = [](const ObjectRef& self, const Args& a) {
        if (!Arg(a, 0).IsObject()) throw JavaException("java.lang.NullPointerException: context");
        self->Set("visibility", int32_t{0});
    };
    frame.methods["setLayoutParams"] = [](const ObjectRef& self, const Args& a) {
        self->Set("layoutParams", Arg(a, 0));
        return Value();
    };
    frame.methods["setVisibility"] = [](const ObjectRef& self, const Args& a) {
        self->Set("visibility", Arg(a, 0).AsInt());
        return Value();
    };
    frame.methods["addView"] = AddView;
    frame.methods["removeAllViews"] = RemoveAllViews;
    frame.methods["getChildCount"] = [](const ObjectRef& self, const Args&) {
        const Value children = self->Get("children");
        return Value(static_cast<int32_t>(children.AsArray().size()));
    };
    frame.methods["getChildAt"] = [](const ObjectRef& self, const Args& a) {
        const Value children = self->Get("children");
        const auto& c = children.AsArray();
        int32_t i = Arg(a, 0).AsInt(-1);
        return i >= 0 && static_cast<size_t>(i) < c.size() ? c[static_cast<size_t>(i)] : Value();
    };
    Registry::Register(std::move(frame));

    ClassDef resources;
    resources.name = "android.content.res.Resources";
    resources.methods["getIdentifier"] = [](const ObjectRef&, const Args& a) {
        bool content = Arg(a, 0).AsString() == "content" && Arg(a, 1).AsString() == "id" &&
                       Arg(a, 2).AsString() == "android";
        return Value(content ? kContentId : int32_t{0});
    };
    Registry::Register(std::move(resources));
}

void AndroidViews::AddActivityMethods(eng::java::ClassDef& activity) {
    using namespace eng::java;
    activity.methods["getResources"] = [](const ObjectRef&, const Args&) {
        return Value(std::make_shared<Instance>("android.content.res.Resources"));
    };
    activity.methods["findViewById"] = [](const ObjectRef&, const Args& a) {
        if (gContentMissing || Arg(a, 0).AsInt() != kContentId) return Value();
        return Value(Content());
    };
    activity.methods["runOnUiThread"] = [](const ObjectRef&, const Args& a) {
        ObjectRef runnable = Arg(a, 0).AsObject();
        if (!runnable) throw JavaException("java.lang.NullPointerException: runnable");
        RunOnJavaThread([runnable] {
            gUiRuns++;
            Value(runnable).Call("run");
        });
        return Value();
    };
}

eng::java::ObjectRef AndroidViews::ContentView() {
    return Content();
}

int AndroidViews::UiThreadRuns() {
    return gUiRuns;
}

void AndroidViews::SetContentViewMissing(bool missing) {
    gContentMissing = missing;
}

void AndroidViews::Reset() {
    std::lock_guard lock(gMutex);
    gContent.reset();
    gUiRuns = 0;
    gContentMissing = false;
}

}  // namespace platform
