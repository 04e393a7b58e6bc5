#pragma once
// A fresh engine on a fixed 1/30 s frame, this thread being the main thread;
// Frame() runs one frame as the runtime does: the main-thread queue, then
// the scene.
#include <gtest/gtest.h>

#include "engine/dispatch.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"

class MainThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::ResetEngineState();
        eng::Time::SetFixedFrameTime(1.0 / 30.0);
        eng::MainThreadDispatcher::SetMainThread();
    }
    void TearDown() override { eng::ResetEngineState(); }
    static void Frame() {
        eng::MainThreadDispatcher::Drain();
        eng::World::Get().Frame();
    }
};
