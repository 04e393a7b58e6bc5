#pragma once
// The scene component that drives the publishing layer for the life of the
// application: its creation starts the channel, its first running frame the
// login; each frame the back key asks for the exit dialog.
#include "engine/object.h"
#include "engine/task.h"

class PubManager : public eng::Component {
    QORV_COMPONENT(PubManager)
  public:
    PubManager() = default;
    PubManager(const PubManager&) = default;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    eng::Task<void> pendingRecheck_;
};
