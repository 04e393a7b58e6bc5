// The pay desk on the engine's canvas: a desk scene as a game would lay it
// out, opened, tapped and paid through the order server on 127.0.0.1.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/root.h"
#include "publishing/payment/pub_pay_desk.h"
#include "tests/publishing/pay_env.h"
#include "tests/support/expect_log.h"
#include "tests/support/picture.h"

namespace paytest {
namespace {

using eng::GameObject;
using eng::Vector2;
using namespace eng::ui;

// Pins the rect to one anchor point, by default the parent's centre, so pos is an offset from
// there and size is the part's own size, whatever the parent measures.
GameObject* Part(const char* name, GameObject* parent, Vector2 size, Vector2 pos = {0, 0},
                 Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<CanvasRect>();
    r->SetAnchors(anchor);
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return go;
}
// Anchors at opposite corners with a zero sizeDelta make the rect take its parent's size, so
// backgrounds and full-screen panels need no numbers of their own.
GameObject* Fill(const char* name, GameObject* parent, eng::Color color) {
    GameObject* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<CanvasRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    go->AddComponent<CanvasImage>()->color = color;
    return go;
}
CanvasText* Text(const char* name, GameObject* parent, const std::string& text, Vector2 size, Vector2 pos,
                 int fontSize, eng::Color color, bool centred = true) {
    auto* t = Part(name, parent, size, pos)->AddComponent<CanvasText>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = centred ? CanvasText::Align::MiddleCenter : CanvasText::Align::MiddleLeft;
    return t;
}
// The image sits on the button's own object and the label on a child. An empty label makes no
// child at all, which the method rows use to lay out their own text.
CanvasButton* Button(const char* name, GameObject* parent, const std::string& label, Vector2 size,
                     Vector2 pos, eng::Color bg, eng::Color fg) {
    GameObject* go = Part(name, parent, size, pos);
    go->AddComponent<CanvasImage>()->color = bg;
    if (!label.empty()) Text("Label", go, label, size, {0, 0}, 32, fg);
    return go->AddComponent<CanvasButton>();
}

// kPick backs the chosen method row, so it has to stand apart from the kGrey of the row itself.
const eng::Color kWhite{1, 1, 1, 1}, kInk{0.13f, 0.13f, 0.16f, 1}, kGrey{0.93f, 0.94f, 0.96f, 1},
    kBlue{0.09f, 0.47f, 1, 1}, kGreen{0.03f, 0.73f, 0.38f, 1}, kPick{0.86f, 0.92f, 1, 1};

// A desk scene: dialogs, method rows with highlight and tick, loading view.
PubPayDesk* MakeDesk() {
    // The root spans the canvas and carries the desk component; the panels and dialogs hang below
    // it as siblings, so each can be shown or hidden without touching the others.
    GameObject* root = GameObject::Create("PayDesk");
    auto* rr = root->AddComponent<CanvasRect>();
    rr->anchorMin = {0, 0};
    rr->anchorMax = {1, 1};
    rr->sizeDelta = {0, 0};
    auto* desk = root->AddComponent<PubPayDesk>();
    GameObject* basic = Fill("BasicPanel", root, {0, 0, 0, 0.6f});

    GameObject* normal = Part("NormalDialog", root, {620, 760});
    Fill("Bg", normal, kWhite);
    Text("Title", normal, "收银台", {400, 70}, {0, 320}, 36, kInk);
    desk->CloseButton = Button("CloseButton", normal, "关闭", {110, 64}, {235, 320}, kGrey, kInk);
    desk->ItemName = Text("ItemName", normal, "", {560, 56}, {0, 220}, 30, kInk);
    desk->ItemPrice = Text("ItemPrice", normal, "", {560, 90}, {0, 140}, 56, {0.9f, 0.2f, 0.15f, 1});
    // Builds one payment row and hands its highlight and tick back through bg and tag, which point
    // at the desk's own fields; the desk needs those two to show which row is chosen.
    auto method = [&](const char* name, const char* bgName, const char* tagName, const std::string& label,
                      float y, eng::Color mark, eng::Ref<GameObject>* bg, eng::Ref<GameObject>* tag) {
        CanvasButton* b = Button(name, normal, "", {540, 104}, {0, y}, kGrey, kInk);
        *bg = Fill(bgName, b->gameObject(), kPick);
        // Measured from the row's centre, the icon spans -252 to -188, the label -160 to 140 and
        // the tick 170 to 250, so the three stay apart inside the row's 540 (-270 to 270).
        GameObject* icon = Part("Icon", b->gameObject(), {64, 64}, {-220, 0});
        icon->AddComponent<CanvasImage>()->color = mark;
        Text("Label", b->gameObject(), label, {300, 80}, {-10, 0}, 32, kInk, false);
        GameObject* t = Part(tagName, b->gameObject(), {80, 64}, {210, 0});
        t->AddComponent<CanvasImage>()->color = mark;
        Text("Tick", t, "已选", {80, 64}, {0, 0}, 26, kWhite);
        *tag = t;
        return b;
    };
    // Rows are 104 high: this one spans -42 to 62 and the next, at -110, spans -162 to -58, which
    // leaves a gap of 16 between them.
    desk->AliPayMethod = method("AliPayMethod", "AliPayClickBg", "AliPayClickTag", "支付宝支付", 10, kBlue,
                                &desk->AliPayClickBg, &desk->AliPayClickTag);
    desk->WechatMethod = method("WechatMethod", "WechatClickBg", "WechatClickTag", "微信支付", -110, kGreen,
                                &desk->WechatClickBg, &desk->WechatClickTag);
    desk->NormalConfirmBtn =
        Button("NormalConfirmBtn", normal, "确认支付", {540, 110}, {0, -290}, kBlue, kWhite);

    // Success and failure share this layout and differ in title and button; the button is written
    // straight into the desk's field through btn.
    auto result = [&](const char* name, const char* btnName, const std::string& title,
                      eng::Ref<CanvasButton>* btn) {
        GameObject* d = Part(name, root, {560, 400});
        Fill("Bg", d, kWhite);
        Text("Title", d, title, {480, 90}, {0, 80}, 40, kInk);
        *btn = Button(btnName, d, "确定", {400, 100}, {0, -110}, kBlue, kWhite);
        return d;
    };
    GameObject* success = result("SuccessDialog", "SuccessConfirmBtn", "支付成功", &desk->SuccessConfirmBtn);
    GameObject* failed =
        result("FailedDialog", "FailedConfirmBtn", "支付失败，请稍后重试", &desk->FailedConfirmBtn);

    GameObject* loadingPanel = Fill("LoadingPanel", root, {0, 0, 0, 0.3f});
    GameObject* loading = Part("LoadingDialog", root, {320, 220});
    Fill("Bg", loading, {0.1f, 0.1f, 0.12f, 0.9f});
    Text("Label", loading, "支付中…", {280, 80}, {0, 0}, 32, kWhite);

    desk->BasicPanel = basic;
    desk->NormalDialog = normal;
    desk->SuccessDialog = success;
    desk->FailedDialog = failed;
    desk->LoadingPanel = loadingPanel;
    desk->LoadingDialog = loading;
    // Everything visible starts hidden, so a test that finds a panel shown knows the desk opened
    // it. The root stays active, since the desk component on it still has to start and bind its
    // buttons.
    for (GameObject* go : {basic, normal, success, failed, loadingPanel, loading}) go->SetActive(false);
    return desk;
}

class PayDesk : public PayFixture {
  protected:
    // The desk can be built only after the base SetUp has made the engine harness, and no button
    // may be tapped before the frame below has run.
    void SetUp() override {
        PayFixture::SetUp();
        desk_ = MakeDesk();
        h_->Frames(1);  // started: buttons bound
    }
    // False for an unset reference too. activeInHierarchy also takes the parents into account, so
    // a part inside a hidden dialog counts as hidden.
    bool Shown(const eng::Ref<GameObject>& go) const { return go && go->activeInHierarchy(); }
    // Taps the middle of the button on the screen instead of calling onClick, so the tap takes the
    // same way as a player's. The ASSERT leaves this helper alone, not the calling test, which
    // runs on after a failure.
    void TapButton(const eng::Ref<CanvasButton>& b) {
        ASSERT_TRUE(b && b->gameObject()->activeInHierarchy());
        const eng::Rect r = b->gameObject()->GetComponent<CanvasRect>()->WorldRect();
        h_->TapAt(UIRoot::UiToScreen({r.x + r.width / 2, r.y + r.height / 2}));
    }
    PubPayDesk* desk_ = nullptr;
};

// The awkward cases are the negative ones: -5 / 100 is 0 and loses the sign, yet the text must
// read -0.05, and the lowest int32 has no positive counterpart in 32 bits, so simply negating it
// would overflow.
TEST_F(PayDesk, PricesAreYuanWithTwoDecimals) {
    const std::vector<std::pair<int32_t, std::string>> cases = {{600, "¥ 6.00"},
                                                                {1, "¥ 0.01"},
                                                                {0, "¥ 0.00"},
                                                                {12345, "¥ 123.45"},
                                                                {10, "¥ 0.10"},
                                                                {-5, "¥ -0.05"},
                                                                {2147483647, "¥ 21474836.47"},
                                                                {-2147483647 - 1, "¥ -21474836.48"}};
    for (auto& [fen, text] : cases) EXPECT_EQ(PubPayDesk::FormatPrice(fen), text) << fen;
}

// Choosing WeChat must move both the highlight and the tick away from Alipay. The second opening
// checks that neither that choice nor the old price is carried over.
TEST_F(PayDesk, OpeningShowsTheOrderWithAlipayChosen) {
    desk_->CallPayDesk(Order());
    h_->Frames(1);
    EXPECT_TRUE(Shown(desk_->BasicPanel));
    EXPECT_TRUE(Shown(desk_->NormalDialog));
    EXPECT_EQ(desk_->ItemPrice->text, "¥ 6.00");
    EXPECT_EQ(desk_->ItemName->text, "60金币");
    EXPECT_EQ(desk_->chooseMethod, "alipay");
    TapButton(desk_->WechatMethod);
    EXPECT_EQ(desk_->chooseMethod, "wechat");
    EXPECT_TRUE(Shown(desk_->WechatClickTag));
    EXPECT_FALSE(Shown(desk_->AliPayClickTag));
    EXPECT_FALSE(Shown(desk_->AliPayClickBg));
    TapButton(desk_->CloseButton);
    EXPECT_FALSE(Shown(desk_->NormalDialog));
    EXPECT_FALSE(Shown(desk_->BasicPanel));
    // Reopened: Alipay again.
    desk_->CallPayDesk(Order("T2", 1));
    h_->Frames(1);
    EXPECT_EQ(desk_->chooseMethod, "alipay");
    EXPECT_TRUE(Shown(desk_->AliPayClickTag));
    EXPECT_TRUE(Shown(desk_->AliPayClickBg));
    EXPECT_FALSE(Shown(desk_->WechatClickTag));
    EXPECT_EQ(desk_->ItemPrice->text, "¥ 0.01");
}

// The second call comes before any frame has run, so SECOND must replace FIRST while the desk is
// still opening. Amount 1200 differs from the default order's, which lets the spending check show
// which order went through.
TEST_F(PayDesk, OnlyTheLatestOrderIsBought) {
    desk_->CallPayDesk(Order("FIRST"));
    desk_->CallPayDesk(Order("SECOND", 1200));
    h_->Frames(1);
    TapButton(desk_->NormalConfirmBtn);
    EXPECT_TRUE(Shown(desk_->LoadingDialog));
    ASSERT_TRUE(RunToEnd());
    h_->Frames(2);
    EXPECT_EQ(ok_, 1);
    EXPECT_EQ(failed_, 0);
    auto req = server_->Requests();
    // One request makes the order and one asks for its state; had FIRST been sent as well, there
    // would be more.
    ASSERT_EQ(req.size(), 2u);
    EXPECT_NE(req[0].body.find(R"("outTradeNo":"SECOND")"), std::string::npos) << req[0].body;
    EXPECT_EQ(platform::MinorSpending::Checks(), std::vector<int32_t>{1200});
    EXPECT_TRUE(Shown(desk_->SuccessDialog));
    EXPECT_FALSE(Shown(desk_->NormalDialog));
    EXPECT_FALSE(Shown(desk_->LoadingDialog));
    EXPECT_FALSE(Shown(desk_->LoadingPanel));
    EXPECT_TRUE(h_->LogContains("chose alipay"));
    TapButton(desk_->SuccessConfirmBtn);
    EXPECT_FALSE(Shown(desk_->SuccessDialog));
    EXPECT_FALSE(Shown(desk_->BasicPanel));
}

// A check that says no and a check that throws must end alike for the player: one failure
// callback, the failed dialog and nothing sent to the order server. Only the throwing round logs
// the error expected here.
TEST_F(PayDesk, ARefusedOrFailedSpendingCheckSendsNoOrder) {
    ExpectLog raised("[Pub_Pay] payable check failed: minor protection: service unavailable");
    for (auto mode : {platform::MinorSpending::Mode::Refuse, platform::MinorSpending::Mode::Raise}) {
        SCOPED_TRACE(mode == platform::MinorSpending::Mode::Refuse ? "refused" : "raises");
        // Both rounds share one fixture. Without this reset failed_ would still be 1 in the second
        // round and the wait below would return at once.
        ok_ = failed_ = 0;
        platform::MinorSpending::SetMode(mode);
        desk_->CallPayDesk(Order());
        h_->Frames(1);
        TapButton(desk_->NormalConfirmBtn);
        ASSERT_TRUE(h_->RunUntil([&] { return failed_ > 0; }, 60));
        // Extra frames give a second failure callback or a late order the chance to appear before
        // the counts are read.
        h_->Frames(3);
        EXPECT_EQ(failed_, 1);
        EXPECT_EQ(ok_, 0);
        EXPECT_TRUE(Shown(desk_->FailedDialog));
        EXPECT_FALSE(Shown(desk_->SuccessDialog));
        EXPECT_FALSE(Shown(desk_->LoadingDialog));
        EXPECT_FALSE(Shown(desk_->LoadingPanel));
        // The records are not cleared between rounds, so in the second round this covers both.
        EXPECT_TRUE(server_->Requests().empty());
        TapButton(desk_->FailedConfirmBtn);
        EXPECT_FALSE(Shown(desk_->BasicPanel));
    }
    EXPECT_TRUE(h_->LogContains(
        "User stand-in-user minor is invalid to purchase : MonthlyConsumption 0 monthly limit reached"));
}

TEST_F(PayDesk, WechatFromTheDesk) {
    // The merchant key has to be in the key store and named in the settings before the WeChat
    // order is made; the Alipay tests here do without it.
    SetKey();
    desk_->CallPayDesk(Order("W9"));
    h_->Frames(1);
    TapButton(desk_->WechatMethod);
    TapButton(desk_->NormalConfirmBtn);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(ok_, 1);
    EXPECT_TRUE(h_->LogContains("chose wechat"));
    // Comparing the whole list checks the order of the two calls and also that no Alipay path was
    // asked.
    EXPECT_EQ(server_->Paths(), (std::vector<std::string>{"/wxpayAppPay", "/wxpayTradeQuery"}));
}

TEST_F(PayDesk, TapsWhileTheOrderIsOnItsWayAreIgnoredAndAnUnansweredOneClosesTheDesk) {
    // The unanswered order is asked about before the next one; this desk has no delivery hook.
    ExpectLog kept("W-DESK was confirmed late, but nothing takes deliveries");
    SetKey();
    platform::WechatScript silent;
    // With no replies scripted the bridge stays silent after the payment is handed over, which
    // keeps the order pending until the timeout.
    silent.replies = {};
    platform::WechatBridge::Script(silent);
    desk_->CallPayDesk(Order("W-DESK"));
    h_->Frames(1);
    TapButton(desk_->WechatMethod);
    TapButton(desk_->NormalConfirmBtn);
    h_->Frames(5);
    // Guards the rest of the test: the presses below prove something only while a payment is
    // really under way.
    ASSERT_TRUE(WXPay::Pending());
    // Taps that reach the button again (the loading view may not cover it).
    desk_->NormalConfirmBtn->onClick();
    h_->Frames(3);
    desk_->NormalConfirmBtn->onClick();
    h_->Frames(3);
    // Three presses, one spending check: the two extra ones were dropped before they could start
    // another purchase.
    EXPECT_EQ(platform::MinorSpending::Checks().size(), 1u);
    EXPECT_EQ(failed_, 0);
    EXPECT_FALSE(Shown(desk_->FailedDialog));
    EXPECT_TRUE(Shown(desk_->LoadingDialog));
    // One second past the reply timeout. Silence does not tell whether the player paid, so the
    // order ends as kept and not as failed, and the desk closes without a result dialog.
    h_->Seconds(SDKPayment::kWechatReplyTimeout + 1);
    EXPECT_EQ(kept_, 1);
    EXPECT_EQ(failed_, 0);
    for (const auto* part : {&desk_->LoadingDialog, &desk_->LoadingPanel, &desk_->NormalDialog,
                             &desk_->BasicPanel, &desk_->FailedDialog, &desk_->SuccessDialog})
        EXPECT_FALSE(Shown(*part));
    // The desk takes a new order.
    platform::WechatBridge::Reset();
    // No method is tapped this time: reopening falls back to Alipay, so the silent WeChat payment
    // has no part in this order.
    desk_->CallPayDesk(Order("A-DESK"));
    h_->Frames(1);
    TapButton(desk_->NormalConfirmBtn);
    // Waits for ok_ itself, because kept_ is already 1 from the first order and RunToEnd could
    // return before this one has finished.
    ASSERT_TRUE(h_->RunUntil([&] { return ok_ == 1; }, 300));
}

// The caller's grant throws: the desk is not left paying, closes as for an
// unanswered order (the order stays kept) and takes the next one.
TEST_F(PayDesk, AGrantThatThrowsClosesTheDeskAndItTakesTheNextOrder) {
    // The second line appears when the next order is started: the kept order is asked about again,
    // found paid, and has no delivery hook to go to.
    ExpectLog errors({"[Pub_Pay] the grant of order alipay A-THROWS failed: no gold",
                      "A-THROWS was confirmed late, but nothing takes deliveries"});
    PayOrder order = Order("A-THROWS");
    // Replaces the callback that counts ok_, so for this order the run is ended by keptCallback.
    order.callback = [] { throw std::runtime_error("no gold"); };
    desk_->CallPayDesk(std::move(order));
    h_->Frames(1);
    TapButton(desk_->NormalConfirmBtn);
    ASSERT_TRUE(RunToEnd());
    h_->Frames(2);
    EXPECT_EQ(kept_, 1);
    EXPECT_EQ(failed_, 0);
    EXPECT_FALSE(desk_->paying);
    for (const auto* part : {&desk_->LoadingDialog, &desk_->LoadingPanel, &desk_->NormalDialog,
                             &desk_->BasicPanel, &desk_->FailedDialog, &desk_->SuccessDialog})
        EXPECT_FALSE(Shown(*part));
    // The paid order must survive the failed grant, or the player's purchase would be lost.
    EXPECT_EQ(PendingOrders::Load().size(), 1u);
    desk_->CallPayDesk(Order("A-NEXT"));
    h_->Frames(1);
    TapButton(desk_->NormalConfirmBtn);
    // As kept_ is already 1 here, only ok_ tells that the second order is done.
    ASSERT_TRUE(h_->RunUntil([&] { return ok_ == 1; }, 300));
    h_->Frames(2);
    EXPECT_TRUE(Shown(desk_->SuccessDialog));
}

// The desk as drawn: written for a person to look at (QORV_SCREENSHOT_DIR).
TEST_F(PayDesk, DrawsReadably) {
    desk_->CallPayDesk(Order());
    h_->Frames(2);
    std::string path = WriteScreenshot(*h_, "pay_desk.png");
    Picture p = Picture::Read(path);
    // Stops here if no picture was read, as the brightness comparison would then mean nothing.
    ASSERT_GT(p.width, 0);
    // The dialog is lit against the dimmed backdrop.
    EXPECT_GT(p.Brightness(0.2, 0.35, 0.8, 0.45), p.Brightness(0.0, 0.0, 0.1, 0.1) + 60);
    // Refusing the spending check is the short way to the failed dialog, as it needs no reply from
    // the order server.
    platform::MinorSpending::SetMode(platform::MinorSpending::Mode::Refuse);
    TapButton(desk_->NormalConfirmBtn);
    ASSERT_TRUE(h_->RunUntil([&] { return failed_ > 0; }, 60));
    h_->Frames(2);
    WriteScreenshot(*h_, "pay_desk_failed.png");
}

}  // namespace
}  // namespace paytest
