/*
 * Sends a GET or a form POST and copies the reply into a shared object that its owner polls.
 */
#include "net/web_request.h"

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, double timeoutSeconds) {
    auto w = std::make_shared<WebRequest>();
    eng::HttpRequest r;
    r.url = url;
    r.timeoutSeconds = timeoutSeconds;
    w->Start(std::move(r));
    return w;
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, const WebForm& form,
                                             double timeoutSeconds) {
    auto w = std::make_shared<WebRequest>();
    eng::HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.form = form.Parts();
    r.timeoutSeconds = timeoutSeconds;
    w->Start(std::move(r));
    return w;
}

void WebRequest::Start(eng::HttpRequest request) {
    url_ = request.url;
    call_ = eng::GetHttpClient()->Send(std::move(request));
    // weak_from_this needs a shared owner, which the factories provide through make_shared. The
    // continuation holds only this weak pointer, so dropping the request discards its reply.
    std::weak_ptr<WebRequest> self = weak_from_this();
    call_.response.ContinueWith([self](eng::Task<eng::HttpResponse> t) {
        auto w = self.lock();
        if (!w) return;
        const eng::HttpResponse& res = t.Result();
        w->status_ = res.status;
        w->text_ = res.body;
        if (res.error != eng::HttpError::None) {
            w->error_ = res.errorText.empty() ? eng::HttpErrorName(res.error) : res.errorText;
        } else if (res.status >= 400) {
            w->error_ = "HTTP " + std::to_string(res.status);
        }
        // Set last, once status, text and error are filled in.
        w->done_ = true;
    });
}
