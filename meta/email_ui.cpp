/*
 * Sends the player's feedback by mail and falls back to a "mailto:" link when that cannot be done.
 * SendEmail checks the two fields, builds the message from the configured account and hands it to
 * the mail sender. If the settings are incomplete or the sender throws, SendEmailUrl opens the
 * link and the form stays open with its text. After a send that does not throw, the form closes
 * and a timer brings up the success message.
 */
#include "meta/email_ui.h"

#include <cstdio>

#include "core/timer_manager.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/ui/controls.h"
#include "platform/mail_sender.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {
// Shown when the game carries no feedback account at all.
const std::string kNotConfigured = "邮件发送失败：未设置反馈邮箱";
}  // namespace

void EmailUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::EmailUI);
}

void EmailUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/closeButton"), UIHostBase::VoidDelegate::Bind(this, &EmailUI::Close));
    h->AddClick(uifind::Child(t, "info/Sprite1/Button"),
                UIHostBase::VoidDelegate::Bind(this, &EmailUI::SendEmail));
}

void EmailUI::Close(eng::GameObject*) {
    CloseUI();
}

// A missing input control reads as empty text, so SendEmail treats it like a field left blank.
std::string EmailUI::InputText(const char* path) const {
    auto* in = uifind::Get<eng::ui::UIInput>(transform.get(), path);
    return in ? in->value() : std::string();
}

// For "  hi \n" the first kept index is 2 and the last is 3, which gives a length of 3 - 2 + 1 =
// 2. Text of blanks alone returns early, because no valid start index exists.
std::string EmailUI::Trim(const std::string& text) {
    const char* ws = " \t\r\n\v\f";
    size_t b = text.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    size_t e = text.find_last_not_of(ws);
    return text.substr(b, e - b + 1);
}

void EmailUI::SendEmail(eng::GameObject*) {
    std::string subject = Trim(InputText("info/zhuti/Input"));
    std::string message = Trim(InputText("info/neirong/Input"));
    if (subject.empty()) {
        PopWordUI::Instance().Pop(Language::GetLanguage(Language::qingtianxiezhuti), 1, 0, 0, 1);
        return;
    }
    if (message.empty()) {
        PopWordUI::Instance().Pop(Language::GetLanguage(Language::qingtianxieneirong), 1, 0, 0, 1);
        return;
    }
    platform::MailSettings settings = platform::MailSettings::FromConfiguration();
    platform::MailMessage mail;
    // Sender and recipient are the same configured account; the player's own address is not part
    // of the mail.
    mail.from = settings.address;
    mail.to = settings.address;
    mail.subject =
        subject + " " + kProjectTag + " 安卓 " + eng::Application::deviceName() + eng::Application::version();
    mail.body = message;
    if (!settings.complete()) {
        // Nothing to send with: say so, and still offer the mail application.
        Client_SendCompleted(kNotConfigured);
        SendEmailUrl();
        return;
    }
    try {
        platform::GetMailSender().Send(settings, mail);
    } catch (const std::exception& e) {
        // The link is built from the input controls, so this path must run while the form is still
        // open. CloseUI is reached after Send has returned normally.
        SendEmailUrl();
        eng::Log::Error(e.what());
        return;
    }
    CloseUI();
    // The timer is bound to the singleton, not to the panel, so the message can still appear after
    // the form has closed.
    TimerManager::Instance().Schedule(1.0f, TimerTickCallback::Bind(this, &EmailUI::OnSentTimer), true);
}

void EmailUI::OnSentTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &EmailUI::OnSentTimer));
    PopWordUI::Instance().Pop(Language::GetLanguage(Language::fasongchenggong), 0, 1, 0, 1);
}

void EmailUI::Client_SendCompleted(const std::string& error) {
    if (error.empty()) return;
    eng::Log::Error(error);
    PopWordUI::Instance().Pop(error, 1, 0, 0, 1);
}

void EmailUI::SendEmailUrl() {
    std::string subject = InputText("info/zhuti/Input");
    std::string message = InputText("info/neirong/Input");
    std::string address = platform::MailSettings::FromConfiguration().address;
    // A plain address goes in as it is; anything else is escaped so that a
    // setting cannot add fields to the link.
    if (address.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@._-+") !=
        std::string::npos)
        address = MyEscapeURL(address);
    // Subject and body are escaped separately, each with its tag or device details already joined
    // on. An "&" or "=" typed by the player therefore stays text and does not start another link
    // field.
    std::string link = "mailto:" + address + "?subject=" + MyEscapeURL(subject + " " + kFallbackTag) +
                       "&body=" +
                       MyEscapeURL(message + " device=" + eng::Application::deviceName() +
                                   " version=" + eng::Application::version());
    eng::Application::OpenURL(link);
    eng::Log::Error("SendEmailUrl");
}

std::string EmailUI::MyEscapeURL(const std::string& text) {
    std::string out;
    // Works on bytes, so a UTF-8 character of two bytes becomes two escapes: "é" gives "%C3%A9".
    // The unsigned type keeps bytes above 127 positive, as a negative value would print as more
    // than two hex digits.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";  // form encoding gives "+", which the link then reads as "%20"
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}
