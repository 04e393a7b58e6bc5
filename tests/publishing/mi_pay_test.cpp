// The Xiaomi channel payment over the game center's stand-in: the Java calls
// in their order, the pay result handed through on the SDK's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "publishing/core/mi_sdk_android.h"
#include "tests/publishing/channel_env.h"

namespace {

using platform::SdkScript;

// A callback that stores the codes it gets. The list is guarded by a mutex because the codes are
// added on the SDK's thread while the test polls Count from its own.
struct Results : xiaomi::IMiSDKPayCallback {
    std::mutex m;
    std::vector<int32_t> codes;
    std::atomic<bool> onMain{false};
    // Taken when the object is built, so it has to be built on the test's thread. Once a call
    // arrives on that thread, onMain turns true and stays so.
    std::thread::id main = std::this_thread::get_id();
    void FinishPayProcess(int32_t code) override {
        std::lock_guard lock(m);
        codes.push_back(code);
        if (std::this_thread::get_id() == main) onMain = true;
    }
    size_t Count() {
        std::lock_guard lock(m);
        return codes.size();
    }
};

class MiPay : public ::testing::Test {
  protected:
    // Declared before the facade reference because members are initialised in order: the harness
    // has to be running when Instance is first called.
    eng::Harness h_{chantest::Bare()};
    xiaomi::SDKAndroid& mi_ = xiaomi::SDKAndroid::Instance();
    void SetUp() override { mi_.Init(); }
};

TEST_F(MiPay, PaymentsPassTheOrderAndTheResultCodeThrough) {
    struct Case {
        const char* name;
        bool byAmount;
        std::string answer;
        std::string journal;
    };
    const std::vector<Case> cases = {
        {"product, paid", false, "0",
         "mi.pay productCode=gold_60 count=2 cpOrderId=O-1 cpUserInfo=u1 amount="},
        {"product, cancelled", false, "-18004",
         "mi.pay productCode=gold_60 count=2 cpOrderId=O-1 cpUserInfo=u1 amount="},
        {"amount, paid", true, "0", "mi.pay productCode= count= cpOrderId=O-1 cpUserInfo=u1 amount=600"},
        {"amount, in progress", true, "-18006",
         "mi.pay productCode= count= cpOrderId=O-1 cpUserInfo=u1 amount=600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One harness serves all the cases here, so the script and the journal are cleared by
        // hand; otherwise the comparison with a single journal line would fail from the second
        // case on.
        SdkScript::Reset();
        SdkScript::Push("mi.pay", {c.answer});
        auto results = std::make_shared<Results>();
        if (c.byAmount)
            mi_.OnAmountPay(600, "O-1", "u1", results);
        else
            mi_.OnProduceCodePay("gold_60", 2, "O-1", "u1", results);
        EXPECT_EQ(results->Count(), 0u) << "the SDK answers later";
        ASSERT_TRUE(h_.RunUntil([&] { return results->Count() > 0; }, 30));
        // Two more frames after the first result give a second report the chance to arrive, which
        // the comparison with a one-element list would then catch.
        h_.Frames(2);
        // The code is handed on as a number without being translated: the scripted "-18004" has to
        // arrive as -18004.
        EXPECT_EQ(results->codes, std::vector<int32_t>{std::stoi(c.answer)});
        EXPECT_FALSE(results->onMain) << "handed through on the SDK's Java thread";
        EXPECT_EQ(SdkScript::Calls("mi.pay"), std::vector<std::string>{c.journal});
    }
}

// A null callback is allowed: the payment still goes out, and the frames let the answer arrive
// with nobody to take it.
TEST_F(MiPay, WithoutACallbackTheResultIsIgnored) {
    mi_.OnAmountPay(1, "O-2", "", nullptr);
    h_.Frames(3);
    EXPECT_EQ(SdkScript::Count("mi.pay"), 1);
}

TEST_F(MiPay, OrderReportsAndFailuresPassOn) {
    mi_.OnReportOrder("O-3", true, "");
    mi_.OnReportOrder("O-4", false, "库存不足");
    EXPECT_EQ(SdkScript::Calls("mi.report"),
              (std::vector<std::string>{"mi.report cpOrderId=O-3 delivery=true errMsg=",
                                        "mi.report cpOrderId=O-4 delivery=false errMsg=库存不足"}));
    // Builds the report object without sending it, so its Java class and its Delivery field can be
    // read directly.
    auto report = mi_.createMiReportOrder("O-5", true, "x");
    EXPECT_EQ(report.AsObject()->className(), xiaomi::SDKAndroid::kReportOrderClass);
    EXPECT_EQ(report.AsObject()->Get("Delivery"), eng::java::Value(true));

    // The SDK raising, and a facade that was never started: thrown to the caller.
    SdkScript::Push("mi.pay", {"raise"});
    EXPECT_THROW(mi_.OnAmountPay(1, "O-6", "", nullptr), eng::java::JavaException);
    // Emptying the handle puts the facade back to the state before Init. Payment and report both
    // have to throw then, so callers must start it first.
    mi_.sdk = eng::java::Value();
    EXPECT_ANY_THROW(mi_.OnProduceCodePay("p", 1, "O-7", "", nullptr));
    EXPECT_ANY_THROW(mi_.OnReportOrder("O-7", true, ""));
}

}  // namespace
