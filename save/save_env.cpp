/*
 * Supplies the default save services by forwarding to the file path, event, random and time code,
 * and keeps them behind a replaceable seam. The shorthands in the header fetch the current
 * services on each call.
 */
#include "save/save_env.h"

#include "core/file_path.h"
#include "core/game_event_mgr.h"
#include "core/global_variable.h"
#include "engine/random.h"
#include "engine/seam.h"
#include "engine/time.h"

namespace save {

namespace {

constexpr int64_t kClockEpochUnixMillis = 1262304000000;  // 2010-01-01 00:00 UTC

class EngineSaveEnv final : public SaveEnv {
  public:
    std::string DataFilePath(const std::string& name) override {
        return FilePath::GetDataFilePath(name, false);
    }
    void FireMoneyChanged() override {
        GameEventMgr::Instance().ExecuteEvent(BattleConfig::GoldChange_event);
    }
    int32_t RandomRange(int32_t minInclusive, int32_t maxExclusive) override {
        return eng::Random::Range(minInclusive, maxExclusive);
    }
    int64_t ClockSeconds() override {
        const int64_t ms = eng::Time::NowUnixMillis() - kClockEpochUnixMillis;
        // Rounds down before the epoch too: -1 ms gives -1 and -1001 ms gives -2. Plain division
        // would turn -1 ms into 0, the same second as 0 to 999 ms.
        return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    }
};

using SaveEnvSeam = eng::Seam<SaveEnv, EngineSaveEnv>;

}  // namespace

std::shared_ptr<SaveEnv> GetSaveEnv() {
    return SaveEnvSeam::Get();
}
void SetSaveEnv(std::shared_ptr<SaveEnv> env) {
    SaveEnvSeam::Set(std::move(env));
}

}  // namespace save
