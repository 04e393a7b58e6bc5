// Drawing the next card of a slot, and the boss bar. The draw decides the
// shape of a run: loot after kills, a boss once the bar overflows, the
// stage's bottom, special cards from countdowns and luck, else monsters.
#include <algorithm>
#include <vector>

#include "battle/run/battlelogic.h"
#include "battle/run/battlelogic_detail.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/global_function.h"
#include "engine/log.h"
#include "engine/ui/tween.h"
#include "ui/ui_find.h"

namespace {

// Reads one entry of the stage's value list and falls back to 0 when there is no stage or the list
// is too short, so a short row leaves a countdown or a chance at 0 instead of reading past the
// end.
int32_t V(const std::shared_ptr<StageConfig>& s, size_t i) {
    if (!s) return 0;
    const auto& list = s->Valuelist();
    return i < list.size() ? list[i] : 0;
}

// The upper bound counts as part of the range: callers index lists with Rand(0, size - 1) and pick
// one of five with Rand(0, 4).
int32_t Rand(int32_t a, int32_t b) {
    return BattleFuncion::GetRandom(a, b);
}
int32_t Roll() {
    return BattleFuncion::GetRandomPCT();
}

}  // namespace

// Fills the counters GetCardID works with. A CD value counts draws until a kind of card may
// appear, and the PCT value beside it is the chance per draw after that. The positions in the
// value list are fixed by use here and in GetCardID, which reads some of them again to refill a
// countdown.
void Battlelogic::InitLoot() {
    const auto& s = stageConfig;
    monsterLootCD = monsterLootCDMax = V(s, 14);
    // Starting at 0 makes the first ordinary draw a monster. GetMonsterID then refills the counter
    // to 3, so at most three other ordinary draws pass before a monster is forced again.
    monsterCardCD = 0;
    monsterCardCDMax = 3;
    boxCD = 5;
    boxPCT = V(s, 1);
    shopCD = Rand(5, V(s, 2));
    shopPCT = V(s, 3);
    jitanCD = mapID == 1 ? 5 : Rand(5, V(s, 4));
    jitanPCT = V(s, 5);
    shuxingCD = Rand(5, V(s, 6));
    shuxingPCT = V(s, 7);
    duchangCD = 20;
    duchangPCT = V(s, 9);
    daxuepingPCT = V(s, 10);
    damopingPCT = V(s, 11);
    xuepingPCT = V(s, 12);
    mopingPCT = V(s, 13);
    tupoCD = 40;
    chuansongCD = 50;
    chuansongUnitID = 0;
    chuansongUnitNum = 0;
}

// The result has two parts: the stage's own increase and a bonus that grows with the boss count.
// bossNum counts from 1, so boss 1 reads entry 0 of the list, and bosses past its end use the flat
// Add_level().
int32_t Battlelogic::BossLevelIncrease(int32_t bossNum) const {
    int32_t inc = 0;
    if (stageConfig) {
        const auto& per = stageConfig->Add_level_list();
        if (bossNum >= 1 && static_cast<size_t>(bossNum) <= per.size())
            inc = per[static_cast<size_t>(bossNum - 1)];
        else
            inc = stageConfig->Add_level();
    }
    // Sorted from high to low, because the loop stops at the first step reached. Boss 47 passes 90
    // to 55, stops at 45 and adds 16; below 10 nothing is added.
    static constexpr struct {
        int32_t from, add;
    } kSteps[] = {{90, 166}, {80, 116}, {70, 76}, {65, 46}, {55, 26},
                  {45, 16},  {35, 10},  {25, 6},  {15, 3},  {10, 1}};
    for (const auto& s : kSteps) {
        if (bossNum >= s.from) {
            runmath::AddTo(inc, s.add);
            break;
        }
    }
    return inc;
}

