/*
 * Runs HTTP requests, with one worker thread and one curl multi handle apiece. Start checks the
 * address, joins finished workers and launches Run, which drives the transfer while curl's
 * callbacks feed the body, collect the reply and move the job's stage. The owner has to call Watch
 * regularly, as the waiting limit is applied there. An abort is a flag followed by
 * curl_multi_wakeup, which Run answers. Unless the workers are stopping, the result, good or
 * failed, is encoded and handed to deliver_ on the worker thread.
 */
#include "net/session_http.h"

#include <curl/curl.h>

#include <cstring>
#include <stdexcept>

#include "engine/log.h"

namespace net {

// Held by jobs_ and by the worker's lambda. stage, abort and done are atomic because other threads
// touch them while the worker runs; seenStage and waitStart are set before the thread starts and
// then used under mutex_.
struct HttpWorkers::Job {
    HttpRequest request;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::atomic<int> stage{static_cast<int>(HttpStage::Awaiting)};
    std::atomic<bool> abort{false};
    std::atomic<bool> done{false};
    // The owner's watch.
    int seenStage = -1;
    double waitStart = 0;
    std::thread thread;
    // Worker only.
    HttpResult result;
    size_t sent = 0;
    bool tooLarge = false;
    int64_t Limit() const { return request.binary ? kMaxBinaryReply : kMaxTextReply; }

    ~Job() {
        if (multi) curl_multi_cleanup(multi);
    }
    void SetStage(HttpStage s) { stage = static_cast<int>(s); }
};

namespace {

size_t ReadBody(char* out, size_t size, size_t count, void* user) {
    auto* job = static_cast<HttpWorkers::Job*>(user);
    size_t room = size * count;
    auto& body = job->request.body;
    // curl calls this repeatedly with the room it has, and sent marks how far the body has gone.
    // With 100 bytes of body and room for 64, it gives 64, then 36, and the stage moves on with
    // the second call.
    size_t n = std::min(room, body.size() - job->sent);
    std::memcpy(out, body.data() + job->sent, n);
    job->sent += n;
    if (job->sent == body.size()) job->SetStage(HttpStage::Awaiting);
    return n;
}

int Debug(CURL*, curl_infotype type, char*, size_t, void* user) {
    auto* job = static_cast<HttpWorkers::Job*>(user);
    // A POST without a body has nothing more to write once its headers are out.
    if (type == CURLINFO_HEADER_OUT && job->request.body.empty() &&
        job->stage == static_cast<int>(HttpStage::Sending))
        job->SetStage(HttpStage::Awaiting);
    return 0;
}

size_t Header(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<HttpWorkers::Job*>(user);
    size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        auto sp = line.find(' ');
        // "HTTP/1.1 200 OK" has its first space at 8, so the number is read from position 9. A
        // later status line overwrites an earlier one.
        job->result.status = sp == std::string::npos ? 0 : std::atoi(line.c_str() + sp + 1);
    } else if ((line == "\r\n" || line == "\n") && job->result.status >= 200) {
        // The blank line ends the headers. An interim 1xx reply ends the same way, but its status
        // is below 200 and the stage stays.
        job->SetStage(HttpStage::Responded);
        curl_off_t declared = -1;
        curl_easy_getinfo(job->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        // Just noted here; Write sees the flag and ends the transfer at the first body bytes.
        if (declared > job->Limit()) job->tooLarge = true;
    }
    return n;
}

size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<HttpWorkers::Job*>(user);
    size_t n = size * count;
    auto& body = job->result.body;
    if (job->tooLarge || static_cast<int64_t>(body.size() + n) > job->Limit()) {
        // The flag tells this stop from a real failure, as Run gets an error from curl for both.
        job->tooLarge = true;
        return 0;  // ends the transfer
    }
    body.insert(body.end(), data, data + n);
    return n;
}

}  // namespace

HttpWorkers::HttpWorkers() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpWorkers::~HttpWorkers() {
    std::vector<std::shared_ptr<Job>> all;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        all.swap(jobs_);
    }
    for (auto& j : all) {
        // The flag goes before the wakeup, or the worker could wake, find nothing to do and poll
        // again for up to a second. The jobs are aborted before the first join, so they wind down
        // side by side.
        j->abort = true;
        curl_multi_wakeup(j->multi);
    }
    for (auto& j : all)
        if (j->thread.joinable()) j->thread.join();
}

size_t HttpWorkers::Active() {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // Finished jobs stay in jobs_ until the next Start, so they have to be skipped.
    for (auto& j : jobs_) n += j->done ? 0 : 1;
    return n;
}

