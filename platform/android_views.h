#pragma once
// Stand-ins of the Android pieces the publishing layer reaches through the
// Java bridge: the host activity's methods (application, "runOnUiThread",
// "getResources", "findViewById"), "android.view.Gravity",
// "android.widget.FrameLayout" with its "$LayoutParams" (addView,
// removeAllViews, getChildCount, getChildAt), "android.view.View",
// "android.content.res.Resources" ("getIdentifier" of the content root), and
// "android.os.Handler" on "android.os.Looper"'s main looper.
//
// The UI thread and the Android main thread are one Java thread of their
// own: "runOnUiThread" and a handler's "post" run the runnable there and
// return once it has run. A view changed on any other thread is counted (on
// a device it would throw), a view added to a second parent throws
// "IllegalStateException" and "runOnUiThread(null)" throws
// "NullPointerException", as on a device. The content root is made anew after
// every reset.
#include <string>
#include <vector>

#include "engine/java_bridge.h"

namespace platform {

class AndroidViews {
  public:
    static constexpr int32_t kContentId = 0x01020002;  // "android:id/content"
    static constexpr int32_t kGravityBottom = 80;

    // Registers the classes (the layers' installation does).
    static void Install();

    // The activity's content view (a frame layout), made on first use.
    static eng::java::Value ContentRoot();
    // Without a content view "findViewById" answers null.
    static void SetContentRootMissing(bool missing);
    // The children of a view made by these stand-ins, in order.
    static std::vector<eng::java::Value> Children(const eng::java::Value& view);
    // View changes made off the UI thread since the reset.
    static int OffUiThreadChanges();
    // Runnables run through "runOnUiThread" / a handler's "post".
    static int UiRuns();
    static int MainThreadPosts();
    // Whether the calling thread is the stand-in's UI thread.
    static bool OnUiThread();

    static void Reset();
};

}  // namespace platform
