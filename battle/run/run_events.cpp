/*
 * Reports a run's start, turns and end to the event log and builds a JSON picture of its current
 * state. The bookkeeping sits in one RunMarks record, reached through Marks(), while all game
 * values are read from Battlelogic at the moment of the call. RunStart must open each run, as it
 * replaces the marks and so lets RunEnd report again.
 */
#include "battle/run/run_events.h"

#include "battle/run/battlelogic.h"
#include "battle/run/buff.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "core/singleton.h"
#include "engine/event_log.h"
#include "engine/random.h"

namespace runevents {
namespace {
struct RunMarks {
    int serial = 0;
    bool started = false;
    bool ended = false;
    std::string reason;
    int turns = 0;
};
// Cleared with the managers: a run left open by one harness is not the run
// the next one starts with.
RunMarks& Marks() {
    static RunMarks m;
    // The static flag registers the hook just once, however often Marks() is called. The hook
    // calls Marks() itself, so it must not run before this initialisation has finished.
    static const bool hooked = [] {
        SingletonRegistry::AddResetHook([] { Marks() = RunMarks{}; });
        return true;
    }();
    (void)hooked;
    return m;
}
Battlelogic& B() {
    return Battlelogic::Instance();
}
// Floors are counted from 1, so a BossNum of 0 is floor 1; the addition is clamped and cannot
// wrap.
int32_t Floor() {
    return runmath::Add(B().BossNum, 1);
}
}  // namespace

void RunStart() {
    // The old serial is read before the record is replaced; turns and reason start afresh.
    Marks() = RunMarks{Marks().serial + 1, true, false, {}};
    eng::EventLog::Add("run-start",
                       {{"stage", B().mapID}, {"hero", B().CHeroID}, {"seed", eng::Random::startSeed()}});
}

void Turn() {
    // Counted before the event is logged. Without a hero the event still goes out, with 0 HP.
    ++Marks().turns;
    const auto& b = B();
    eng::EventLog::Add("turn", {{"floor", Floor()},
                                {"hp", b.Hero ? b.Hero->HP : 0},
                                {"gold", b.GetGold()},
                                {"score", b.GetScore()}});
}

void SetEndReason(const std::string& reason) {
    Marks().reason = reason;
}

bool Ended() {
    return Marks().ended;
}
int Serial() {
    return Marks().serial;
}
int Turns() {
    return Marks().turns;
}

void RunEnd() {
    auto& m = Marks();
    if (m.ended) return;
    // Marked as ended before anything is logged, so a repeated call adds no second event.
    m.ended = true;
    const auto& b = B();
    std::string reason = m.reason;
    if (reason.empty()) {
        // Death is tested first, so a hero who dies at the bottom is reported as "death". A
        // MaxLayer of 0 can never give "bottom".
        if (b.Hero && b.Hero->BDie())
            reason = "death";
        else if (b.MaxLayer > 0 && b.BossNum >= b.MaxLayer)
            reason = "bottom";
        else
            reason = "exit";
    }
    eng::EventLog::Add("run-end", {{"stage", b.mapID},
                                   {"hero", b.CHeroID},
                                   {"floors", Floor()},
                                   {"kills", b.KillMonsterNum},
                                   {"gold", b.GetGold()},
                                   {"score", b.GetScore()},
                                   {"reason", reason}});
}

nlohmann::json RunState() {
    const auto& b = B();
    nlohmann::json j;
    j["stage"] = b.mapID;
    j["floor"] = Floor();
    j["gold"] = b.GetGold();
    j["score"] = b.GetScore();
    j["turns"] = Turns();
    j["state"] = static_cast<int32_t>(b.battleState);
    // Stays null when there is no hero, so readers must expect null as well as an object.
    nlohmann::json hero = nullptr;
    if (const auto* h = b.Hero.get()) {
        hero = {{"id", h->ID},           {"hp", h->HP},        {"max_hp", h->MaxHp},
                {"mp", h->MP},           {"max_mp", h->MaxMp}, {"attack", h->Attack},
                {"defence", h->Defense}, {"luck", h->XingYun}, {"drop_rate", h->Diaolv}};
        nlohmann::json slots = nlohmann::json::array();
        // Only open slots are listed, bounded by the list's size too; empty ones appear with id 0,
        // which keeps slot numbers equal to array positions.
        for (int32_t i = 0; i < h->SkillNum && i < static_cast<int32_t>(h->SkillList.size()); ++i) {
            const SkillData& s = h->SkillList[static_cast<size_t>(i)];
            slots.push_back({{"id", s.ID}, {"level", s.Level}, {"max_level", s.MaxLevel}, {"cd", s.CD}});
        }
        hero["slots"] = slots;
        nlohmann::json buffs = nlohmann::json::array();
        if (h->buffManager)
            for (const auto& bf : h->buffManager->buffList)
                if (bf && !bf->bremove)
                    buffs.push_back({{"id", bf->BuffID}, {"layer", bf->Layer}, {"level", bf->SkillLevel}});
        hero["buffs"] = buffs;
    }
    j["hero"] = hero;
    nlohmann::json row = nlohmann::json::array();
    for (const auto& c : b.CardList) {
        if (!c) {
            // An empty place is written as null so that the later cards keep their position in the
            // row.
            row.push_back(nullptr);
            continue;
        }
        row.push_back({{"kind", c->Type}, {"id", c->ID}, {"hp", c->HP}});
    }
    j["row"] = row;
    return j;
}

}  // namespace runevents
