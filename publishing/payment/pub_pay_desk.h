#pragma once
// The on-screen pay desk, drawn with the engine's own UI (engine/ui/canvas.h):
// one product with its price, Alipay or WeChat Pay, the minors' spending
// check, then the purchase (SDKPayment) behind a loading view, and a success
// or failure dialog. Its objects come from the scene that holds it; the desk
// only shows and hides them and binds the buttons. Opened by CallPayDesk.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui/canvas.h"
#include "publishing/payment/sdk_payment.h"

class PubPayDesk : public eng::Component {
    QORV_COMPONENT(PubPayDesk)
  public:
    PubPayDesk() = default;
    PubPayDesk(const PubPayDesk&) = default;

    // The scene's objects.
    eng::Ref<eng::GameObject> NormalDialog, SuccessDialog, FailedDialog, BasicPanel;
    eng::Ref<eng::ui::CanvasText> ItemPrice, ItemName;
    eng::Ref<eng::GameObject> AliPayClickBg, AliPayClickTag, WechatClickBg, WechatClickTag;
    eng::Ref<eng::GameObject> LoadingDialog, LoadingPanel;
    eng::Ref<eng::ui::CanvasButton> CloseButton, AliPayMethod, WechatMethod, NormalConfirmBtn;
    eng::Ref<eng::ui::CanvasButton> SuccessConfirmBtn, FailedConfirmBtn;
    std::string chooseMethod;  // "alipay" or "wechat"
    bool paying = false;       // an order of the desk is on its way

    void Awake() override;
    void Start() override;

    // Opens the desk for one order (its callback: confirmed; failCallback:
    // failed or refused; keptCallback: the payment app never answered).
    void CallPayDesk(PayOrder order);
    void chooseAliPay();
    void chooseWechat();
    // The confirm button's action; a tap while the desk's order is on its
    // way is ignored.
    eng::Task<void> clickNormalBtn(PayOrder order);
    // Starts the purchase by the chosen method.
    void ChooseMethodPay(PayOrder order);

    // "¥ " and the amount in yuan with two decimals: 600 gives "¥ 6.00".
    static std::string FormatPrice(int32_t totalAmount);
};
