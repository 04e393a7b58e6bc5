// qorv-kill-drill: the save files under kills and failing disks.
//
//   qorv-kill-drill loop DIR            saves forever in DIR, alternating the
//                                       player's save and the pause snapshot;
//                                       prints "N" on stdout after save N is on disk
//   qorv-kill-drill step DIR N STEP HOW   one save (N+1) whose STEP (open, write,
//                                       fsync, rename, unlink) fails with HOW
//                                       (ENOSPC, EIO, EROFS) or where the process
//                                       ends (exit); prints "ok" or "failed"
//   qorv-kill-drill check DIR LOW HIGH  a fresh start on DIR: the player's save
//                                       must load and hold a count in LOW..HIGH;
//                                       when it says a run is unfinished the
//                                       snapshot must load and be no older
//   qorv-kill-drill cloud-loop DIR      replaces one cloud file of the stand-in
//                                       store in DIR (the platform folder) for
//                                       ever; prints "N" once content N is stored
//   qorv-kill-drill cloud-check DIR LOW HIGH  a fresh login on DIR: the store
//                                       must list that one file and load it
//                                       with a count in LOW..HIGH
//   qorv-kill-drill pay-server FILE     runs the loopback order server the
//                                       payment tests run; writes its address
//                                       to FILE, then serves until killed
//   qorv-kill-drill pay DIR URL STEP    a new player on DIR buys 60 gold with
//                                       Alipay at the order server URL and is
//                                       killed (SIGKILL) at STEP of the paid
//                                       order (paid, query, granted, removed)
//   qorv-kill-drill pay-check DIR URL   a fresh start on DIR asks about the
//                                       kept orders as the game's start does:
//                                       the player must hold the 60 gold once
//                                       and no order may be left kept
//
// The count is the player's diamonds; the snapshot's score is set to the same
// count just before the pause writes the snapshot and then the player's save
// with the unfinished-run flag.
//
// With --team first, the same drill runs on the earlier meta game's team slot
// file ("teamdata1"): every save writes the slot whole and the count is its
// gold.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/scene_dump.h"
#include "legacy/panels/legacy_records.h"
#include "platform/cloud_services.h"
#include "platform/install.h"
#include "publishing/core/cloud_save_script.h"
#include "publishing/core/publish_settings.h"
#include "publishing/payment/pending_orders.h"
#include "publishing/payment/sdk_payment.h"
#include "save/atomic_file.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "save/run_snapshot.h"
#include "tests/publishing/order_server.h"

namespace {

bool g_team = false;  // drill the team slot file instead of the player's save

class DrillRun : public save::RunState {
  public:
    explicit DrillRun(int32_t score) : score_(score) {}
    bool BattleScreenOpen() const override { return true; }
    bool HeroAlive() const override { return true; }
    bool RunEnded() const override { return false; }
    int32_t HeldScore() const override { return score_; }
    void CopyTo(BattleSnapshot& s) const override {
        s.score = score_;
        s.mapid = 1;
    }

