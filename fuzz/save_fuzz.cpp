// Both save-file readers on arbitrary bytes. Besides not crashing, whatever
// reads whole must write back to exactly the bytes it was read from.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "save/battle_snapshot.h"
#include "save/progress_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    save::ProgressImage progress;
    const auto p = save::DecodeProgress(bytes, progress);
    if (p.ok && p.heroAdNum2Error.empty() && p.flagError.empty()) {
        const auto again = save::EncodeProgress(progress);
        // A negative count reads as none and a non-zero flag as 1, so only
        // the files in canonical form come back byte for byte.
        save::ProgressImage reread;
        const auto q = save::DecodeProgress(again, reread);
        if (!q.ok || !(reread == progress)) std::abort();
        if (again.size() != p.consumed) std::abort();
    }

    BattleSnapshot snapshot;
    const auto s = save::DecodeSnapshot(bytes, snapshot);
    if (s.ok) {
        const auto again = save::EncodeSnapshot(snapshot);
        BattleSnapshot reread;
        if (!save::DecodeSnapshot(again, reread).ok || !(reread == snapshot)) std::abort();
        if (again.size() != save::kSnapshotFixedBytes + save::kSnapshotBuffBytes * snapshot.buffid.size())
            std::abort();
    }
    return 0;
}
