/*
 * Runs web requests by polling. A coroutine enters each load in a map keyed by URL, and the
 * per-frame update looks for finished or overdue entries, hands the outcome to the waiting callers
 * and then erases the entry. A load that joins an existing entry adds its callbacks only, so the
 * first caller's form, start time and time-out stay in force. The helper component has no such
 * table: each of its calls runs a coroutine of its own that waits for the request. Both components
 * are reached through static references that their Awake fills.
 */
#include "net/http_service.h"

#include <exception>

#include "engine/log.h"
#include "engine/time.h"

namespace {

// A function-local static is built on first use, so it is ready whatever the order in which other
// statics are initialized.
eng::Ref<HttpService>& ServiceInstance() {
    static eng::Ref<HttpService> instance;
    return instance;
}

eng::Ref<HttpHelpMono>& HelperInstance() {
    static eng::Ref<HttpHelpMono> instance;
    return instance;
}

eng::GameObject* AppMain() {
    eng::GameObject* app = eng::GameObject::Find("AppMain", true);
    if (!app) {
        app = eng::GameObject::Create("AppMain");
        eng::GameObject::DontDestroyOnLoad(app);
    }
    return app;
}

// These stand in for callbacks that were not given, as calling an empty std::function throws.
// NoProgress matters for more than that: Update applies the time-out only to an entry whose
// progress list is not empty.
void Nothing(WebRequest*, const std::any&) {}
void NoProgress(WebRequest*) {}

std::string What(std::exception_ptr e) {
    try {
        // Rethrowing is the way to get back at the type of the stored exception and so at its
        // message.
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

// --- HttpService -------------------------------------------------------------------

HttpService* HttpService::Singleton() {
    // Nothing is stored here: Awake of the added component records it for later calls.
    if (HttpService* s = ServiceInstance().get()) return s;
    return AppMain()->AddComponent<HttpService>();
}

void HttpService::Awake() {
    ServiceInstance() = eng::Ref<HttpService>(this);
}

// An empty URL is only logged; onDone is not called for it. A time-out of 0 or less becomes 30
// seconds once the request is entered.
void HttpService::Load(const std::string& url, LoadCallback onDone, std::any parameter, int timeout) {
    if (url.empty()) {
        eng::Log::Error("[Http Service] URL is NULL");
        return;
    }
    StartCoroutine(Request(url, onDone ? std::move(onDone) : LoadCallback(Nothing), NoProgress,
                           std::move(parameter), std::nullopt, timeout));
}

void HttpService::Load(const std::string& url, LoadCallback onDone, int timeout) {
    if (url.empty()) {
        eng::Log::Error("[Http Service] URL is NULL");
        return;
    }
    eng::Log::Info("[Http Service] " + url);
    StartCoroutine(Request(url, onDone ? std::move(onDone) : LoadCallback(Nothing), NoProgress, {},
                           std::nullopt, timeout));
}

void HttpService::Load(const std::string& url, LoadCallback onDone, const WebForm& form, std::any parameter,
                       int timeout) {
    if (url.empty()) {
        eng::Log::Error("[Http Service] URL is NULL");
        return;
    }
    StartCoroutine(Request(url, onDone ? std::move(onDone) : LoadCallback(Nothing), NoProgress,
                           std::move(parameter), form, timeout));
}

void HttpService::Load(const std::string& url, LoadCallback onDone, ProgressCallback progress,
                       std::any parameter, int timeout) {
    if (url.empty()) {
        eng::Log::Error("[Http Service] URL is NULL");
        return;
    }
    // Zero is replaced here already; a negative time-out passes through and becomes 30 in Request.
    StartCoroutine(Request(url, onDone ? std::move(onDone) : LoadCallback(Nothing),
                           progress ? std::move(progress) : ProgressCallback(NoProgress),
                           std::move(parameter), std::nullopt, timeout == 0 ? 30 : timeout));
}

// An empty progress callback is not replaced here, so a request that no other caller gives one is
// left to run without a time-out. An empty onDone is not entered either, and its parameter is
// dropped with it.
void HttpService::Load(const std::string& url, LoadCallback onDone, ProgressCallback progress,
                       std::any parameter, std::optional<WebForm> form, int timeout) {
    StartCoroutine(
        Request(url, std::move(onDone), std::move(progress), std::move(parameter), std::move(form), timeout));
}

// The parameters are taken by value because the coroutine outlives the call: references to the
// caller's strings could dangle after the first suspension.
eng::Routine HttpService::Request(std::string url, LoadCallback onDone, ProgressCallback progress,
                                  std::any parameter, std::optional<WebForm> form, int timeout) {
    // Entering the load a frame later keeps a callback that loads its own URL again from adding to
    // the entry being drained; by then that entry has been erased and a new request starts.
    co_await eng::NextFrame{};
    // Only the URL is compared. A caller that brings another form joins the running request, and
    // its form is not sent.
    auto it = DownloadList.find(url);
    if (it == DownloadList.end()) {
        URLRequest r;
        r.Url = url;
        // The time-out counts from this moment, not from the call to Load, and callers who join
        // later do not extend it.
        r.startTime = eng::Time::realtimeSinceStartup();
        r.Timeout = timeout <= 0 ? 30 : timeout;
        r.form = std::move(form);
        // The presence of a form alone decides between POST and GET.
        r.wwwObject = r.form ? WebRequest::Post(url, *r.form) : WebRequest::Get(url);
        it = DownloadList.emplace(url, std::move(r)).first;
    }
    URLRequest& r = it->second;
    if (onDone) r.callbacks.push_back({std::move(onDone), std::move(parameter)});
    if (progress) r.progressCallbacks.push_back(std::move(progress));
}

// Serves the callers in the order they joined. After a time-out a callback gets null and the URL
// as a std::string in place of its own parameter, so it must not cast the std::any blindly.
void HttpService::Drain(URLRequest& r, bool timedOut) {
    WebRequest* www = r.wwwObject.get();
    while (!r.callbacks.empty()) {
        URLRequest::Caller caller = std::move(r.callbacks.front());
        try {
            if (!timedOut && !www->error().empty())
                eng::Log::Warning(gameObject()->name() + " : " + www->error() + " , " + r.Url);
            // Removed before the call, so a callback that throws is not run a second time and the
            // loop still ends.
            r.callbacks.erase(r.callbacks.begin());
            // The two lists are not paired and may differ in length; progress callbacks left over
            // go when the entry is erased.
            if (!r.progressCallbacks.empty()) r.progressCallbacks.erase(r.progressCallbacks.begin());
            if (timedOut) {
                caller.callback(nullptr, std::any(r.Url));
            } else {
                caller.callback(www, caller.parameter);
            }
        } catch (const std::exception& e) {
            // Catching inside the loop lets the remaining callers be served after one of them
            // throws.
            if (timedOut) {
                eng::Log::Error(std::string("[Http Service] ") + e.what());
            } else {
                eng::Log::Warning(std::string("[Http Service] ") + e.what());
            }
        } catch (...) {
            eng::Log::Error("[Http Service] a callback failed");
        }
    }
}

void HttpService::Update() {
    std::vector<std::string> finished;
    const double now = eng::Time::realtimeSinceStartup();
    // Callbacks may start new loads: walk a snapshot of the keys.
    std::vector<std::string> urls;
    for (const auto& [url, r] : DownloadList) urls.push_back(url);
    for (const auto& url : urls) {
        auto it = DownloadList.find(url);
        // DownloadList is public, so a callback run earlier in this pass may have removed the
        // entry.
        if (it == DownloadList.end()) continue;
        URLRequest& r = it->second;
        try {
            // Tested before the time-out, so a request that finished late still counts as
            // finished.
            if (r.wwwObject->isDone()) {
                Drain(r, false);
                finished.push_back(url);
            } else if (r.progressCallbacks.empty()) {
                // Left alone: nothing watches it.
            } else if (now - r.startTime > r.Timeout) {
                eng::Log::Warning("[Http Service]" + url + ", TIMEOUT");
                if (!r.wwwObject->error().empty()) eng::Log::Warning(r.wwwObject->error());
                // The request is stopped before its callers are told, and they get no pointer to
                // it.
                r.wwwObject->Abort();
                Drain(r, true);
                finished.push_back(url);
            } else {
                r.progressCallbacks.front()(r.wwwObject.get());
            }
        } catch (...) {
            // Reached for instance when a progress callback throws. The URL is then not in
            // finished, so the entry stays and is polled again next frame.
            eng::Log::Error("[Http Service] " + url + ": " + What(std::current_exception()));
        }
    }
    // Erasing after the walk keeps r valid while its callbacks run.
    for (const auto& url : finished) DownloadList.erase(url);
}

// --- HttpHelpMono --------------------------------------------------------------------

HttpHelpMono* HttpHelpMono::GetInstance() {
    if (HttpHelpMono* h = HelperInstance().get()) return h;
    eng::GameObject* app = AppMain();
    // Also finds a component that sits on the object but is not in the static reference.
    if (auto* existing = app->GetComponent<HttpHelpMono>()) return existing;
    return app->AddComponent<HttpHelpMono>();
}

void HttpHelpMono::Awake() {
    HelperInstance() = eng::Ref<HttpHelpMono>(this);
    eng::GameObject::DontDestroyOnLoad(gameObject());
}

void HttpHelpMono::SendPostMsg(const std::string& url, const std::string& key, const std::string& msg) {
    // The caller gets no result back; a failure shows only in the log.
    StartCoroutine(PostRoutine(url, key, msg));
}

void HttpHelpMono::HttpRequest(const std::string& url, StringGetBack onSuccess, StringGetBack onError) {
    StartCoroutine(GetRoutine(url, std::move(onSuccess), std::move(onError)));
}

eng::Routine HttpHelpMono::PostRoutine(std::string url, std::string key, std::string msg) {
    WebForm form;
    form.AddField("key", key);
    form.AddField("msg", msg);
    // The wait condition below holds its own copy of this pointer, so the request stays alive as
    // long as it is polled.
    auto www = WebRequest::Post(url, form);
    // A named awaiter: it must outlive the suspension.
    const eng::WaitUntil done{[www] { return www->isDone(); }};
    co_await done;
    if (!www->error().empty()) eng::Log::Error(www->error());
}

eng::Routine HttpHelpMono::GetRoutine(std::string url, StringGetBack onSuccess, StringGetBack onError) {
    // An empty URL ends the routine without calling either callback.
    if (url.empty()) co_return;
    auto www = WebRequest::Get(url);
    // A named awaiter: it must outlive the suspension.
    const eng::WaitUntil done{[www] { return www->isDone(); }};
    co_await done;
    if (!www->error().empty()) {
        // The error callback runs before the log line, so an exception from it would skip the log.
        if (onError) onError(www->error());
        eng::Log::Error("error is :" + www->error() + " url==" + url);
    } else if (onSuccess) {
        onSuccess(www->text());
    }
}
