#pragma once
// Recruiting: three hero offers, refreshed free once a cycle, by a rewarded
// video while the free refresh is not due, or for 20 diamonds.
#include <cstdint>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class ZhaomuUI : public UILogicBase, public Singleton<ZhaomuUI> {
  public:
    static constexpr int32_t kDiamondCost = 20;
    static constexpr int32_t kFreeLabelBelow = 11;
    static constexpr int32_t kAdAbove = 2;
    // Names the ad front and the tracker know this panel by.
    static inline const std::string kAdScene = "Zhaomu";
    static inline const std::string kEnterEvent = "ads_scene_enter";
    static inline const std::string kSceneKey = "adsScene";

    ZhaomuUI() = default;

    std::vector<int32_t> teamIDList;
    bool bchange = false;
    bool bReSetTeam = false;
    int32_t lastHeroIndex = 0;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void UpdateFreeTime();
    // Each offer card's hero picture and name from the recruit record, which
    // the binding leaves to the bundle; a taken offer (0) shows no picture.
    void ShowOffers();
    void HeroClick(eng::GameObject* go);
    void HeroInfoZhaomuBack(bool recruited);
    void ADClick(eng::GameObject* go);
    void DiamondClick(eng::GameObject* go);
    void Close();
    void refreshHero(bool) {}
};