  private:
    int32_t score_;
};

void Start(const std::string& dir) {
    eng::ResetEngineState();
    eng::Log::SetStderr(false);
    eng::Application::SetPersistentDataPath(dir);
}

// The player's data as a start-up finds it; a missing file is a new player.
bool LoadPlayer(std::string& why) {
    if (g_team) {
        auto& team = TeamData::Instance();
        team.TeamIndex = 1;
        if (!TeamData::SlotExists(1)) {
            why = "no team slot file";
            return false;
        }
        if (team.Load()) return true;
        why = "team slot unreadable";
        return false;
    }
    auto& gd = GameData::Instance();
    const auto r = gd.Load();
    if (r == GameDataLoad::Loaded) return true;
    why = r == GameDataLoad::Missing ? "no save: a new player" : "save unreadable: " + gd.LastLoadError();
    return false;
}

// Save N: odd ones are the player's save alone, even ones a pause (snapshot
// first, then the player's save with the flag).
bool SaveNumber(int32_t n) {
    if (g_team) {
        auto& team = TeamData::Instance();
        team.TeamIndex = 1;
        team.gold = n;
        return team.Save();
    }
    auto& gd = GameData::Instance();
    gd.AddDiamond(n - gd.GetDiamond());
    if (n % 2 == 1) {
        gd.bHaveBattleSave = false;
        return gd.Save();
    }
    return save::SnapshotOnPause(DrillRun(n)) == save::PauseOutcome::Saved && gd.bHaveBattleSave;
}

// Makes the first save so that every later one replaces a good file.
int Prime(const std::string& dir) {
    Start(dir);
    std::string why;
    if (!LoadPlayer(why)) {
        if (g_team) {
            TeamData::Instance().init({});
        } else {
            GameData::Instance().Init();
        }
        if (!SaveNumber(1)) return 1;
    }
    return 0;
}

int32_t Count() {
    return g_team ? TeamData::Instance().gold : GameData::Instance().GetDiamond();
}

int Loop(const std::string& dir) {
    if (Prime(dir) != 0) return 1;
    for (int32_t n = Count() + 1;; ++n) {
        if (!SaveNumber(n)) {
            std::cerr << "save " << n << " failed\n";
            return 1;
        }
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}

int ErrnoOf(const std::string& how) {
    if (how == "ENOSPC") return ENOSPC;
    if (how == "EIO") return EIO;
    if (how == "EROFS") return EROFS;
    return 0;
}

int Step(const std::string& dir, int32_t n, const std::string& stepName, const std::string& how) {
    if (Prime(dir) != 0) return 1;
    auto& gd = GameData::Instance();
    // Bring the files to save n (which has a backup and, when even, a snapshot).
    while (Count() < n)
        if (!SaveNumber(Count() + 1)) return 1;
    const int err = ErrnoOf(how);
    bool hit = false;
    save::SetSaveFault([&](save::SaveStep step, const std::string&) {
        if (hit || stepName != save::SaveStepName(step)) return 0;
        hit = true;
        if (how == "exit") ::_exit(0);
        return err;
    });
    // Even saves touch the snapshot too; an unlink happens when a finished
    // run's snapshot is deleted, so the drill ends the run after it.
    bool ok = SaveNumber(n + 1);
    if (stepName == "unlink" && ok && !g_team) {
        BattleSaveData::Instance().DelSave();
        gd.bHaveBattleSave = false;
        ok = gd.Save();
    }
    save::SetSaveFault(nullptr);
    std::printf("%s %s\n", ok ? "ok" : "failed", hit ? "hit" : "missed");
    return 0;
}

int Check(const std::string& dir, int32_t low, int32_t high) {
    Start(dir);
    std::string why;
    if (!LoadPlayer(why)) {
        std::cerr << why << "\n";
        return 1;
    }
    auto& gd = GameData::Instance();
    const int32_t count = Count();
    if (count < low || count > high) {
        std::cerr << "count " << count << " outside " << low << ".." << high << "\n";
        return 1;
    }
    if (!g_team && gd.bHaveBattleSave) {
        auto& snap = BattleSaveData::Instance();
        const auto r = snap.LoadLocal();
        if (r != SnapshotLoad::Loaded) {
            std::cerr << "the save says a run is unfinished but its snapshot does not load\n";
            return 1;
        }
        if (snap.score < count) {
            std::cerr << "snapshot " << snap.score << " older than the save " << count << "\n";
            return 1;
        }
    }
    std::printf("%d\n", count);
    return 0;
}

// --- the cloud store's files ---------------------------------------------------

constexpr const char* kCloudName = "VeskCloudSaveIDgamedata21_";

// Drains the main-thread queue (the I/O pool hands its outcomes back there)
// until the task is done; false when it failed.
template <class T>
bool Wait(const eng::Task<T>& task, std::string& why) {
    for (int i = 0; i < 200000 && !task.IsCompleted(); ++i) {
        eng::MainThreadDispatcher::Drain();
        ::usleep(100);
    }
    if (!task.IsCompleted()) {
        why = "the store never answered";
        return false;
    }
    if (auto e = task.Exception()) {
        why = platform::FailureText(e);
        return false;
    }
    return true;
}

// Logs in on DIR as the platform folder and finds the drill's file ("" none).
bool CloudStart(const std::string& dir, std::string& id, std::string& why) {
    Start(dir);
    eng::Application::SetPlatformDataPath(dir);
    eng::MainThreadDispatcher::SetMainThread();
    auto login = platform::AccountService::ExternalLogin("kill-drill");
    if (!Wait(login, why)) return false;
    auto open = platform::CloudFileStore::Initialize(true);
    if (!Wait(open, why)) return false;
    auto list = platform::CloudFileStore::ListFiles();
    if (!Wait(list, why)) return false;
    if (list.Result().size() > 1) {
        why = std::to_string(list.Result().size()) + " files listed, not one";
        return false;
    }
    id = list.Result().empty() ? "" : list.Result().front().SaveId;
    return true;
}

int CloudLoop(const std::string& dir) {
    std::string id, why;
    if (!CloudStart(dir, id, why)) {
        std::cerr << why << "\n";
        return 1;
    }
    int32_t n = 1;
    if (id.empty()) {
        auto create = platform::CloudFileStore::CreateFile(kCloudName, "1");
        if (!Wait(create, why)) {
            std::cerr << why << "\n";
            return 1;
        }
        id = create.Result();
    } else {
        auto load = platform::CloudFileStore::LoadBytes(id);
        if (!Wait(load, why)) {
            std::cerr << why << "\n";
            return 1;
        }
        n = std::atoi(load.Result().c_str());
    }
    std::printf("%d\n", n);
    std::fflush(stdout);
    for (++n;; ++n) {
        auto replace = platform::CloudFileStore::ReplaceFile(id, std::to_string(n));
        if (!Wait(replace, why)) {
            std::cerr << "replace " << n << ": " << why << "\n";
            return 1;
        }
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}

int CloudCheck(const std::string& dir, int32_t low, int32_t high) {
    std::string id, why;
    if (!CloudStart(dir, id, why)) {
        std::cerr << why << "\n";
        return 1;
    }
    if (id.empty()) {
        std::cerr << "the store lists no file\n";
        return 1;
    }
    auto load = platform::CloudFileStore::LoadBytes(id);
    if (!Wait(load, why)) {
        std::cerr << "load: " << why << "\n";
        return 1;
    }
    const int32_t count = std::atoi(load.Result().c_str());
    if (std::to_string(count) != load.Result() || count < low || count > high) {
        std::cerr << "cloud file holds '" << load.Result() << "', not a count in " << low << ".." << high
                  << "\n";
        return 1;
    }
    std::printf("%d\n", count);
    return 0;
}

// --- a paid order ----------------------------------------------------------------

constexpr int32_t kGrant = 60;  // the gold one order brings

int PayServer(const std::string& file) {
    paytest::OrderServer server;
    {
        std::ofstream out(file + ".tmp");
        out << server.Url() << "\n";
    }
    std::rename((file + ".tmp").c_str(), file.c_str());
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The engine with the stand-ins on DIR (data) and DIR/platform, the order
// server at URL, and the player's data as a start finds it.
bool PayStart(const std::string& dir, const std::string& url, std::string& why) {
    Start(dir);
    eng::Application::SetPlatformDataPath(dir + "/platform");
    eng::MainThreadDispatcher::SetMainThread();
    platform::InstallStandIns();
    PublishSettings::Instance().iapStatelessUrl = url;
    auto& gd = GameData::Instance();
    const auto loaded = gd.Load();
    if (loaded == GameDataLoad::Loaded) return true;
    if (loaded != GameDataLoad::Missing) {
        why = "save unreadable: " + gd.LastLoadError();
        return false;
    }
    gd.Init();
    if (!gd.Save()) {
        why = "the new player's save failed";
        return false;
    }
    return true;
}

// What the game's delivery does: the items into the player's data, saved.
void GrantGold() {
    GameData::Instance().AddGold(kGrant);
    if (!GameData::Instance().Save()) std::cerr << "the grant's save failed\n";
}

int Pay(const std::string& dir, const std::string& url, const std::string& stepName) {
    std::string why;
    if (!PayStart(dir, url, why)) {
        std::cerr << why << "\n";
        return 1;
    }
    // The order server wants the player's persona: the cloud save's login.
    auto login = CloudSaveScript::Instance().VESKLogin();
    if (!Wait(login, why)) {
        std::cerr << "login: " << why << "\n";
        return 1;
    }
    SDKPayment::SetPayFault([stepName](PayStep step, const std::string&) {
        if (stepName == PayStepName(step)) ::kill(::getpid(), SIGKILL);
    });
    bool ended = false;
    PayOrder order;
    order.totalAmount = 600;
    order.subject = "金币礼包";
    order.slug = "gold_60";
    order.name = "60金币";
    order.outTradeNo = "KILL-" + stepName;
    order.itemType = "gold";
    order.itemNum = kGrant;
    order.callback = [&] {
        GrantGold();
        ended = true;
    };
    order.failCallback = order.keptCallback = [&] { ended = true; };
    SDKPayment::Instance().CreateAliPayOrder(std::move(order));
    for (int i = 0; i < 200000 && (!ended || SDKPayment::Instance().Busy()); ++i) {
        eng::MainThreadDispatcher::Drain();
        ::usleep(100);
    }
    std::cerr << "the payment " << (ended ? "ended" : "never ended") << " without reaching the step "
              << stepName << "\n";
    return 1;
}

int PayCheck(const std::string& dir, const std::string& url) {
    std::string why;
    if (!PayStart(dir, url, why)) {
        std::cerr << why << "\n";
        return 1;
    }
    SDKPayment::SetDeliveryHook([](const PendingOrder&) { GrantGold(); });
    auto recheck = SDKPayment::Instance().RecheckPendingOrders();
    if (!Wait(recheck, why)) {
        std::cerr << "recheck: " << why << "\n";
        return 1;
    }
    const int32_t gold = GameData::Instance().GetGold();
    if (gold != kGrant) {
        std::cerr << "the player holds " << gold << " gold, not the " << kGrant << " of one grant\n";
        return 1;
    }
    // What a start finds on disk agrees.
    GameData::Instance().Init();
    if (GameData::Instance().Load() != GameDataLoad::Loaded || GameData::Instance().GetGold() != kGrant) {
        std::cerr << "the grant is not in the saved player's data\n";
        return 1;
    }
    const auto kept = PendingOrders::Load();
    if (!kept.empty()) {
        std::cerr << kept.size() << " order(s) still kept, the first " << kept.front().orderNo << "\n";
        return 1;
    }
    std::printf("%d\n", gold);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--team") {
        g_team = true;
        --argc;
        ++argv;
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "loop" && argc == 3) return Loop(argv[2]);
    if (mode == "step" && argc == 6) return Step(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
    if (mode == "check" && argc == 5) return Check(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "cloud-loop" && argc == 3) return CloudLoop(argv[2]);
    if (mode == "cloud-check" && argc == 5)
        return CloudCheck(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "pay-server" && argc == 3) return PayServer(argv[2]);
    if (mode == "pay" && argc == 5) return Pay(argv[2], argv[3], argv[4]);
    if (mode == "pay-check" && argc == 4) return PayCheck(argv[2], argv[3]);
    std::cerr << "usage: qorv-kill-drill [--team] loop DIR | step DIR N STEP HOW | check DIR LOW HIGH"
                 " | cloud-loop DIR | cloud-check DIR LOW HIGH | pay-server FILE | pay DIR URL STEP"
                 " | pay-check DIR URL\n";
    return 2;
}
