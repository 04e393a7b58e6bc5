/*
 * Drives the pay desk from opening to the closing dialog. CallPayDesk binds one order to the
 * confirm button; a tap wraps the order's three callbacks with the desk's own endings, runs the
 * spending check and then hands the order to SDKPayment. The wrapped callbacks are what later
 * clears `paying` and takes the loading view down. Code that runs after a wait tests its reference
 * to the desk first, as the desk may be gone by then.
 */
#include "publishing/payment/pub_pay_desk.h"

#include <cstdlib>

#include "engine/log.h"
#include "platform/pay_sdks.h"

namespace {
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

std::string PubPayDesk::FormatPrice(int32_t totalAmount) {
    // Whole fen: no rounding of a binary fraction.
    int64_t fen = totalAmount;
    // Widened to 64 bits first, so the lowest int32_t value can lose its sign without overflow.
    // The sign is then put back from `fen`, since the whole part may be 0: -5 gives cents "05" and
    // the text "¥ -0.05".
    int64_t abs = std::llabs(fen);
    std::string cents = std::to_string(abs % 100);
    if (cents.size() < 2) cents = "0" + cents;
    return std::string("¥ ") + (fen < 0 ? "-" : "") + std::to_string(abs / 100) + "." + cents;
}

void PubPayDesk::Awake() {
    eng::GameObject::DontDestroyOnLoad(gameObject());
}

// Binds the buttons whose action is the same for any order. The confirm button is bound in
// CallPayDesk instead, because its action carries the order.
void PubPayDesk::Start() {
    eng::Ref<PubPayDesk> self(this);
    if (CloseButton)
        CloseButton->onClick = [self] {
            if (!self) return;
            Show(self->NormalDialog, false);
            Show(self->BasicPanel, false);
        };
    if (AliPayMethod)
        AliPayMethod->onClick = [self] {
            if (self) self->chooseAliPay();
        };
    if (WechatMethod)
        WechatMethod->onClick = [self] {
            if (self) self->chooseWechat();
        };
    if (SuccessConfirmBtn)
        SuccessConfirmBtn->onClick = [self] {
            if (!self) return;
            Show(self->SuccessDialog, false);
            Show(self->BasicPanel, false);
        };
    if (FailedConfirmBtn)
        FailedConfirmBtn->onClick = [self] {
            if (!self) return;
            Show(self->FailedDialog, false);
            Show(self->BasicPanel, false);
        };
}

void PubPayDesk::CallPayDesk(PayOrder order) {
    Show(BasicPanel, true);
    Show(NormalDialog, true);
    // Puts the choice back to Alipay at each opening, so a WeChat choice made for an earlier order
    // does not carry over.
    chooseAliPay();
    if (ItemPrice) ItemPrice->text = FormatPrice(order.totalAmount);
    if (ItemName) ItemName->text = order.name;
    if (NormalConfirmBtn) {
        // Only the latest order is confirmed.
        eng::Ref<PubPayDesk> self(this);
        NormalConfirmBtn->onClick = [self, order] {
            if (self) self->clickNormalBtn(order);
        };
    }
}

void PubPayDesk::chooseAliPay() {
    Show(AliPayClickBg, true);
    Show(AliPayClickTag, true);
    Show(WechatClickBg, false);
    Show(WechatClickTag, false);
    chooseMethod = "alipay";
}

void PubPayDesk::chooseWechat() {
    Show(AliPayClickBg, false);
    Show(AliPayClickTag, false);
    Show(WechatClickBg, true);
    Show(WechatClickTag, true);
    chooseMethod = "wechat";
}

namespace {
enum class End { Paid, Failed, Unanswered };

// The desk's own ends of a purchase: the caller's action, then the dialog
// (none when the payment app never answered: a toast says so, and the desk
// closes).
PayOrder WithDeskActions(eng::Ref<PubPayDesk> desk, PayOrder order) {
    // After Paid or Failed the BasicPanel stays up behind the dialog, and that dialog's confirm
    // button hides it. Unanswered has no dialog, so the panel is hidden here.
    auto done = [desk](End end) {
        if (!desk) return;
        desk->paying = false;
        if (end != End::Unanswered) Show(end == End::Paid ? desk->SuccessDialog : desk->FailedDialog, true);
        Show(desk->NormalDialog, false);
        Show(desk->LoadingDialog, false);
        Show(desk->LoadingPanel, false);
        if (end == End::Unanswered) Show(desk->BasicPanel, false);
    };
    // A caller without the third action hears a failure, as SDKPayment's
    // own callers do.
    order.keptCallback = [done, kept = std::move(order.keptCallback), failed = order.failCallback] {
        if (kept)
            kept();
        else if (failed)
            failed();
        done(End::Unanswered);
    };
    // The caller's action runs before the dialog. If it throws, the success dialog is not shown;
    // the exception reaches SDKPayment::Grant, and the purchase then ends through keptCallback.
    order.callback = [done, cb = std::move(order.callback)] {
        if (cb) cb();
        done(End::Paid);
    };
    order.failCallback = [done, cb = std::move(order.failCallback)] {
        if (cb) cb();
        done(End::Failed);
    };
    return order;
}

// A check that throws counts as a refusal: `checked` stays false and the order fails without
// reaching a payment app. An approved order also fails if the desk went away during the wait,
// since the chosen method is stored there.
eng::Task<void> CheckAndPay(eng::Ref<PubPayDesk> desk, PayOrder order) {
    platform::PayableAnswer answer;
    bool checked = false;
    try {
        answer = co_await platform::MinorSpending::CheckPayable(order.totalAmount);
        checked = true;
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("[Pub_Pay] payable check failed: ") + e.what());
    }
    if (checked && answer.approved) {
        if (desk)
            desk->ChooseMethodPay(std::move(order));
        else if (order.failCallback)
            order.failCallback();
        co_return;
    }
    if (checked)
        eng::Log::Info("User " + answer.userId + " " + answer.userType +
                       " is invalid to purchase : MonthlyConsumption " +
                       std::to_string(answer.monthlyConsumption) + " " + answer.reason);
    if (order.failCallback) order.failCallback();
}
}  // namespace

eng::Task<void> PubPayDesk::clickNormalBtn(PayOrder order) {
    // Another tap while this order is on its way: it ends on its own.
    if (paying || SDKPayment::Instance().Busy()) {
        eng::Log::Info("[Pub_Pay] the order is on its way; tap ignored");
        return eng::Task<void>::FromResult();
    }
    paying = true;
    Show(LoadingPanel, true);
    Show(LoadingDialog, true);
    return CheckAndPay(eng::Ref<PubPayDesk>(this),
                       WithDeskActions(eng::Ref<PubPayDesk>(this), std::move(order)));
}

void PubPayDesk::ChooseMethodPay(PayOrder order) {
    // Anything but "wechat", the empty initial value included, goes to Alipay.
    if (chooseMethod == "wechat") {
        eng::Log::Info("chose wechat");
        SDKPayment::Instance().CreateWechatOrder(std::move(order));
    } else {
        eng::Log::Info("chose alipay");
        SDKPayment::Instance().CreateAliPayOrder(std::move(order));
    }
}
