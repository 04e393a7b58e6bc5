#pragma once
// Stand-ins of the few Android view classes the ad adapters use for banner
// containers, behind the Java bridge, and the host activity's view methods:
//   "android.view.Gravity"                   static BOTTOM (80)
//   "android.widget.FrameLayout$LayoutParams" (width, height, gravity)
//   "android.widget.FrameLayout"              (context): setLayoutParams,
//        setVisibility, addView, removeAllViews, getChildCount, getChildAt
//   "android.content.res.Resources"           getIdentifier(name, type, pkg)
//   activity: getResources, findViewById (the content root,
//        android.R.id.content), runOnUiThread (runs the Runnable proxy's
//        "run" on the UI thread, a Java thread of its own)
// addView of a view that already has a parent throws IllegalStateException,
// as Android does. The content root is made anew after every reset.
#include "engine/java_bridge.h"

namespace platform {

class AndroidViews {
  public:
    static constexpr const char* kFrameLayout = "android.widget.FrameLayout";
    static constexpr int32_t kContentId = 16908290;  // android.R.id.content
    // Registers the view classes (once per process).
    static void Install();
    // Adds the activity's view methods to its class definition.
    static void AddActivityMethods(eng::java::ClassDef& activity);
    // The activity's content root (for tests).
    static eng::java::ObjectRef ContentView();
    // How many runnables reached the UI thread (for tests).
    static int UiThreadRuns();
    // When set, findViewById finds no content root (for tests).
    static void SetContentViewMissing(bool missing);
    static void Reset();
};

}  // namespace platform
