// Paid orders the order server had not confirmed: kept in the save folder,
// asked about again, delivered late.
#include <gtest/gtest.h>

#include "app/game_boot.h"
#include "save/game_data.h"
#include "tests/publishing/pay_env.h"
#include "tests/support/expect_log.h"

namespace paytest {
namespace {

using Reply = OrderServer::Reply;

// The fixture drives two ends of the same data: PendingOrders, which reads and writes the kept
// orders in their file, and SDKPayment, whose recheck asks the server about them and hands
// confirmed ones to the delivery hook. delivered_ collects a copy of each order the hook receives,
// so a test can compare what was delivered with what is still on file.
class PendingOrdersTest : public PayFixture {
  protected:
    // The values are positional and must follow the field order of PendingOrder. tries is how
    // often the order counts as already asked about, so a test can start close to the limit.
    static PendingOrder Kept(const std::string& no, int32_t tries = 0,
                             const std::string& channel = "alipay") {
        return {channel, no, "gold_60", 600, 1798761600, "60金币", "gold", 60, tries, ""};
    }
    std::vector<PendingOrder> delivered_;
    // Not part of the set-up, because one test needs a confirmation to arrive while no hook is
    // installed.
    void HookDeliveries() {
        SDKPayment::SetDeliveryHook([this](const PendingOrder& o) { delivered_.push_back(o); });
    }
    // The recheck is asynchronous, so the game is run until its task completes. A failed ASSERT
    // here leaves only this helper, and the calling test goes on.
    void Recheck() {
        auto t = SDKPayment::Instance().RecheckPendingOrders();
        ASSERT_TRUE(h_->RunUntil([&] { return t.IsCompleted(); }, 300));
    }
};

TEST_F(PendingOrdersTest, AnUnconfirmedPaymentIsKeptAndDeliveredWhenConfirmedLater) {
    ExpectLog errors({"[Pub_Pay] alipayTradeQuery return error", "[Pub_Pay] fail callback invoke"});
    // This answer does not confirm the payment, so the purchase ends in its fail callback while
    // the order stays on file.
    server_->Script("/alipayTradeQuery", {201, "WAIT"});
    SDKPayment::Instance().CreateAliPayOrder(Order("T7", 990));
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(failed_, 1);
    auto kept = PendingOrders::Load();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].channel, "alipay");
    EXPECT_EQ(kept[0].orderNo, "T7");
    EXPECT_EQ(kept[0].productId, "gold_60");
    EXPECT_EQ(kept[0].price, 990);
    // The purchase's own query does not count as a try; the count belongs to the later rechecks.
    EXPECT_EQ(kept[0].tries, 0);
    nlohmann::json file =
        nlohmann::json::parse(h_->ReadFile("android/" + std::string(PendingOrders::kFileName)));
    // The file is read as raw JSON and not through Load, because a key renamed in both the writer
    // and the reader would still round-trip but would no longer match files already on a player's
    // device.
    ASSERT_TRUE(file.is_array());
    for (const char* key : {"channel", "orderNo", "productId", "price", "time"})
        EXPECT_TRUE(file[0].contains(key)) << key;
    EXPECT_FALSE(h_->FileExists("android/" + std::string(PendingOrders::kFileName) + ".tmp"));

    // Confirmed at the next ask: the tracking held back goes out, the hook delivers.
    server_->ResetScripts();
    // Requests and tracker lines of the failed purchase are cleared here, so what follows sees the
    // recheck alone.
    server_->ClearRequests();
    platform::TrackerJournal::Reset();
    HookDeliveries();
    Recheck();
    // The recheck sends a single query and creates no new trade.
    EXPECT_EQ(server_->Paths(), std::vector<std::string>{"/alipayTradeQuery"});
    ASSERT_EQ(delivered_.size(), 1u);
    EXPECT_EQ(delivered_[0].orderNo, "T7");
    EXPECT_TRUE(PendingOrders::Load().empty());
    EXPECT_TRUE(h_->LogContains("[Pub_Pay] late confirmation of order alipay T7"));
    std::vector<std::string> gravity;
    // rfind with position 0 matches at the start of the string only, so this keeps the lines that
    // begin with the tracker's name.
    for (auto& t : Tracked())
        if (t.rfind("GravitySDK ", 0) == 0) gravity.push_back(t);
    EXPECT_EQ(gravity,
              (std::vector<std::string>{"GravitySDK pay T7", "GravitySDK dryRun trace-T7",
                                        "GravitySDK userAdd ", "GravitySDK event recharge_success"}));
    EXPECT_EQ(platform::MinorSpending::Reports(), std::vector<int32_t>{990}) << "reported once, when paid";
}

