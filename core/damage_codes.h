#pragma once
// Damage packets and head-text colour kinds, shared by the card battle run
// and the map battle (which passes no attacker).
#include <cstdint>

class CardBase;

enum class EDamageType : int32_t {
    Normal = 0,
    Skill = 1,
    Miss = 2,
    Crit = 3,
    Mianyi = 4,
    Buff = 5,
};

// One damage intake; travels by value. The attacker is a plain pointer to a
// card of the run, valid for the call.
struct DamageResult {
    EDamageType Type = EDamageType::Normal;
    int32_t Value = 0;
    CardBase* Attacker = nullptr;

    DamageResult() = default;
    DamageResult(EDamageType type, int32_t value, CardBase* attacker = nullptr)
        : Type(type), Value(value), Attacker(attacker) {}
};

// Colour kinds of the floating head texts (index into the head-text palette).
enum class HeadTextColorType : int32_t {
    AddHp = 0,
    DecHp = 1,
    DecRage = 2,
    Miss = 3,
    DeBuff = 4,
    IncBuff = 5,
    Gold = 6,
    Mianyi = 7,
    MP = 8,
    Zhuzhou = 9,
};
