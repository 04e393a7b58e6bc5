#pragma once
// What a card needs of the run it belongs to: the battle screen's root, the
// hero, the row, the run counters and a few run services. A seam
// (engine/seam.h): the run (Battlelogic) answers by default; tests and tools
// install a stand-in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/run/battle_types.h"
#include "engine/object.h"

class CardBase;
class CHero;
class UIHostBase;

namespace cardrun {

class CardRun {
  public:
    virtual ~CardRun() = default;
    // The battle screen's root object (Battlelogic.UITransform), or null.
    virtual eng::GameObject* UIRoot() = 0;
    // The battle screen's panel host (pictures are set through it), or null.
    virtual UIHostBase* ScreenHost() = 0;
    // The run's hero, or null.
    virtual CHero* Hero() = 0;
    // The three row cards (null where a slot has no card).
    virtual std::vector<CardBase*> Row() = 0;
    virtual int32_t Level() = 0;    // the run's level (monsters use Level - 1)
    virtual int32_t BossNum() = 0;  // bosses met so far
    virtual bool BBoss(int32_t cardId) = 0;
    // The hero resumes a snapshot (Battlelogic.BLoadBattle).
    virtual bool LoadBattle() = 0;
    // The run's state is Normal (taps allowed).
    virtual bool StateNormal() = 0;
    // A floating text over a row slot.
    virtual void ShowTextEff(const std::string& text, HeadTextColorType type, int32_t index) = 0;
    virtual void AddAndUpdateGold(int32_t n) = 0;
    // The hero state panel (a tap on a hero buff icon).
    virtual void OpenHeroState() = 0;
};

// The installed run; without a stand-in, the run itself.
std::shared_ptr<CardRun> GetCardRun();
void SetCardRun(std::shared_ptr<CardRun> run);

// Shorthands for the cards' own calls: GetCardRun()->...
inline eng::GameObject* UIRoot() {
    return GetCardRun()->UIRoot();
}
inline UIHostBase* ScreenHost() {
    return GetCardRun()->ScreenHost();
}
inline CHero* Hero() {
    return GetCardRun()->Hero();
}
inline std::vector<CardBase*> Row() {
    return GetCardRun()->Row();
}
inline int32_t Level() {
    return GetCardRun()->Level();
}
inline int32_t BossNum() {
    return GetCardRun()->BossNum();
}
inline bool BBoss(int32_t cardId) {
    return GetCardRun()->BBoss(cardId);
}
inline bool LoadBattle() {
    return GetCardRun()->LoadBattle();
}
inline bool StateNormal() {
    return GetCardRun()->StateNormal();
}
inline void ShowTextEff(const std::string& text, HeadTextColorType type, int32_t index) {
    GetCardRun()->ShowTextEff(text, type, index);
}
inline void AddAndUpdateGold(int32_t n) {
    GetCardRun()->AddAndUpdateGold(n);
}
inline void OpenHeroState() {
    GetCardRun()->OpenHeroState();
}

}  // namespace cardrun
