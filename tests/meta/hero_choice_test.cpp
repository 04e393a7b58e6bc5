// Hero choice through the real game: the heroes as shown, paging, choosing,
// the gold hero, the video heroes, and the locks of a run in progress.
#include <algorithm>

#include "config/data_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "meta/herokz_ui.h"
#include "save/game_data.h"
#include "tests/meta/stage_env.h"
#include "ui/language.h"

using namespace metatest;

namespace {

// Plays the hero screen by tapping through a booted game, then checks labels, textures, toasts and
// stored data. CHeroID in HerokzUI is the hero on display and CurrentHeroID in GameData the chosen
// one: the arrows move the first, the choose button sets the second. That same button also buys
// the gold hero or starts a video, depending on the hero shown. Where saving matters, a test loads
// the save file again and looks at what came back.
const std::string kInfo = kHero + "/info";
const std::string kChose = kInfo + "/btn/chose";

class HeroChoice : public MetaTest {
  protected:
    void OpenHero() {
        OpenHub(0);
        ASSERT_TRUE(h().IsActive(kHero));
    }
    // Pages forward only and relies on the wrap from the last hero to the first. The target must
    // be an id the screen can reach, or the loop never ends.
    void Page(int to) {
        while (HerokzUI::Instance().CHeroID != to) TapAndWait(kInfo + "/lr/2", 0.35);
    }
    bool Toasted(const std::string& text) {
        // Held in a local so that begin and end belong to the same list.
        auto t = Toasts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    eng::ui::UITexture* HeroTexture() {
        return h().Find(kInfo + "/Texture")->GetComponent<eng::ui::UITexture>();
    }
};

TEST_F(HeroChoice, OpensOnTheCurrentHeroAndSendsBothAdScenes) {
    Boot();
    // The hero is added before it is made current, so the screen opens on an owned one.
    GameData::Instance().AddHero(3);
    GameData::Instance().CurrentHeroID = 3;
    OpenHero();
    EXPECT_EQ(HerokzUI::Instance().CHeroID, 3);
    EXPECT_EQ(HerokzUI::Instance().maxheroid, 8);
    EXPECT_EQ(Label(kInfo + "/name"), "格鲁:矮人战士");
    // Opening the screen sends exactly two enter events, the training scene first.
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_EQ(tracked[0], std::make_pair(AdManager::EventAdsEnter, AdManager::SceneTrain));
    EXPECT_EQ(tracked[1], std::make_pair(AdManager::EventAdsEnter, AdManager::SceneHerokzChoice));
    EXPECT_TRUE(h().IsGone(kHero + "/setf"));
    EXPECT_TRUE(h().IsGone(kInfo + "/atttip"));
}

// Each hero as a new player sees it, by its unlock kind.
struct HeroView {
    int id;
    bool owned;
    const char* score;  // tags stripped
    bool chose;
    const char* choseLabel;
    bool ad, jb;
    const char* adCount;
};

TEST_F(HeroChoice, EveryHeroIsShownByItsUnlockKind) {
    Boot();
    // Ids rise, so Page never has to wrap; hero 3 is not listed and is just paged past. Empty
    // strings mark texts that are not compared, because the button or ad mark they belong to is
    // hidden.
    const HeroView views[] = {
        {1, true, "最高得分:0", true, "选择", false, false, ""},
        {2, false, "在骷髅墓地获得500分解锁", false, "", false, false, ""},
        {4, false, "最高分获得600分解锁", false, "", false, false, ""},
        {5, false, "最高分获得800分解锁", false, "", false, false, ""},
        {6, false, "观看3次视频解锁", true, "观看", true, false, "0/3"},
        {7, false, "观看5次视频解锁", true, "观看", true, false, "2/5"},
        {8, false, "花费20000金币解锁", true, "解锁", false, true, ""},
    };
    // Hero 7 counts its videos here and hero 6 in HeroAdNum, which is why the table expects "2/5"
    // for one and "0/3" for the other.
    GameData::Instance().HeroAdNum2 = 2;
    OpenHero();
    auto& dm = DataManager::Instance();
    for (const auto& v : views) {
        SCOPED_TRACE("hero " + std::to_string(v.id));
        Page(v.id);
        auto row = dm.GetHeroData(v.id);
        EXPECT_EQ(Label(kInfo + "/name"), row->Name() + ":" + row->Name2());
        EXPECT_EQ(Label(kInfo + "/desc"), row->Desc());
        EXPECT_EQ(Label(kInfo + "/score"), v.score);
        EXPECT_EQ(HeroTexture()->mainTextureName(), row->Model());
        // A black tint turns the picture of a hero not yet owned into a silhouette.
        EXPECT_EQ(HeroTexture()->color, v.owned ? eng::Color(1, 1, 1, 1) : eng::Color(0, 0, 0, 1));
        EXPECT_EQ(h().IsActive(kInfo + "/Texture/lock"), !v.owned);
        EXPECT_EQ(h().IsActive(kInfo + "/atttrain"), v.owned);
        EXPECT_EQ(h().IsActive(kInfo + "/tianfu"), v.owned);
        EXPECT_EQ(h().IsActive(kChose), v.chose);
        // The button's text matters only while the button is shown.
        if (v.chose) {
            EXPECT_EQ(Label(kChose + "/Label"), v.choseLabel);
        }
        EXPECT_EQ(h().IsActive(kChose + "/ad"), v.ad);
        EXPECT_EQ(h().IsActive(kChose + "/jb"), v.jb);
        if (v.ad) {
            EXPECT_EQ(Label(kChose + "/ad/Label"), v.adCount);
        }
        // The label at index i shows the config row's attribute value at the same index.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Label(kInfo + "/att/" + std::to_string(i) + "/Label"),
                      std::to_string(row->Att_value()[static_cast<size_t>(i)]));
    }
}

TEST_F(HeroChoice, ScoreHeroesUnlockedByARunShowAsOwned) {
    Boot();
    // What the end of a run does at 600 and 800 points.
    for (int id : {4, 5}) {
        // Adding comes first, because the hero's data is dereferenced on the next line.
        GameData::Instance().AddHero(id);
        GameData::Instance().GetHeroData(id)->Score = id == 4 ? 600 : 800;
    }
    OpenHero();
    for (int id : {4, 5}) {
        Page(id);
        EXPECT_EQ(Label(kInfo + "/score"), id == 4 ? "最高得分:600" : "最高得分:800");
        EXPECT_TRUE(h().IsActive(kChose));
        EXPECT_EQ(Label(kChose + "/Label"), "选择");
        EXPECT_TRUE(h().IsGone(kInfo + "/Texture/lock"));
    }
}

TEST_F(HeroChoice, PagingWrapsBothWays) {
    Boot();
    OpenHero();
    // Going back from hero 1 lands on 8, and one step forward returns to 1.
    TapAndWait(kInfo + "/lr/1", 0.35);
    EXPECT_EQ(HerokzUI::Instance().CHeroID, 8);
    EXPECT_EQ(Label(kInfo + "/name"), "金甲:黄金圣骑");
    TapAndWait(kInfo + "/lr/2", 0.35);
    EXPECT_EQ(HerokzUI::Instance().CHeroID, 1);
}

// Touching edges count as inside: a box from 10 with width 90 fits a frame from 0 with width 100.
bool Inside(const eng::Rect& in, const eng::Rect& out) {
    return in.x >= out.x && in.y >= out.y && in.x + in.width <= out.x + out.width &&
           in.y + in.height <= out.y + out.height;
}

TEST_F(HeroChoice, EveryDescriptionStaysInsideTheHerosFrame) {
    Boot();
    OpenHero();
    auto* desc = h().Find(kInfo + "/desc")->GetComponent<eng::ui::UILabel>();
    const eng::Rect frame = eng::ui::WidgetOf(h().Find(kHero + "/mask/bg"))->worldRect();
    bool twoLines = false;
    // One step per hero with wrapping visits each of them once, whichever hero the screen opened
    // on.
    for (int i = 0; i < HerokzUI::Instance().maxheroid; ++i) {
        SCOPED_TRACE(HerokzUI::Instance().CHeroID);
        // Lays out the text of the hero now shown, so it has to run again after each page.
        const auto layout = desc->ProcessText();
        twoLines = twoLines || layout.lines.size() == 2;
        EXPECT_TRUE(Inside(desc->worldRect(), frame)) << "the text box lies in the frame";
        // And the text in its box, at the size it is drawn.
        float widest = 0;
        for (const auto& line : layout.lines) widest = std::max(widest, line.width);
        EXPECT_LE(widest, desc->width());
        // Half a unit of slack absorbs rounding: two lines of 24.2 need 48.4 and still pass in a
        // box 48 high.
        EXPECT_LE(layout.lines.size() * layout.lineHeight, desc->height() + 0.5f);
        EXPECT_GE(layout.fontSize, 20) << "still readable";
        TapAndWait(kInfo + "/lr/2", 0.35);
    }
    // Without a two-line description the height check would never meet its harder case.
    EXPECT_TRUE(twoLines) << "some hero's description takes two lines";
}

TEST_F(HeroChoice, ChoosingAnOwnedHeroSavesAndRefreshesTheTitle) {
    Boot();
    GameData::Instance().AddHero(3);
    OpenHero();
    Page(3);
    // A short wait on purpose: the choice is already stored while the panel is still up, and the
    // panel is gone only after the further 0.4 s.
    TapAndWait(kChose, 0.2);
    EXPECT_EQ(GameData::Instance().CurrentHeroID, 3);
    EXPECT_TRUE(h().IsActive(kHero));
    h().Seconds(0.4);
    EXPECT_TRUE(h().IsGone(kHero));
    auto* title = h().Find(kLogin + "/Grid/0/Texture")->GetComponent<eng::ui::UITexture>();
    EXPECT_EQ(title->mainTextureName(), "hero_3_texpkg");
    // Changed in memory only, so reading 3 after the load proves that the choice was in the file.
    GameData::Instance().CurrentHeroID = 1;
    ASSERT_EQ(GameData::Instance().LoadFile(GameData::Instance().SavePath()), GameDataLoad::Loaded);
    EXPECT_EQ(GameData::Instance().CurrentHeroID, 3);
}

TEST_F(HeroChoice, GoldHeroCostsTwentyThousand) {
    Boot();
    auto& data = GameData::Instance();
    // Empties the purse first, so the amounts below are exact: 19999 is one coin short.
    data.UseGold(data.GetGold());
    data.AddGold(19999);
    OpenHero();
    Page(8);
    TapAndWait(kChose, 0.35);
    EXPECT_TRUE(Toasted(Language::GetLanguage(Language::jinbibuzu)));
    EXPECT_FALSE(data.BHaveHero(8));
    EXPECT_EQ(data.GetGold(), 19999);

    // Brings the purse to exactly 20000, which must be enough and leave 0.
    data.AddGold(1);
    TapAndWait(kChose, 0.35);
    EXPECT_TRUE(data.BHaveHero(8));
    EXPECT_EQ(data.GetGold(), 0);
    EXPECT_TRUE(Toasted("获得新英雄：金甲"));
    EXPECT_EQ(Label(kChose + "/Label"), "选择");
    EXPECT_TRUE(h().IsGone(kChose + "/jb"));
    EXPECT_TRUE(h().IsActive(kInfo + "/tianfu"));
    // Bought and saved at once.
    ASSERT_EQ(data.LoadFile(data.SavePath()), GameDataLoad::Loaded);
    EXPECT_TRUE(data.BHaveHero(8));
    EXPECT_EQ(data.GetGold(), 0);
}

// While a run of this process is saved, the hero cannot be changed, trained
// or given other talents.
TEST_F(HeroChoice, SavedRunLocksChoiceTrainingAndTalents) {
    Boot();
    GameData::Instance().AddHero(3);
    OpenHero();
    Page(3);
    // Set after paging to hero 3, so the choose button is tried on an owned hero that is not the
    // current one.
    GameData::Instance().isSaveBattleManual = true;
    struct Guard {
        std::string path, toast;
    } guards[] = {{kChose, "挑战中无法更换"},
                  {kInfo + "/atttrain", "挑战中无法训练"},
                  {kInfo + "/tianfu/Grid/0", "挑战中无法更改。"}};
    for (const auto& g : guards) {
        SCOPED_TRACE(g.path);
        TapAndWait(g.path, 0.35);
        EXPECT_TRUE(Toasted(g.toast));
    }
    // A successful choice closes the panel with a delay, so the checks wait long enough to catch
    // one.
    h().Seconds(0.5);
    EXPECT_EQ(GameData::Instance().CurrentHeroID, 1);
    EXPECT_TRUE(h().IsActive(kHero));
    EXPECT_TRUE(h().IsGone(kInfo + "/train"));
    EXPECT_TRUE(h().IsGone(kHero + "/setf"));
}

TEST_F(HeroChoice, VideoHeroUnlocksAfterItsCountOfVideos) {
    videos = std::make_shared<FakeVideos>();
    Boot();
    OpenHero();
    Page(6);
    // A video closed at once pays nothing.
    TapAndWait(kChose, 1.0);
    videos->Reward();
    h().Frames(2);
    EXPECT_EQ(GameData::Instance().HeroAdNum, 0);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // 5.5 s always spans five whole seconds: a request at 10.0 is paid at 15.5, giving 15 - 10
        // = 5, and one at 10.9 at 16.4, giving 6.
        TapAndWait(kChose, 5.5);
        EXPECT_EQ(videos->scenes.back(), AdManager::SceneHerokzChoice);
        videos->Reward();
        h().Frames(2);
        EXPECT_EQ(GameData::Instance().HeroAdNum, n);
        // The first two videos only raise the count; the third brings the hero.
        EXPECT_EQ(GameData::Instance().BHaveHero(6), n == 3);
        if (n < 3) {
            EXPECT_EQ(Label(kChose + "/ad/Label"), std::to_string(n) + "/3");
        }
    }
    EXPECT_TRUE(Toasted("获得新英雄：雷克斯"));
    EXPECT_EQ(Label(kChose + "/Label"), "选择");
    // The other video hero's counter must not move along.
    EXPECT_EQ(GameData::Instance().HeroAdNum2, 0);
    // Saved with the reward.
    ASSERT_EQ(GameData::Instance().LoadFile(GameData::Instance().SavePath()), GameDataLoad::Loaded);
    EXPECT_TRUE(GameData::Instance().BHaveHero(6));
    EXPECT_EQ(GameData::Instance().HeroAdNum, 3);
}

