/*
 * Builds a MIME mail and sends it with libcurl, blocking until the server has answered or a
 * timeout ends the attempt. Settings come from the environment first and the preferences second;
 * Send checks them, composes the whole message in memory and lets libcurl pull it through
 * ReadPayload. Problems with settings or transfer surface as MailError. The sender in use sits in
 * a seam, so the recording one can take its place.
 */
#include "platform/mail_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "engine/prefs.h"
#include "engine/seam.h"

namespace platform {

namespace {

// An unset variable and an empty one both give an empty string, so either lets FromConfiguration
// fall back to the preferences.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Turns three bytes into four characters and pads the rest: "Man" gives "TWFu", "Ma" gives "TWE="
// and "M" gives "TQ==". The casts to unsigned char matter, since a negative char would spread its
// sign bits over the other bytes of v.
std::string Base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += k[v >> 18 & 63];
        out += k[v >> 12 & 63];
        out += k[v >> 6 & 63];
        out += k[v & 63];
    }
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += k[v >> 18 & 63];
        out += k[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += k[v >> 18 & 63];
        out += k[v >> 12 & 63];
        out += k[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Addresses go into headers and the SMTP envelope as they are: refuse line
// breaks and angle brackets so a setting cannot add headers or recipients.
void CheckAddress(const std::string& a) {
    if (a.empty() || a.find_first_of("\r\n<>, ") != std::string::npos || a.find('@') == std::string::npos)
        throw MailError("mail: the feedback address is not a plain address");
}

// RFC 2047 allows 75 characters an encoded word. 42 bytes make 56 base64
// characters, so "Subject: " and the first word stay within a 78-character
// line; a word never ends inside a UTF-8 character.
constexpr size_t kWordBytes = 42;

std::string EncodedWords(const std::string& text) {
    if (text.empty())
        return "=?UTF-8?B?"
               "?=";
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = std::min(text.size(), i + kWordBytes);
        // Steps back while the next word would start with a UTF-8 continuation byte. With one
        // ASCII letter and fourteen 3-byte characters (43 bytes), end goes from 42 to 40, giving
        // words of 40 and 3 bytes. The end > i + 1 test keeps at least one byte per word, so
        // malformed text cannot stall the loop.
        while (end < text.size() && end > i + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // A line break and a space fold the header; mail readers drop that gap between
        // neighbouring encoded words, so the text joins up again.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(text.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

// RFC 5322 date in UTC, in English whatever the locale.
std::string MailDate(std::time_t when) {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    gmtime_r(&when, &tm);
    char buf[64];
    // tm_mon counts from 0 and tm_year from 1900. A time of 0 gives "Thu, 01 Jan 1970 00:00:00
    // +0000".
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Joins 32 random hex digits to everything from the "@" of the sender on. The address must contain
// one, or substr throws; Send has CheckAddress run first.
std::string NewMessageId(const std::string& from) {
    std::random_device rd;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", rd(), rd(), rd(), rd());
    return "<" + std::string(buf) + from.substr(from.find('@')) + ">";
}

// Read position in the payload. The string is borrowed, so it must stay alive and unchanged until
// the transfer ends.
struct Reader {
    const std::string* data;
    size_t pos = 0;
};

// libcurl's read callback: copies at most size * n bytes and moves the position on. Once all is
// sent it returns 0, which tells libcurl that the upload is complete.
size_t ReadPayload(char* buf, size_t size, size_t n, void* user) {
    auto* r = static_cast<Reader*>(user);
    size_t room = size * n;
    size_t left = r->data->size() - r->pos;
    size_t take = left < room ? left : room;
    std::memcpy(buf, r->data->data() + r->pos, take);
    r->pos += take;
    return take;
}

using MailSenderSeam = eng::Seam<MailSender, CurlMailSender>;

}  // namespace

MailSettings MailSettings::FromConfiguration() {
    MailSettings s;
    s.address = Env(kAddressEnv);
    if (s.address.empty()) s.address = eng::PlayerPrefs::GetString(kAddressKey, "");
    s.host = Env(kHostEnv);
    if (s.host.empty()) s.host = eng::PlayerPrefs::GetString(kHostKey, "");
    s.password = Env(kPasswordEnv);
    std::string port = Env(kPortEnv);
    if (port.empty()) port = eng::PlayerPrefs::GetString(kPortKey, "");
    if (!port.empty()) {
        // Five digits at most keep atoi within range. "465" gives 465, while "70000", "0" and
        // "46x" give -1; an empty setting leaves the port at 0.
        const bool digits = port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
        const int n = digits ? std::atoi(port.c_str()) : -1;
        s.port = n >= 1 && n <= 65535 ? n : -1;
    }
    return s;
}

// Puts the addresses and the message id in as they are, so the caller has to check them first, as
// Send does.
std::string CurlMailSender::Compose(const MailMessage& mail, std::time_t when, const std::string& messageId) {
    // Base64 for subject and body, so a typed text can never break a header.
    std::string m;
    m += "Date: " + MailDate(when) + "\r\n";
    m += "Message-ID: " + messageId + "\r\n";
    m += "To: <" + mail.to + ">\r\n";
    m += "From: <" + mail.from + ">\r\n";
    m += "Subject: " + EncodedWords(mail.subject) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    // The empty line ends the headers; anything added after it would become part of the body.
    m += "\r\n";
    std::string body = Base64(mail.body);
    // MIME limits base64 lines to 76 characters: 80 characters become lines of 76 and 4. An empty
    // body adds no line.
    for (size_t i = 0; i < body.size(); i += 76) m += body.substr(i, 76) + "\r\n";
    return m;
}

void CurlMailSender::Send(const MailSettings& settings, const MailMessage& mail) {
    if (!settings.complete()) throw MailError("mail: the feedback account is not configured");
    CheckAddress(mail.from);
    CheckAddress(mail.to);
    // These characters would change the meaning of the URL built below, for example by adding a
    // user, a port or a path to the host.
    if (settings.host.find_first_of("/@:?# \r\n[]") != std::string::npos)
        throw MailError("mail: the SMTP host setting is not a host name");
    // A setting that FromConfiguration marked with -1 is turned down here, before any connection
    // is made.
    if (settings.port < 0 || settings.port > 65535)
        throw MailError("mail: the SMTP port setting is not a port");

    static std::once_flag init;
    // libcurl's global setup has to come before its other calls and is done once per process, even
    // when several threads send at the same time.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) throw MailError("mail: no SMTP client");

    std::string payload = Compose(mail, std::time(nullptr), NewMessageId(mail.from));
    Reader reader{&payload};
    std::string url = "smtps://" + settings.host;
    if (settings.port > 0) url += ":" + std::to_string(settings.port);
    std::string from = "<" + mail.from + ">";
    std::string to = "<" + mail.to + ">";
    // libcurl does not copy the recipient list, the reader or the error buffer, so all three must
    // last until curl_easy_perform returns.
    curl_slist* rcpt = curl_slist_append(nullptr, to.c_str());
    char errbuf[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings.address.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, (long)CURLUSESSL_ALL);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
        // Clears the default certificate directory, so that the given file replaces the system's
        // authorities instead of adding to them.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &reader);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // Keeps libcurl from using signals for its timeouts, which matters in a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        // The buffer stays empty for some errors, and then libcurl's general text for the code is
        // used. It is a local array, so it can still be read after the handle is cleaned up.
        std::string why = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        throw MailError("mail: " + why);
    }
}

void RecordingMailSender::Send(const MailSettings& settings, const MailMessage& mail) {
    // Tested first, so a forced failure wins even over incomplete settings, and a failed send
    // records nothing.
    if (!failWith.empty()) throw MailError(failWith);
    if (!settings.complete()) throw MailError("mail: the feedback account is not configured");
    // Both lists grow together, so the settings at an index belong to the mail at the same index.
    sent.push_back(mail);
    settingsUsed.push_back(settings);
}

MailSender& GetMailSender() {
    // The slot keeps the sender alive until the next Set or reset.
    return *MailSenderSeam::Get();
}

void SetMailSender(std::shared_ptr<MailSender> sender) {
    MailSenderSeam::Set(std::move(sender));
}

}  // namespace platform
