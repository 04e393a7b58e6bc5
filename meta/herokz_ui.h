#pragma once
// Hero choice: page through the heroes, choose an owned one for the runs,
// unlock the others (hero 8 for gold, the video heroes by watching), train
// an owned hero's attributes and pick its talents from the codex.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "engine/object.h"
#include "save/hero_data.h"
#include "ui/ui_logic_base.h"

class HeroConfig;
class Timer;

class HerokzUI : public UILogicBase, public Singleton<HerokzUI> {
  public:
    HerokzUI() = default;

    // The price of the gold hero and of a talent point.
    static constexpr int32_t kGoldHeroId = 8;
    static constexpr int32_t kGoldHeroPrice = 20000;
    static constexpr int32_t kTalentPointPrice = 500;
    static constexpr int32_t kMaxTalentPoints = 8;
    static constexpr int kTalentSlots = 11;

    bool bchange = false;
    int32_t maxheroid = 5;
    int32_t CHeroID = 1;
    std::shared_ptr<HeroConfig> cheroConfig;
    bool bhave = true;
    // A handle into GameData.HeroDataList: looked up again whenever the list
    // may have changed, so it never outlives a reallocation.
    HeroData* heroData = nullptr;
    std::array<int32_t, 6> trainMax{50, 5, 5, 50, 5, 5};
    std::array<int32_t, 6> trainNum{10, 1, 1, 10, 1, 1};
    // Each row's training steps: the cap that the save reader enforces.
    std::array<int32_t, 6> trainTimes{HeroData::kMaxTrainLevel, HeroData::kMaxTrainLevel,
                                      HeroData::kMaxTrainLevel, HeroData::kMaxTrainLevel,
                                      HeroData::kMaxTrainLevel, HeroData::kMaxTrainLevel};
    int32_t addnum = 200;
    int32_t tianfuPoint = 0;

    void Open();
    void BindPanel(UIHostBase* host) override;

    // --- click handlers ---
    void Close(eng::GameObject* go);
    void ChoiceClick(eng::GameObject* go);
    void Left(eng::GameObject* go);
    void Right(eng::GameObject* go);
    void AttClick(eng::GameObject* go);
    void TrainClick(eng::GameObject* go);
    void HideTrain(eng::GameObject* go);
    void TrainItemClick(eng::GameObject* go);
    void TianfuItemClick(eng::GameObject* go);
    void CloseTfse(eng::GameObject* go);
    void TianfuAddClick(eng::GameObject* go);
    void SeTfItemClick(eng::GameObject* go);

    // --- reward actions of the ad front ---
    void ShowAdBack();
    void TrainADBack();

    // --- display steps ---
    void UpdateHero();
    void UpdateAtt();
    void TianfuInit();
    void ShowTianfuSe();
    void SetTrainAdButtonInactive(bool limit);

    // The training price of a row at its current level.
    int32_t TrainPrice(int row) const;

  private:
    void OnChoiceTimer(Timer*);
    void OnCloseTimer(Timer*);
    void TianfuAddAnswer(bool yes);
    void RefreshTrainRow(int row, bool attLabel, bool punch);
    bool AllTrained() const;
    void SetTalentAddShown(bool shown);
    eng::GameObject* Find(const std::string& path) const;

    // The hero a pending video was asked for (its reward goes there).
    int32_t adHeroID_ = 0;
};