TEST_F(HeroChoice, VideoRewardGoesToTheHeroItWasWatchedFor) {
    videos = std::make_shared<FakeVideos>();
    Boot();
    OpenHero();
    Page(7);
    // The request is made while hero 7 is shown; the wait after paging then carries it past the
    // five-second rule.
    TapAndWait(kChose, 0.35);
    TapAndWait(kInfo + "/lr/1", 5.5);  // pages to hero 6 while the video plays
    ASSERT_EQ(HerokzUI::Instance().CHeroID, 6);
    videos->Reward();
    h().Frames(2);
    // The payout goes to hero 7's counter although hero 6 is on display, and hero 6's label stays
    // at "0/3".
    EXPECT_EQ(GameData::Instance().HeroAdNum2, 1);
    EXPECT_EQ(GameData::Instance().HeroAdNum, 0);
    EXPECT_EQ(Label(kChose + "/ad/Label"), "0/3");
}

TEST_F(HeroChoice, WithoutAVideoTheHeroStaysLocked) {
    // No facade is set, so the tap ends in the toast and nothing is counted.
    Boot();
    OpenHero();
    Page(7);
    TapAndWait(kChose, 0.35);
    EXPECT_TRUE(Toasted(Language::adsNotReady));
    EXPECT_EQ(GameData::Instance().HeroAdNum2, 0);
    EXPECT_FALSE(GameData::Instance().BHaveHero(7));
}

