/*
 * Sends HTTP requests with libcurl on the I/O pool's workers and hands the answer back as a task.
 * Send submits a job that runs Perform, which sets up one transfer, drives it in short waits and
 * fills an Exchange through curl's callbacks. The pool's completion then turns the outcome into an
 * HttpResponse, so failures arrive as an error value in the reply and not as an exception. Size
 * limits are enforced while data arrives, and the cancel request is looked at both in the progress
 * callback and between waits.
 */
#include "engine/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/io_pool.h"
#include "engine/seam.h"

namespace eng {
namespace {

// How long one wait on the sockets lasts before the stop request is looked
// at again: the bound on how late a cancel or a shutdown is noticed.
constexpr int kPollMillis = 20;

// Header names compare without regard to case. The size check must come first, because std::equal
// reads as many characters of b as a has. The casts keep bytes above 127 from reaching tolower as
// negative values, which is undefined.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Sorts curl's codes into the few kinds callers tell apart. A transfer stopped by OnBody or
// OnHeader falls to the default here, and Perform then replaces it with TooLarge.
HttpError ErrorOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpError::None;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::Timeout;
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpError::Cancelled;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpError::BadUrl;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return HttpError::Connect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return HttpError::Tls;
        default:
            return HttpError::Transfer;
    }
}

// What curl's callbacks share during one transfer. It lives on Perform's stack, so the curl handle
// must be gone before Perform returns, and cancel must be set before the transfer starts because
// OnProgress follows it unchecked.
struct Exchange {
    HttpResponse response;
    const IoCancel* cancel = nullptr;
    CURL* handle = nullptr;
    size_t maxBody = kDefaultMaxReplyBytes;
    size_t headerBytes = 0;
    bool tooLarge = false;
    bool headersTooLarge = false;
};

// Returning less than given makes curl end the transfer (CURLE_WRITE_ERROR).
size_t OnBody(char* data, size_t size, size_t n, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    auto& body = ex->response.body;
    // Compares with the room left instead of adding up, which could overflow. The body never grows
    // past maxBody, so the subtraction cannot wrap: with a limit of 100 and 90 bytes held, a chunk
    // of 10 fits and one of 11 stops the transfer.
    if (size * n > ex->maxBody - body.size()) {
        ex->tooLarge = true;
        return 0;
    }
    body.append(data, size * n);
    return size * n;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    auto& headers = ex->response.headers;
    // Not reset at a new status line, so the bound covers the headers of all replies in the
    // transfer, interim ones included.
    ex->headerBytes += size * n;
    if (ex->headerBytes > kMaxReplyHeaderBytes) {
        ex->headersTooLarge = true;
        return 0;
    }
    std::string line(data, size * n);
    if (line == "\r\n" || line == "\n") {
        // The end of a reply's headers: a declared length past the bound
        // stops the transfer before any of the body is taken.
        curl_off_t declared = -1;
        // Stays negative when the server declares no length; OnBody's check then does the limiting
        // alone. Codes below 200 are interim replies, with the real one still to come.
        curl_easy_getinfo(ex->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        long code = 0;
        curl_easy_getinfo(ex->handle, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 200 && declared > 0 && static_cast<uint64_t>(declared) > ex->maxBody) {
            ex->tooLarge = true;
            return 0;
        }
        return size * n;
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        headers.clear();  // a new reply (after 100 Continue): keep only the last one's
        return size * n;
    }
    // A line without a colon is skipped, not treated as an error.
    auto colon = line.find(':');
    if (colon == std::string::npos) return size * n;
    std::string value = line.substr(colon + 1);
    auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? "" : value.substr(first);
    // Repeated names are kept as separate pairs in the order of arrival.
    headers.emplace_back(line.substr(0, colon), std::move(value));
    return size * n;
}

// A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which ErrorOf
// reports as Cancelled.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Exchange*>(user)->cancel->requested() ? 1 : 0;
}

