#pragma once
// What a run tells the event log (--event-log), and the run's state as JSON
// (--dump-run): "run-start" {stage, hero, seed}, "turn" {floor, hp, gold,
// score} after each turn of the hero, "run-end" {stage, hero, floors, kills,
// gold, score, reason} once per run when its summary opens.
#include <nlohmann/json.hpp>
#include <string>

namespace runevents {

void RunStart();
void Turn();
// Once per run; later calls for the same run do nothing. The reason is the
// one set by SetEndReason, else "death" (hero dead), "bottom" (the stage's
// bottom reached) or "exit" (left by the player).
void RunEnd();
// The reason the next RunEnd reports (e.g. "timeout"); cleared by RunStart.
void SetEndReason(const std::string& reason);
// Whether the current run has reported its end.
bool Ended();
// Counts run starts in this process (0 before the first, and again after
// an engine reset).
int Serial();
// The hero's turns in the current run so far.
int Turns();

// The run's state: hero attributes, HP and MP, slots, buffs, the row, floor,
// gold, score, and the turns this process has seen of the run.
nlohmann::json RunState();

}  // namespace runevents
