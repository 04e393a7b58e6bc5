// The legacy team slot files ("teamdata<slot>"): any bytes decode whole or
// leave the record as it was; a record that decodes encodes to bytes that
// decode to the same record, and its gold reads and changes without overflow.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/log.h"
#include "legacy/panels/legacy_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Log::SetStderr(false);
    auto& team = TeamData::Instance();
    team.init({1});
    const auto before = team.Encode();
    std::string error;
    if (!team.Decode(std::span<const uint8_t>(data, size), &error)) {
        if (team.Encode() != before) __builtin_trap();
        eng::Log::Clear();
        return 0;
    }
    const auto bytes = team.Encode();
    if (!team.Decode(bytes, &error) || team.Encode() != bytes) __builtin_trap();
    for (const auto& h : std::vector<HeroData>(team.HeroDataList)) (void)team.GetHeroData(h.ID);
    (void)team.GetGold();
    team.AddGold(INT32_MAX);
    team.UseGold(INT32_MAX);
    team.UseGold(INT32_MIN);
    (void)team.GetGold();
    eng::Log::Clear();
    return 0;
}
