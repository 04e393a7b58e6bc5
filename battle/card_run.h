#pragma once
// What a card needs of the run it belongs to: the battle screen's root, the
// hero, the row, the run counters and a few run services. Answered by the
// run (Battlelogic), or by a stand-in that tests and tools install.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_types.h"
#include "engine/object.h"

class CardBase;
class CHero;
class UIHostBase;

namespace card_run {

// The battle screen's root object (Battlelogic.UITransform), or null.
eng::GameObject* UIRoot();
// The battle screen's panel host (pictures are set through it), or null.
UIHostBase* ScreenHost();
// The run's hero, or null.
CHero* Hero();
// The three row cards (null where a slot has no card).
std::vector<CardBase*> Row();
int32_t Level();    // the run's level (monsters use Level - 1)
int32_t BossNum();  // bosses met so far
bool BBoss(int32_t cardId);
// The hero resumes a snapshot (Battlelogic.BLoadBattle).
bool LoadBattle();
// The run's state is Normal (taps allowed).
bool StateNormal();
// A floating text over a row slot.
void ShowTextEff(const std::string& text, HeadTextColorType type, int32_t index);
void AddAndUpdateGold(int32_t n);
// The hero state panel (a tap on a hero buff icon).
void OpenHeroState();

// Test and tool stand-in: when set, answers in place of the run.
struct Stub {
    eng::GameObject* uiRoot = nullptr;
    UIHostBase* host = nullptr;
    CHero* hero = nullptr;
    std::vector<CardBase*> row;
    int32_t level = 1;
    int32_t bossNum = 0;
    std::vector<int32_t> bossIds;
    bool stateNormal = true;
    bool loadBattle = false;
    int32_t goldGained = 0;
    int32_t heroStateOpened = 0;
    struct Text {
        std::string text;
        HeadTextColorType type;
        int32_t index;
    };
    std::vector<Text> texts;
};
void SetStub(Stub* stub);  // null: back to the run
Stub* CurrentStub();

}  // namespace card_run
