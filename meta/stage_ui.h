#pragma once
// Stage select: every stage of the stage table in table order. An opened
// stage shows its best score and starts a run when tapped; a locked one shows
// what opens it. A run snapshotted during this process is resumed (or
// dropped) from here.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
#include "engine/task.h"
#include "meta/meta_screens.h"
#include "ui/ui_logic_base.h"

class Timer;

class StageUI : public UILogicBase, public Singleton<StageUI> {
  public:
    StageUI() = default;

    void Open();
    void BindPanel(UIHostBase* host) override;
    // Fills the list from the stage table.
    void Init();
    // Click handler of an opened row.
    void itemClick(eng::GameObject* go);
    // Click handler of "info/back".
    void Close(eng::GameObject* go);

    // How long the fade covers a start and the delays behind it.
    static constexpr float kStartDelay = 0.5f;
    static constexpr float kResumeFade = metascreens::kResumeFade;
    static constexpr float kBackFade = 1.0f;
    static constexpr float kBackDelay = 0.4f;

  private:
    eng::Task<void> Tap(int32_t stageId);
    void StartFresh(int32_t stageId);
    void ResumeAnswer(bool yes);
    // `asked`: the path through the question (each path has its own timer).
    eng::Task<void> Resume(bool asked);
    void OnResumeDirect(Timer*);
    void OnResumeAsked(Timer*);
    void ResumeNow();
    void OnBackTimer(Timer*);

    // A tap is being acted on (its run is starting, or its question is open).
    bool tapTaken_ = false;
};