// Several workers may get here at once, and curl's global set-up has to be finished before any of
// them makes a handle.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The whole exchange, on a worker thread.
HttpResponse Perform(const HttpRequest& r, const HttpClientOptions& options, const IoCancel& cancel) {
    GlobalInit();
    Exchange ex;
    ex.cancel = &cancel;
    ex.maxBody = r.maxBodyBytes;
    CURL* h = curl_easy_init();
    ex.handle = h;
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    // Either one may have failed alone, so only the handle that exists is released.
    if (!h || !multi) {
        if (h) curl_easy_cleanup(h);
        if (multi) curl_multi_cleanup(multi);
        ex.response.error = HttpError::Transfer;
        ex.response.errorText = "out of transfer handles";
        return ex.response;
    }
    // Zeroed so that an empty first byte later means curl left no message. It must outlive the
    // handle's use.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
    // An address from outside must not reach local files or other schemes.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: the 3xx reply goes back to the caller with its headers.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Both checks are needed: a valid chain alone would also accept a certificate issued for
    // another host.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no alarm signals
    // Covers the whole transfer, in milliseconds: 2.5 becomes 2500. Zero or less sets no limit.
    if (r.timeoutSeconds > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000.0));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
    // Despite the name, 0 switches progress on; otherwise curl would not call OnProgress.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &ex);

    // Upper case lets the comparisons below treat "post" and "POST" alike.
    const std::string method = Upper(r.method.empty() ? std::string("GET") : r.method);
    // Form parts win over a raw body: when there are any, r.body is not sent.
    if (!r.form.empty()) {
        mime = curl_mime_init(h);
        for (const auto& p : r.form) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, p.name.c_str());
            // The length is passed explicitly, so a value containing zero bytes goes out whole.
            // curl takes its own copy.
            curl_mime_data(part, p.value.data(), p.value.size());
            // Only parts with a file name get a content type here; the others go as ordinary form
            // fields.
            if (!p.fileName.empty()) {
                curl_mime_filename(part, p.fileName.c_str());
                curl_mime_type(part,
                               p.contentType.empty() ? "application/octet-stream" : p.contentType.c_str());
            }
        }
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime);
        // The mime option implies POST; this changes just the verb and leaves the form in place.
        if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET" && r.body.empty()) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        // Any other method, or a GET with a body: the body goes as it is.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        // curl keeps this pointer without copying, so the request must live until the transfer
        // ends. The size set above stops curl from measuring the body with strlen, which would cut
        // it at a zero byte.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.body.data());
        if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    bool expectGiven = false;
    for (const auto& [name, value] : r.headers) {
        if (SameName(name, "Expect")) expectGiven = true;
        // A header with an empty value needs curl's "Name;" form, since "Name:" would tell curl to
        // drop the header. So X-Tag with no value becomes "X-Tag;", and with value 5 "X-Tag: 5".
        headers =
            curl_slist_append(headers, value.empty() ? (name + ";").c_str() : (name + ": " + value).c_str());
    }
    // Without this curl waits for a "100 Continue" before sending a large body,
    // which many servers never send.
    if (!expectGiven) headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    CURLcode result = CURLE_OK;
    curl_multi_add_handle(multi, h);
    // Driven step by step instead of with one blocking call, so that a cancel is noticed even
    // while the server is silent.
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            // The multi interface has its own error codes; this stands in for them and ends up as
            // Transfer.
            result = CURLE_SEND_ERROR;
            break;
        }
        if (!running) {
            int left = 0;
            // There is a single transfer in the multi handle, so its done message carries the
            // result of the whole exchange.
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE) result = m->data.result;
            break;
        }
        if (cancel.requested()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns early when a socket becomes ready, so the limit does not slow down an active
        // transfer.
        curl_multi_poll(multi, nullptr, 0, kPollMillis, nullptr);
    }
    long status = 0;
    // Read after failures too: a timeout in the middle of the body still reports the status
    // received. It stays 0 if no reply came.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    ex.response.status = static_cast<int>(status);
    ex.response.error = ErrorOf(result);
    if (result != CURLE_OK) ex.response.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    // The callbacks can only say "stop", which curl reports as a write error. The flags tell why,
    // so they override the error and text set just above.
    if (result != CURLE_OK && (ex.tooLarge || ex.headersTooLarge)) {
        ex.response.error = HttpError::TooLarge;
        ex.response.errorText =
            ex.tooLarge
                ? "reply too large: more than " + std::to_string(r.maxBodyBytes) + " bytes"
                : "reply too large: headers of more than " + std::to_string(kMaxReplyHeaderBytes) + " bytes";
    }
    // The easy handle is detached before either handle is destroyed. The header list and form are
    // freed last, because the easy handle points to them until its clean-up.
    curl_multi_remove_handle(multi, h);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(h);
    curl_slist_free_all(headers);
    if (mime) curl_mime_free(mime);
    return ex.response;
}

