#pragma once
// The play panel that starts a battle with the current team, the splash that
// fades away, and the contract panel whose action does nothing.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class PlayUI : public UILogicBase, public Singleton<PlayUI> {
  public:
    static constexpr int32_t kMinTeam = 2;
    static constexpr int32_t kGiftReadyAtMost = 10;

    int32_t currentStage = 0;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void GotoBattle(eng::GameObject* go);
    void OpenGift(eng::GameObject* go);
    void InitMap() {}
    void UpdateGift() {}
    void showMap(bool) {}
};

class StartGameUI : public UILogicBase, public Singleton<StartGameUI> {
  public:
    static inline const std::string kName = "StartGameUI";
    void Open() {}
    void BindPanel(UIHostBase* host) override;
    void StartGame(eng::GameObject* go);
};

class QiyueUI : public UILogicBase, public Singleton<QiyueUI> {
  public:
    static inline const std::string kName = "QiyueUI";
    void Open() {}
    void BindPanel(UIHostBase* host) override;
    void Close(eng::GameObject* go);
    void qiYue(eng::GameObject*) {}
};
