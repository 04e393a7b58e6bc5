#pragma once
// The engine's simple web request: a GET of a URL or a POST of a form,
// polled for done, error and text. It runs on the engine's HTTP client.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/http.h"

class WebForm {
  public:
    void AddField(const std::string& name, const std::string& value) {
        fields_.push_back({name, value, {}, {}});
    }
    const std::vector<eng::HttpFormPart>& Parts() const { return fields_; }

  private:
    std::vector<eng::HttpFormPart> fields_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
  public:
    static std::shared_ptr<WebRequest> Get(const std::string& url, double timeoutSeconds = 60);
    static std::shared_ptr<WebRequest> Post(const std::string& url, const WebForm& form,
                                            double timeoutSeconds = 60);

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    // Empty on success; the transport's words, or "HTTP <status>" for a reply
    // of 400 or above.
    const std::string& error() const { return error_; }
    const std::string& text() const { return text_; }
    int status() const { return status_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    void Abort() { call_.Cancel(); }

  private:
    void Start(eng::HttpRequest request);
    std::string url_;
    bool done_ = false;
    std::string error_;
    std::string text_;
    int status_ = 0;
    eng::HttpCall call_;
};
