#pragma once
// A fresh process for every test case: every engine service, every manager
// and class-wide counter, the scene, the clock and the log start over, in a
// data folder of the case's own.
//
//   class MyTest : public FreshProcessTest {};
//   TEST_F(MyTest, ...) { ... }
#include <gtest/gtest.h>

#include <string>

// eng::ResetEngineState (the scene, then the managers through their reset
// hook, then the engine's services and the log), then: the clock in fixed
// mode at 1/30 s a frame, and the persistent data folder an empty sandbox.
void ResetProcessState();
// The same, but the sandbox keeps its files: a restart of the process on
// the same data folder.
void RestartProcessState();
// The sandbox data folder in use (made by the first reset).
const std::string& SandboxDataDir();
// Removes the sandbox (the next reset makes a new one).
void RemoveSandbox();

class FreshProcessTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override {
        ResetProcessState();
        RemoveSandbox();
    }
};
