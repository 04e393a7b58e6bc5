// A scripted run of the game: the hero choice's video unlock and the mine's
// video play the stand-in video, shown over the screen, and pay after it.
#include <gtest/gtest.h>

#include "save/game_data.h"
#include "tests/publishing/pub_env.h"
#include "tests/support/picture.h"

using namespace pubtest;

namespace {

// Drives the game through one tap script and then judges the saved screenshot, pixel by pixel. The
// order of the script's steps is the proof: the counter must still read 0/3 while the video is up
// and 1/3 once it is gone. The video has to be showing 3 s after the tap and gone by 6.5 s, so a
// change to its length must stay between those two.
TEST(GameRun, VideosOfferedInTheGamePlayAndPayAfterwards) {
    ExpectLog traces = ExpectLog::GameTraces();
    eng::Harness h(GameWith(""));
    ASSERT_TRUE(ReachTitle(h));
    const std::string hero = kUI + "HerokzUI/info";
    const std::string shot = h.Path("video.png");
    std::string script = "tap " + kLogin + "/Grid/0\nwait 1.5\n";
    for (int i = 0; i < 5; ++i) script += "tap " + hero + "/lr/2\nwait 0.4\n";
    script += "expect " + hero +
              "/btn/chose/ad/Label 0/3\n"
              "tap " +
              hero +
              "/btn/chose\nwait 3\n"
              "expect-active StandInVideoAd\n"
              "screenshot " +
              shot +
              "\n"
              "expect " +
              hero +
              "/btn/chose/ad/Label 0/3\n"
              "wait 3.5\n"
              "expect-gone StandInVideoAd\n"
              "expect " +
              hero + "/btn/chose/ad/Label 1/3\n";
    std::string why;
    // Stops here if a step fails, since the picture checks below need the screenshot the script
    // takes.
    ASSERT_EQ(h.RunScript(script, &why), 0) << why;
    EXPECT_EQ(GameData::Instance().HeroAdNum, 1);
    // The overlay covers the screen: its dark backdrop and the video's blue.
    Picture pic = Picture::Read(shot);
    ASSERT_GT(pic.width, 0);
    // Turns fractions of the picture into one colour byte, with rows stored one after another at
    // four bytes a pixel. In a 100 by 50 picture, at(0.5, 0.38, 2) gives x 50, y 19 and byte (19 *
    // 100 + 50) * 4 + 2 = 7802. Fractions must stay below 1.
    auto at = [&](double fx, double fy, int channel) {
        int x = static_cast<int>(fx * pic.width), y = static_cast<int>(fy * pic.height);
        return static_cast<int>(pic.rgba[(static_cast<size_t>(y) * pic.width + x) * 4 + channel]);
    };
    EXPECT_LT(pic.Brightness(0, 0, 1, 0.1), 30);
    EXPECT_GT(at(0.5, 0.38, 2), at(0.5, 0.38, 0) + 60);  // the video's blue
}

TEST(GameRun, TheMinesVideoFillsItAfterTheVideo) {
    ExpectLog traces = ExpectLog::GameTraces();
    eng::Harness h(GameWith(""));
    ASSERT_TRUE(ReachTitle(h));
    const std::string mine = kUI + "WaKuangUI/info";
    // Both waits add up to 6.5 s after the tap, and b2 must stay active under the running video.
    std::string script = "tap " + kLogin +
                         "/TL/jb/add\nwait 1.5\n"
                         "tap " +
                         mine +
                         "/b2/Button\nwait 2\n"
                         "expect-active StandInVideoAd\n"
                         "expect-active " +
                         mine +
                         "/b2\n"
                         "wait 4.5\n"
                         "expect-gone StandInVideoAd\n"
                         "expect " +
                         mine + "/Label 1000/1000\n";
    std::string why;
    ASSERT_EQ(h.RunScript(script, &why), 0) << why;
}

}  // namespace