// Picks the id for a slot while its old card is still in CardList, since that card decides about
// loot. The call changes state: it moves countdowns, spends pending cards and may start the next
// boss, so it must not be used just to peek. The order of the tests is the priority of the
// outcomes.
int32_t Battlelogic::GetCardID(int32_t index) {
    const auto card = (index >= 0 && index < 3) ? CardList[static_cast<size_t>(index)] : nullptr;
    if (card) {
        if (card->Type == ECardType_Npc) return 16;
        // Tested before ordinary monsters, so a dead boss gives card 20 without touching the loot
        // countdown.
        if (card->bBoss && card->BDie()) return 20;
        // A monster that left with BRun set gives no loot, even if it counts as dead.
        if (card->Type == ECardType_Monster && !card->BRun && card->BDie()) {
            const int32_t drop = Hero ? Hero->Diaolv : 0;
            // Loot comes by luck or, at the latest, once the countdown is below 0. With a maximum
            // of 4 and 20 bosses met it restarts at 6: seven kills may miss, taking it to -1, and
            // the eighth is certain. A miss goes on to the draws below.
            if (monsterLootCD < 0 || Roll() < drop + 5) {
                monsterLootCD = runmath::Add(monsterLootCDMax, BossNum / 10);
                return GetMonsterLootID();
            }
            --monsterLootCD;
        }
    }

    // Pending chuansongUnitID cards go ahead of a due boss, and the special countdowns stand still
    // while they last.
    if (chuansongUnitNum > 0 && chuansongUnitID > 0) {
        --chuansongUnitNum;
        return chuansongUnitID;
    }

    // The test is strict: a bar exactly at its maximum is full but brings no boss yet.
    // AddAndUpdateBossBar relies on this to show a full bar first.
    if (BossBarNum > BossBarMax) {
        std::vector<int32_t> bosses;
        if (stageConfig)
            for (int32_t id : stageConfig->Bossid())
                if (id > 0) bosses.push_back(id);
        // A stage without a boss cannot meet one; its bar simply stays full.
        if (!bosses.empty()) {
            // Counted up before BossLevelIncrease, which expects the number of the boss now being
            // drawn. The new bar length still uses the level from before the increase: level 20
            // gives 20 / 2 + 35 = 45.
            BossNum = runmath::Add(BossNum, 1);
            BossBarNum = 0;
            BossBarMax = runmath::Add(Level / 2, 35);
            UpdateStageName();
            UpdateBossBar();
            runmath::AddTo(Level, BossLevelIncrease(BossNum));
            return bosses[static_cast<size_t>(Rand(0, static_cast<int32_t>(bosses.size()) - 1))];
        }
    }

    // With MaxLayer 10, draws that get this far return card 1 once the tenth boss has been drawn.
    // A MaxLayer of 0 or less means the stage has no bottom.
    if (MaxLayer > 0 && BossNum >= MaxLayer) return 1;

    // Countdowns come back from the snapshot as they were saved, whatever
    // they hold: they count down clamped.
    for (int32_t* cd : {&jitanCD, &boxCD, &shopCD, &shuxingCD, &duchangCD, &tupoCD, &chuansongCD})
        runmath::AddTo(*cd, -1);

    // The countdowns above have already moved, so a special card that comes due during a forced
    // monster waits for a later draw.
    if (monsterCardCD <= 0) return GetMonsterID();
    runmath::AddTo(monsterCardCD, -1);

    const int32_t luck = Hero ? Hero->XingYun : 0;
    // From here on the first kind that hits wins, and the others stay below 0 and try again next
    // time. Starting at 5, boxCD reaches -1 on the sixth counted draw, when luck plus boxPCT
    // begins to apply, and at -23 the card is certain.
    if (boxCD < -22 || (boxCD < 0 && Roll() < luck + boxPCT)) {
        boxCD = V(stageConfig, 0);
        return 12;
    }
    if (shopCD < -25 || (shopCD < 0 && Roll() < luck + shopPCT)) {
        shopCD = runmath::Add(V(stageConfig, 2), BossNum / 2);
        return 13;
    }
    if (jitanCD < -22 || (jitanCD < 0 && Roll() < luck + jitanPCT)) {
        jitanCD = runmath::Add(V(stageConfig, 4), BossNum / 3);
        return 17;
    }
    if (shuxingCD < -15 || (shuxingCD < 0 && Roll() < luck + shuxingPCT)) {
        shuxingCD = V(stageConfig, 6);
        return 16;
    }
    // A duchangPCT of 0 switches this card off, and it stops appearing from the thirtieth boss on.
    if (duchangPCT > 0 && BossNum < 30 &&
        (duchangCD < -30 || (duchangCD < 0 && Roll() < luck + duchangPCT))) {
        duchangCD = runmath::Add(V(stageConfig, 8), BossNum);
        return 19;
    }
    // This kind and the next use a flat chance of 10: luck does not help, and no lower limit
    // forces them.
    if (chuansongCD < 0 && Roll() < 10) {
        chuansongCD = Rand(50, 80);
        return 4;
    }
    if (tupoCD < 0 && Roll() < 10) {
        tupoCD = Rand(50, 70);
        return 3;
    }
    return GetMonsterID();
}

