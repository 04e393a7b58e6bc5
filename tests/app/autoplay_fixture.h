#pragma once
// The scripted player's tests start from its default settings with its
// script commands installed, and leave nothing of either behind.
#include <gtest/gtest.h>

#include "app/autoplay/autoplay.h"
#include "engine/runtime/extensions.h"

template <class Base = ::testing::Test>
class AutoplayFixture : public Base {
  protected:
    void SetUp() override {
        autoplay::Current() = autoplay::Settings{};
        autoplay::Install();
    }
    void TearDown() override {
        eng::ClearRuntimeExtensions();
        autoplay::Current() = autoplay::Settings{};
    }
};
