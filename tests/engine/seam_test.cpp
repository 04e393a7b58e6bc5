// The one seam shape: the default until a stand-in is set, the stand-in until
// it is taken back or the next reset.
#include "engine/seam.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/reset.h"

namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual int Answer() = 0;
};
struct RealGreeter final : Greeter {
    int Answer() override { return 1; }
};
struct FakeGreeter final : Greeter {
    int Answer() override { return 2; }
};
using GreeterSeam = eng::Seam<Greeter, RealGreeter>;

class SeamTest : public FreshProcessTest {};

TEST_F(SeamTest, AStandInHoldsUntilTakenBackOrReset) {
    EXPECT_EQ(GreeterSeam::Get()->Answer(), 1);
    EXPECT_EQ(GreeterSeam::Get(), GreeterSeam::Get());  // one default, kept

    GreeterSeam::Set(std::make_shared<FakeGreeter>());
    EXPECT_EQ(GreeterSeam::Get()->Answer(), 2);
    GreeterSeam::Set(nullptr);
    EXPECT_EQ(GreeterSeam::Get()->Answer(), 1);

    GreeterSeam::Set(std::make_shared<FakeGreeter>());
    ResetProcessState();
    EXPECT_EQ(GreeterSeam::Get()->Answer(), 1);
}

TEST_F(SeamTest, WhatACallerWasGivenOutlivesAReplacement) {
    GreeterSeam::Set(std::make_shared<FakeGreeter>());
    std::shared_ptr<Greeter> held = GreeterSeam::Get();
    GreeterSeam::Set(nullptr);
    EXPECT_EQ(held->Answer(), 2);
}

}  // namespace
