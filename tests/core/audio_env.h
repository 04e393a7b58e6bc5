#pragma once
// What every sound test starts from: a fresh process, the audio backend
// reset, preferences held in memory and empty, and frames of 1/16 s (exact
// binary steps).
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "tests/support/reset.h"

constexpr double kAudioFrame = 0.0625;

class AudioTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        eng::AudioBackend::Reset();
        eng::PlayerPrefs::UseMemory();
        eng::PlayerPrefs::DeleteAll();
        eng::Time::SetFixedFrameTime(kAudioFrame);
    }
};