TEST_F(PendingOrdersTest, KeptOrdersAreAskedAboutBeforeANewPurchase) {
    // The kept order is on the other channel than the new purchase, so the path of the first
    // request tells which order was asked about.
    PendingOrders::Save({Kept("OLD1", 0, "wechat")});
    HookDeliveries();
    SDKPayment::Instance().CreateAliPayOrder(Order("NEW1"));
    ASSERT_TRUE(RunToEnd());
    h_->Frames(3);
    EXPECT_EQ(ok_, 1);
    // Asked first; the two requests then run side by side.
    auto asked = client_->Asked();
    // One query for OLD1 and two requests for the new purchase.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].first, "/wxpayTradeQuery");
    int old = 0;
    // Requests may reach the server in another order than they were asked, so the old order is
    // found by its body and not by its place. Each match adds 1.
    for (auto& r : server_->Requests()) old += r.body == R"({"outTradeNo":"OLD1"})";
    EXPECT_EQ(old, 1);
    // The hook gets the old order alone; the new purchase reports through its own success
    // callback, counted in ok_.
    ASSERT_EQ(delivered_.size(), 1u);
    EXPECT_EQ(delivered_[0].channel, "wechat");
}

TEST_F(PendingOrdersTest, EachOrderIsAskedAboutAtMostTenTimes) {
    ExpectLog errors({"[Pub_Pay] CheckAliPayTradeStatus Error:"});
    // A failed query counts as a try as well, which is what lets the count reach the limit here.
    server_->Script("/alipayTradeQuery", {500, "later"});
    // A starts at 8, so the first two passes ask about it (8 to 9, 9 to 10) and the third does
    // not. B starts at the limit of 10 and is not asked about at all.
    PendingOrders::Save({Kept("A", 8), Kept("B", 10)});
    for (int pass = 0; pass < 3; ++pass) Recheck();
    std::vector<std::string> asked;
    for (auto& r : server_->Requests()) asked.push_back(r.body);
    EXPECT_EQ(asked, (std::vector<std::string>{R"({"outTradeNo":"A"})", R"({"outTradeNo":"A"})"}));
    auto kept = PendingOrders::Load();
    ASSERT_EQ(kept.size(), 2u) << "kept for support, not dropped";
    EXPECT_EQ(kept[0].tries, 10);
    EXPECT_EQ(kept[1].tries, 10);
    EXPECT_TRUE(h_->LogContains("[Pub_Pay] pending order alipay B was asked about 10 times"));
}

TEST_F(PendingOrdersTest, WithoutADeliveryHookAConfirmedOrderStaysKept) {
    ExpectLog error("nothing takes deliveries");
    PendingOrders::Save({Kept("A")});
    Recheck();
    EXPECT_TRUE(error.Seen());
    ASSERT_EQ(PendingOrders::Load().size(), 1u);
    // Tracking is held back together with the delivery. If it went out now, a later pass that
    // delivers the order would track it a second time.
    EXPECT_TRUE(Tracked().empty());
}

// An order with a grant mark is settled without the server. The mark records the state of the
// player's save when the grant began: if the save has changed since, the grant is taken as landed
// and the order is dropped; if it is the same, the order is delivered. Either way it leaves the
// file.
TEST_F(PendingOrdersTest, AnOrderWhoseGrantHadBegunIsGrantedOnlyIfThePlayersSaveNeverTookIt) {
    struct Case {
        const char* name;
        bool saveChangedSince;  // the player's save is not what it was when the grant began
        bool delivered;
    };
    const std::vector<Case> cases = {
        {"killed after the grant was saved", true, false},
        {"killed before the grant was saved", false, true},
    };
    HookDeliveries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delivered_.clear();
        server_->ClearRequests();
        // Each case first writes a new save, so that the mark below is taken from a state on disk
        // that belongs to this case.
        GameData::Instance().AddGold(1);
        ASSERT_TRUE(GameData::Instance().Save());
        PendingOrder kept = Kept("G1");
        // The mark has to be taken after the save above and before the one below, since the
        // difference between those two saves is what the recheck looks for.
        kept.grant = SDKPayment::GrantMark();
        if (c.saveChangedSince) {
            GameData::Instance().AddGold(60);
            ASSERT_TRUE(GameData::Instance().Save());
        }
        PendingOrders::Save({kept});
        Recheck();
        EXPECT_EQ(delivered_.size(), c.delivered ? 1u : 0u);
        EXPECT_TRUE(PendingOrders::Load().empty());
        EXPECT_TRUE(server_->Requests().empty()) << "it was confirmed before";
        // And never again.
        Recheck();
        EXPECT_EQ(delivered_.size(), c.delivered ? 1u : 0u);
    }
}

