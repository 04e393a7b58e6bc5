#pragma once
// A fresh process for every test case: every manager, class-wide counter,
// the scene, the clock and the log start over.
//
//   class MyTest : public FreshProcessTest {};
//   TEST_F(MyTest, ...) { ... }
#include <gtest/gtest.h>

// Destroys the scene's objects, deletes every manager (their class-wide
// counters go back to their first values), restarts the clock in fixed mode
// (1/30 s a frame, time scale 1) and empties the log and its handlers.
void ResetProcessState();

class FreshProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
};
