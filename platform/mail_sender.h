#pragma once
// The platform's mail client: sends one plain-text mail through an SMTP
// server over SSL, validating the server's certificate the standard way
// (trusted chain, matching host name). The account is configuration: nothing
// is built in, and the password is only ever read from the environment.
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

struct MailMessage {
    std::string from;
    std::string to;
    std::string subject;
    std::string body;
    friend bool operator==(const MailMessage&, const MailMessage&) = default;
};

// Where and as whom feedback mail is sent. `address` is the sender, the single
// recipient and the SMTP user at once.
struct MailSettings {
    std::string address;
    std::string password;
    std::string host;
    // 0: the client's default port (465, SSL from the first byte); -1: the
    // setting is not a port, and a send fails.
    int port = 0;
    // Preference keys (address, host, port) and environment variables (all
    // four; they win over the preferences). The password has no preference
    // key, so it is never written to the preferences file.
    static inline const std::string kAddressKey = "FeedbackMailAddress";
    static inline const std::string kHostKey = "FeedbackMailHost";
    static inline const std::string kPortKey = "FeedbackMailPort";
    static inline const char* kAddressEnv = "QORV_FEEDBACK_MAIL_ADDRESS";
    static inline const char* kPasswordEnv = "QORV_FEEDBACK_MAIL_PASSWORD";
    static inline const char* kHostEnv = "QORV_FEEDBACK_MAIL_HOST";
    static inline const char* kPortEnv = "QORV_FEEDBACK_MAIL_PORT";

    static MailSettings FromConfiguration();
    bool complete() const { return !address.empty() && !password.empty() && !host.empty(); }
};

// A failed send: connecting, authenticating, validating the certificate or
// the transfer itself. The text never contains the password.
class MailError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class MailSender {
  public:
    virtual ~MailSender() = default;
    // Sends synchronously; throws MailError when the mail was not accepted.
    virtual void Send(const MailSettings& settings, const MailMessage& mail) = 0;
};

// libcurl over "smtps://" (SSL from the start).
class CurlMailSender final : public MailSender {
  public:
    // `caFile`: certificate authorities (PEM) to trust instead of the
    // system's; empty for the system's.
    explicit CurlMailSender(std::string caFile = {}) : caFile_(std::move(caFile)) {}
    void Send(const MailSettings& settings, const MailMessage& mail) override;
    // The message as it goes on the wire (headers and body), dated `when`.
    static std::string Compose(const MailMessage& mail, std::time_t when, const std::string& messageId);

  private:
    std::string caFile_;
};

// For tests: keeps every mail it is given; can be told to fail.
class RecordingMailSender final : public MailSender {
  public:
    void Send(const MailSettings& settings, const MailMessage& mail) override;
    std::vector<MailMessage> sent;
    std::vector<MailSettings> settingsUsed;
    // Non-empty: the next sends fail with this text.
    std::string failWith;
};

// The installed client (the libcurl one unless a test installs another).
MailSender& GetMailSender();
void SetMailSender(std::shared_ptr<MailSender> sender);

}  // namespace platform
