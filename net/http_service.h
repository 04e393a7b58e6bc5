#pragma once
// Asynchronous web requests on "AppMain", apart from the TCP session.
//  - HttpService keeps one request per URL: callers asking for a URL under
//    way join it, and each gets its own callback with its own parameter. It
//    reports progress every frame and gives up after a time-out (a request
//    without progress callbacks never times out).
//  - HttpHelpMono posts a two-field form or fetches a URL as text.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "net/web_request.h"

class HttpService : public eng::Component {
    QORV_COMPONENT(HttpService)
  public:
    // (web request or null on a time-out, the caller's parameter).
    using LoadCallback = std::function<void(WebRequest*, const std::any&)>;
    using ProgressCallback = std::function<void(WebRequest*)>;

    struct URLRequest {
        std::string Url;
        std::shared_ptr<WebRequest> wwwObject;
        std::optional<WebForm> form;
        // Each joined caller's callback kept with its own parameter, so a
        // caller without a callback cannot shift the others' parameters.
        struct Caller {
            LoadCallback callback;
            std::any parameter;
        };
        std::vector<Caller> callbacks;
        std::vector<ProgressCallback> progressCallbacks;
        double startTime = 0;
        int Timeout = 30;
    };

    static HttpService* Singleton();

    std::map<std::string, URLRequest> DownloadList;

    // 1: no progress, the given parameter.
    void Load(const std::string& url, LoadCallback onDone, std::any parameter, int timeout);
    // 2: no parameter; logs the URL.
    void Load(const std::string& url, LoadCallback onDone, int timeout);
    // 3: a POST of the form.
    void Load(const std::string& url, LoadCallback onDone, const WebForm& form, std::any parameter,
              int timeout);
    // 4: with progress.
    void Load(const std::string& url, LoadCallback onDone, ProgressCallback progress, std::any parameter,
              int timeout);
    // 5: everything as given, no checks.
    void Load(const std::string& url, LoadCallback onDone, ProgressCallback progress, std::any parameter,
              std::optional<WebForm> form, int timeout);

    void Awake() override;
    void Update() override;

  private:
    eng::Routine Request(std::string url, LoadCallback onDone, ProgressCallback progress, std::any parameter,
                         std::optional<WebForm> form, int timeout);
    void Drain(URLRequest& request, bool timedOut);
};

class HttpHelpMono : public eng::Component {
    QORV_COMPONENT(HttpHelpMono)
  public:
    using StringGetBack = std::function<void(const std::string&)>;

    static HttpHelpMono* GetInstance();

    void SendPostMsg(const std::string& url, const std::string& key, const std::string& msg);
    void HttpRequest(const std::string& url, StringGetBack onSuccess, StringGetBack onError);

    void Awake() override;

  private:
    eng::Routine PostRoutine(std::string url, std::string key, std::string msg);
    eng::Routine GetRoutine(std::string url, StringGetBack onSuccess, StringGetBack onError);
};

// An empty class of the iOS build.
class IOSSdk {
  public:
    IOSSdk() = default;
};