TEST_F(PendingOrdersTest, APassOverTheKeptOrdersLeavesTheOneUnderWayToItsPurchase) {
    ExpectLog errors({"[Pub_Pay] CheckAliPayTradeStatus Error:", "[Pub_Pay] fail callback invoke"});
    HookDeliveries();
    // With this reply the query stays open long enough for a recheck to run in the middle of the
    // purchase.
    server_->Script("/alipayTradeQuery", {200, "", true});
    SDKPayment::Instance().CreateAliPayOrder(Order("U1"));
    // Waits until the query has reached the server. The emptiness check comes first because back()
    // on an empty list is undefined.
    ASSERT_TRUE(h_->RunUntil(
        [&] { return !server_->Requests().empty() && server_->Paths().back() == "/alipayTradeQuery"; }, 120));
    ASSERT_EQ(PendingOrders::Load().size(), 1u) << "kept before its query";
    Recheck();
    const auto queries = [&] {
        int n = 0;
        for (auto& r : server_->Requests()) n += r.path == "/alipayTradeQuery";
        return n;
    };
    // Still the purchase's own query: the pass skipped the order although it was on file.
    EXPECT_EQ(queries(), 1) << "asked about by the pass too";
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(failed_, 1);
    // Confirmed at the next pass: delivered once, by the hook.
    server_->ResetScripts();
    // The purchase has ended, so the order is now free for a pass to take. It reaches the hook,
    // and ok_ stays 0 because the success callback of the failed purchase is not called
    // afterwards.
    Recheck();
    EXPECT_EQ(delivered_.size(), 1u);
    EXPECT_EQ(ok_, 0);
    EXPECT_TRUE(PendingOrders::Load().empty());
}

TEST_F(PendingOrdersTest, TheFileHoldsThe32NewestAndSetsABadFileAside) {
    ExpectLog dropped({"[Pub_Pay] pending orders full; dropped the oldest: alipay N0",
                       "[Pub_Pay] pending orders file does not read", "skipped 2 bad entries"});
    // 33 orders, N0 to N32, against room for 32: the last Add pushes out N0 and leaves N1 to N32
    // in the order they were added.
    for (int i = 0; i < 33; ++i) PendingOrders::Add(Kept("N" + std::to_string(i)));
    auto kept = PendingOrders::Load();
    ASSERT_EQ(kept.size(), 32u);
    EXPECT_EQ(kept.front().orderNo, "N1");
    EXPECT_EQ(kept.back().orderNo, "N32");
    PendingOrders::Add(Kept("N32"));  // the same order again replaces it
    EXPECT_EQ(PendingOrders::Load().size(), 32u);

    const std::string file = "android/" + std::string(PendingOrders::kFileName);
    // JSON cut off in the middle. The whole file is moved to the .bad name, and Load returns an
    // empty list.
    h_->WriteFile(file, "{\"channel\":");
    EXPECT_TRUE(PendingOrders::Load().empty());
    EXPECT_TRUE(h_->FileExists(file + ".bad"));
    // Bad entries are skipped one by one without giving up the file. The first entry loads
    // although it has just a channel and an order number; the second has a channel that is not
    // accepted, and the third has its price as a string.
    h_->WriteFile(file, R"([{"channel":"alipay","orderNo":"ok"},{"channel":"bank","orderNo":"x"},)"
                        R"({"channel":"wechat","orderNo":"y","price":"6"}])");
    auto some = PendingOrders::Load();
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].orderNo, "ok");
}

// Runs the real start and not the fixture. The server and the list are declared before the
// harness, so they outlive it and the hook's reference stays valid.
TEST(PendingOrdersAtStart, TheGamesStartAsksAboutKeptOrders) {
    ExpectLog traces = ExpectLog::GameTraces();
    OrderServer server;
    std::vector<PendingOrder> delivered;
    eng::HarnessOptions o;
    o.screenWidth = 750;
    o.screenHeight = 1334;
    o.start = [&] {
        PendingOrder kept{"wechat", "W-LAST-RUN", "gold_60", 600, 1798761600, "60金币", "gold", 60, 1, ""};
        // The file is written before the game has run, so its folder may not exist yet.
        std::filesystem::create_directories(std::filesystem::path(PendingOrders::Path()).parent_path());
        PendingOrders::Save({kept});
        // The file, the server address and the hook all have to be in place before GameBoot,
        // because the check runs as part of the start.
        PublishSettings::Instance().iapStatelessUrl = server.Url();
        SDKPayment::SetDeliveryHook([&](const PendingOrder& p) { delivered.push_back(p); });
        GameBoot();
    };
    eng::Harness h(o);
    ASSERT_TRUE(h.RunUntil([&] { return !delivered.empty(); }, 300));
    EXPECT_EQ(delivered[0].orderNo, "W-LAST-RUN");
    EXPECT_EQ(server.Paths(), std::vector<std::string>{"/wxpayTradeQuery"});
    EXPECT_TRUE(PendingOrders::Load().empty());
}

TEST_F(PendingOrdersTest, TextRoundTrips) {
    std::vector<PendingOrder> all = {Kept("A"), Kept("中文", 3, "wechat")};
    all[1].grant = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(PendingOrders::Parse(PendingOrders::Dump(all)), all);
    // The top level must be an array. Anything else gives nullopt, which a caller can tell from a
    // valid empty list.
    EXPECT_EQ(PendingOrders::Parse("{}"), std::nullopt);
}

}  // namespace
}  // namespace paytest