// Refills monsterCardCD whichever way the monster was reached, forced or by falling through the
// special cards, so the spacing is counted from the latest monster.
int32_t Battlelogic::GetMonsterID() {
    monsterCardCD = monsterCardCDMax;
    if (!stageConfig) return 0;
    const auto& sp = stageConfig->Sp_m_id();
    if (Roll() < 20 && !sp.empty()) {
        // The list may hold ids of 0 or less as blanks, so up to six picks look for a real one
        // before a fixed entry is taken.
        for (int k = 0; k < 6; ++k) {
            const int32_t id = sp[static_cast<size_t>(Rand(0, static_cast<int32_t>(sp.size()) - 1))];
            if (id > 0) return id;
        }
        return sp.size() > 1 ? sp[1] : sp[0];
    }
    const int32_t r = Rand(0, 4);
    const auto& m = stageConfig->Monster_id();
    // Monster_id() is read as three groups of five, and the group changes with each boss: BossNum
    // 4 and r 2 give 2 + 1 * 5 = 7.
    const size_t at = static_cast<size_t>(r + (BossNum % 3) * 5);
    return at < m.size() ? m[at] : 0;
}

int32_t Battlelogic::GetMonsterLootID() {
    int32_t r = Roll();
    if (mapID > 1) {
        if (r < 9) return BossNum < 9 ? 6 : BossNum <= 20 ? 7 : 5;
        // Rolled afresh, because r is known to be 9 or more here and would skew the split below.
        r = Roll();
    }
    if (r < xuepingPCT) {
        if (BossNum > 8) return 9;
        return Roll() < daxuepingPCT ? 9 : 8;
    }
    // The two chances sit end to end on one roll. With 40 and 30, rolls under 40 were handled
    // above, 40 to 69 go on to the lines below, 70 to 92 give card 18 and the rest card 15.
    if (r >= xuepingPCT + mopingPCT) return r < 93 ? 18 : 15;
    if (BossNum > 8) return 11;
    return Roll() < damopingPCT ? 11 : 10;
}

void Battlelogic::AddAndUpdateBossBar(CardBase* lastcard) {
    const int32_t n = BossBarNum;
    if (lastcard && lastcard->Type == ECardType_Monster) {
        const int64_t n1 = static_cast<int64_t>(n) + 1, n3 = static_cast<int64_t>(n) + 3;
        // A monster adds 3, but the bar stops at its maximum when the step would jump over it.
        // With a maximum of 35, 33 becomes 35 instead of 36, while 34 becomes 37 and brings the
        // boss. The sums are 64-bit so they cannot overflow before the clamp.
        BossBarNum = (n3 > BossBarMax && n1 < BossBarMax) ? BossBarMax : runmath::Clamp32(n3);
    } else {
        BossBarNum = runmath::Add(n, 1);
    }
    UpdateBossBar();
}