bool HttpWorkers::Start(HttpRequest request, const char* what, double now) {
    // A URL curl cannot parse, or one that is not HTTP, fails at once.
    CURLU* u = curl_url();
    CURLUcode uc = curl_url_set(u, CURLUPART_URL, request.url.c_str(), 0);
    char* scheme = nullptr;
    if (uc == CURLUE_OK) curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    bool http = scheme && (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
    curl_free(scheme);
    curl_url_cleanup(u);
    if (uc != CURLUE_OK || !http) {
        eng::Log::Exception(
            std::invalid_argument(std::string(what) + ": not an HTTP address: " + request.url));
        return false;
    }
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->multi = curl_multi_init();
    if (!job->multi) {
        eng::Log::Exception(std::runtime_error(std::string(what) + ": no HTTP client"));
        return false;
    }
    job->SetStage(job->request.post ? HttpStage::Sending : HttpStage::Awaiting);
    job->seenStage = job->stage;
    job->waitStart = now;
    std::lock_guard lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        // done is the last thing Run sets, so the join under mutex_ is short. A worker that calls
        // Start from deliver_ is not done yet and so cannot join itself.
        if ((*it)->done) {
            (*it)->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    job->thread = std::thread([this, job] { Run(job); });
    jobs_.push_back(job);
    return true;
}

void HttpWorkers::Watch(double now, double limit) {
    std::lock_guard lock(mutex_);
    for (auto& j : jobs_) {
        if (j->done) continue;
        int stage = j->stage;
        if (stage != j->seenStage) {
            j->seenStage = stage;
            j->waitStart = now;
        }
        // The limit is per stage and not for the whole request: with a limit of 10, a job started
        // at 100 and seen in a new stage at 108 has until 118. A reply whose headers are in is not
        // timed.
        if (stage != static_cast<int>(HttpStage::Responded) && now - j->waitStart > limit && !j->abort) {
            j->abort = true;
            curl_multi_wakeup(j->multi);
        }
    }
}

void HttpWorkers::Run(const std::shared_ptr<Job>& job) {
    auto& rq = job->request;
    CURL* e = curl_easy_init();
    job->easy = e;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Content-Type: " + rq.contentType).c_str());
    if (rq.acceptAny) headers = curl_slist_append(headers, "Accept: */*");
    // A header with nothing after the colon takes curl's own Expect header out, so a large POST
    // does not wait for a 100 reply.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_URL, rq.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, job.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
    if (rq.post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
        curl_easy_setopt(e, CURLOPT_READFUNCTION, ReadBody);
        curl_easy_setopt(e, CURLOPT_READDATA, job.get());
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, Debug);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, job.get());
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);  // only to get the debug callback
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }

    curl_multi_add_handle(job->multi, e);
    CURLcode res = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        curl_multi_perform(job->multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(job->multi, &left)) {
            if (m->msg == CURLMSG_DONE) {
                res = m->data.result;
                finished = true;
            }
        }
        if (finished) break;
        // Tested after completion, so a transfer that has finished keeps its result even if the
        // abort came at the same time.
        if (job->abort) {
            res = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(job->multi, nullptr, 0, 1000, nullptr);
    }
    auto stage = static_cast<HttpStage>(job->stage.load());
    job->result.stage = stage;
    curl_off_t length = -1;
    if (stage == HttpStage::Responded) curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    job->result.contentLength = length;
    job->result.failed = res != CURLE_OK && !job->tooLarge;
    curl_multi_remove_handle(job->multi, e);
    curl_easy_cleanup(e);
    curl_slist_free_all(headers);

    const char* what = rq.post ? "HttpPost" : "HttpGet";
    // A status of 400 or more is logged, yet failed stays false if curl itself succeeded.
    if (job->result.failed || (stage == HttpStage::Responded && job->result.status >= 400)) {
        std::string message =
            res != CURLE_OK ? curl_easy_strerror(res) : "HTTP status " + std::to_string(job->result.status);
        if (rq.post && stage == HttpStage::Sending) {
            eng::Log::Error("GetRequestStreamCallBack Exception, msg = " + message);
        } else {
            eng::Log::Error("GetResponseCallBack Exception raised! \nMessage:" + message +
                            " \nStatus:" + std::to_string(job->result.status) + " !");
            eng::Log::Exception(std::runtime_error(std::string(what) + ": " + message));
        }
    } else if (job->tooLarge && !rq.binary) {
        job->result.tooLarge = true;
        eng::Log::Error(std::string(what) + ": reply too large: more than " + std::to_string(job->Limit()) +
                        " bytes");
    } else if (job->tooLarge || (rq.binary && (length < 0 || length > kMaxBinaryReply))) {
        eng::Log::Exception(std::length_error(std::string(what) + ": binary reply without a usable length"));
    }
    auto reply = EncodeHttpReply(rq.post, rq.binary, rq.userData, job->result);
    if (!stopping_ && deliver_) deliver_(rq.replyId, std::move(reply));
    // Set after the delivery, so Active still counts a job while deliver_ runs.
    job->done = true;
}

}  // namespace net