TEST_F(HeroChoice, AttributeTipShowsTheTextOfTheTappedAttribute) {
    Boot();
    OpenHero();
    // Two different attributes in one visit, so the tip's text has to change between the taps.
    for (int i : {0, 4}) {
        TapAndWait(kInfo + "/att/" + std::to_string(i), 0.35);
        EXPECT_TRUE(h().IsActive(kInfo + "/atttip"));
        EXPECT_EQ(Label(kInfo + "/atttip/Label"), Language::atttip[static_cast<size_t>(i)]);
    }
}

TEST_F(HeroChoice, ScreenIsDrawnInsideTheSafeArea) {
    Boot();
    OpenHero();
    h().Seconds(0.5);
    Picture pic = Picture::Read(Shot("hero_choice.png"));
    ASSERT_GT(pic.width, 0);
    // The hero's picture lights the upper middle.
    EXPECT_GT(pic.Brightness(0.35, 0.2, 0.65, 0.3), pic.Brightness(0.0, 0.2, 0.05, 0.3) + 20);
    for (const char* p : {"/info/lr/1", "/info/lr/2", "/info/btn/back", "/info/btn/chose", "/info/tianfu/add",
                          "/info/att/0", "/info/att/2"}) {
        auto* go = h().Find(kHero + p);
        ASSERT_NE(go, nullptr) << p;
        auto* w = go->GetComponent<eng::ui::UISprite>();
        ASSERT_NE(w, nullptr) << p;
        // x is measured from the middle, so half the width is added to reach the outer edge: a
        // sprite 80 wide at 260 or -260 reaches 300 and just passes.
        EXPECT_LE(std::abs(go->transform()->position().x) + w->width() / 2.0f, 300.5f) << p;
    }
    // A hero for gold: the picture in black under its lock, the price above the button.
    Page(8);
    h().Seconds(0.5);
    Picture locked = Picture::Read(Shot("hero_locked.png"));
    // The same area is compared with the first shot, which showed an owned hero in full colour, so
    // the silhouette has to be clearly darker.
    EXPECT_LT(locked.Brightness(0.4, 0.15, 0.6, 0.2), pic.Brightness(0.4, 0.15, 0.6, 0.2) - 20);
}

}  // namespace