void Battlelogic::PlaceCard(int32_t index, int32_t id) {
    if (index < 0 || index > 2) return;
    auto& dm = DataManager::Instance();
    if (!dm.GetCardConfig(id)) {
        // A card without a row would be a dead monster paying a free kill:
        // the stage's normal-monster draw takes the slot instead.
        eng::Log::Error("Battlelogic: card " + std::to_string(id) +
                        " has no card table row; a monster of the stage takes its place");
        if (stageConfig) {
            const auto& list = stageConfig->Monster_id();
            const int32_t r = BattleFuncion::GetRandom(0, 4);
            // Tries the five monsters of the current group from a random start, wrapping round: r
            // 3 in the second group visits 8, 9, 5, 6, 7.
            for (int32_t k = 0; k < 5; ++k) {
                const size_t at = static_cast<size_t>((r + k) % 5 + (BossNum % 3) * 5);
                if (at < list.size() && dm.GetCardConfig(list[at])) {
                    id = list[at];
                    break;
                }
            }
        }
    }
    CardList[static_cast<size_t>(index)] = std::make_shared<CardBase>(id, index);
}

// Runs the flip as timed steps: the old face shrinks from 0.25 s, and the new card is drawn and
// placed at 0.45 s. Until then the old card stays in CardList, where GetCardID needs it. Screen
// objects are checked for null, so the draw goes on without them.
void Battlelogic::CreateNewCard(int32_t index) {
    if (index < 0 || index > 2) return;
    using eng::Vector3;
    auto slide = [this, index](Vector3 from1, Vector3 to1, Vector3 from2, Vector3 to2, float delay) {
        if (auto* g = SlotObject(index, "bg1")) {
            g->transform()->localPosition = from1;
            battledetail::Delayed(eng::ui::TweenPosition::Begin(g, 0.2f, to1), delay);
        }
        if (auto* g = SlotObject(index, "bg2")) {
            g->transform()->localPosition = from2;
            battledetail::Delayed(eng::ui::TweenPosition::Begin(g, 0.2f, to2), delay);
        }
    };
    slide(Vector3(10, 10, 0), Vector3(0, 0, 0), Vector3(20, 20, 0), Vector3(10, 10, 0), 0.25f);

    auto clearIcons = [this, index] {
        for (const char* part : {"info/m/bs/buff", "info/m/bs/skill"}) {
            auto* g = SlotObject(index, part);
            GlobalFunction::ClearChild(g ? g->transform() : nullptr);
        }
    };
    After(0.25f, [this, index, clearIcons] {
        if (auto* face = SlotObject(index, "info")) {
            face->transform()->localScale = Vector3::one();
            eng::ui::TweenScale::Begin(face, cardScaleTime, CardScaleZero);
        }
        clearIcons();
    });
    // Cleared a second time, so that icons redrawn for the old card while it shrinks do not remain
    // under the new one.
    After(0.35f, clearIcons);
    After(0.45f, [this, index, slide] {
        if (auto* g = SlotObject(index, "bg1")) g->transform()->localPosition = Vector3(10, 10, 0);
        if (auto* g = SlotObject(index, "bg2")) g->transform()->localPosition = Vector3(10, 10, 0);
        int32_t id = GetCardID(index);
        // An id without a row gets one more draw, which moves the countdowns again, before
        // PlaceCard substitutes a monster.
        if (!DataManager::Instance().GetCardConfig(id)) id = GetCardID(index);
        PlaceCard(index, id);
        if (auto* face = SlotObject(index, "info")) {
            face->transform()->localScale = CardScaleZero;
            eng::ui::TweenScale::Begin(face, 0.2f, Vector3::one());
        }
        slide(Vector3(0, 0, 0), Vector3(10, 10, 0), Vector3(10, 10, 0), Vector3(20, 20, 0), 0.3f);
        if (auto& c = CardList[static_cast<size_t>(index)]) c->InitChatShow();
        AudioTools::PlaySound("kz_fanpai_soundpkg", 1.0f, false);
    });
}