class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(HttpClientOptions options = {}) : options_(std::move(options)) {}

    HttpCall Send(HttpRequest request) override {
        TaskCompletionSource<HttpResponse> src;
        // Shared by the job, which writes it, and the completion, which reads it, so it lives as
        // long as either needs it.
        auto result = std::make_shared<HttpResponse>();
        // The pool's own timeout is a backstop a little behind curl's, so
        // that curl normally reports the timeout with what had arrived.
        double backstop = request.timeoutSeconds > 0 ? request.timeoutSeconds + 0.5 : 0;
        // The job owns the request and a copy of the options, so it does not depend on the
        // caller's data or on this client staying alive. A timeout of 10 seconds gives the pool
        // 10.5.
        IoJob job = IoPool::Submit([result, request = std::move(request), options = options_](
                                       const IoCancel& c) { *result = Perform(request, options, c); },
                                   [result, src](IoOutcome o) {
                                       // Only Done takes the worker's reply; the other outcomes
                                       // fill this new one and leave the shared result alone.
                                       HttpResponse r;
                                       switch (o.status) {
                                           case IoStatus::Done:
                                               r = std::move(*result);
                                               break;
                                           case IoStatus::Cancelled:
                                               r.error = HttpError::Cancelled;
                                               r.errorText = "cancelled";
                                               break;
                                           case IoStatus::TimedOut:
                                               r.error = HttpError::Timeout;
                                               r.errorText = "timed out";
                                               break;
                                           case IoStatus::Failed:
                                               r.error = HttpError::Transfer;
                                               // Rethrowing is the way to get at the text of a
                                               // stored exception.
                                               try {
                                                   std::rethrow_exception(o.error);
                                               } catch (const std::exception& e) {
                                                   r.errorText = e.what();
                                               } catch (...) {
                                                   r.errorText = "unknown failure";
                                               }
                                               break;
                                       }
                                       src.SetResult(std::move(r));
                                   },
                                   backstop);
        HttpCall call;
        call.response = src.task();
        // Holds its own copy of the job, so the caller can keep it and cancel later.
        call.cancel = [job] { job.Cancel(); };
        return call;
    }

  private:
    HttpClientOptions options_;
};

using HttpClientSeam = Seam<HttpClient, CurlHttpClient>;

}  // namespace

const char* HttpErrorName(HttpError e) {
    switch (e) {
        case HttpError::None:
            return "none";
        case HttpError::Timeout:
            return "timeout";
        case HttpError::Cancelled:
            return "cancelled";
        case HttpError::BadUrl:
            return "bad url";
        case HttpError::Connect:
            return "connect";
        case HttpError::Tls:
            return "tls";
        case HttpError::Transfer:
            return "transfer";
        case HttpError::TooLarge:
            return "too large";
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new error has no name.
    return "?";
}

std::string BodyForLog(std::string_view body) {
    if (body.size() <= kLoggedBodyBytes) return std::string(body);
    // body[cut] is the first byte left out. If a three-byte character starts one byte before the
    // bound, body[cut] is its second byte, so the loop steps back once and drops the character
    // whole.
    size_t cut = kLoggedBodyBytes;
    // Back to the start of a UTF-8 sequence, so that the line stays text.
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
    return std::string(body.substr(0, cut)) + "... (" + std::to_string(body.size()) + " bytes)";
}

// The first match wins when a name is repeated. An absent header and one with an empty value both
// give "".
std::string HttpResponse::Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (SameName(n, name)) return v;
    return "";
}

// Makes a separate client with its own options; it is not installed as the shared one until passed
// to SetHttpClient.
std::shared_ptr<HttpClient> MakeCurlHttpClient(HttpClientOptions options) {
    return std::make_shared<CurlHttpClient>(std::move(options));
}

std::shared_ptr<HttpClient> GetHttpClient() {
    return HttpClientSeam::Get();
}

void SetHttpClient(std::shared_ptr<HttpClient> client) {
    HttpClientSeam::Set(std::move(client));
}

}  // namespace eng
