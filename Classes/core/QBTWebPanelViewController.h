#pragma once
#include "Platform/Foundation/URL.h"
#include "Platform/UI/HTMLTextView.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class HTTPRequest;
class Timer;
}  // namespace platform

/// An announced web panel: fetches the page (a POST of the request's pairs as a form when
/// there are any, else a GET), lays it out in the rich-text view (no web engine, no scripts,
/// nothing the page names is loaded) and tells its load handler once the page is whole, so it
/// is presented only then; a page not whole within a minute is given up unseen. Only an https
/// address is fetched, or an http one while the setting "QBTWebPanelAllowsHTTP" is on. Before
/// it is presented a redirect elsewhere stops it; a tapped link opens in the desktop's
/// browser. Its navigation bar's Cancel closes it. Main thread.
class QBTWebPanelViewController : public platform::ViewController {
    QB_OBJECT(QBTWebPanelViewController)
public:
    using DidLoadHandler = std::function<void()>;
    /// Told whether the panel had been presented (or, after a tapped link, true).
    using DidFinishHandler = std::function<void(bool presented)>;

    static inline const std::string kAllowsHTTPSetting = "QBTWebPanelAllowsHTTP";
    static constexpr double kLoadTimeoutSeconds = 60.0;
    /// Analytics events: the panel showed; a link in it was tapped.
    static constexpr std::int32_t kShowEvent = 13;
    static constexpr std::int32_t kClickEvent = 14;

    QBTWebPanelViewController();
    ~QBTWebPanelViewController() override;

    void setDidLoadHandler(DidLoadHandler handler) { _didLoadHandler = std::move(handler); }
    void setDidFinishHandler(DidFinishHandler handler) { _didFinishHandler = std::move(handler); }

    /// Starts fetching `url` with `requestParameters` as the form's pairs; false when no
    /// request can be made for the address (invalid, or of a scheme not allowed).
    bool loadURLRequestParameters(const platform::URL& url, const std::map<std::string, std::string>& requestParameters);
    /// The form body of `pairs`: "name=value" joined with "&", as they stand.
    static std::string formBody(const std::map<std::string, std::string>& pairs);
    /// Whether a panel at `url` may be fetched: https, or http while the setting allows it.
    static bool isAllowedPanelURL(const platform::URL& url);

    /// The page is whole: the time-out stops, the title is the page's, the load handler runs once.
    void handleLoadingFinished();
    /// The page did not come in time: given up unless presented.
    void handleLoadingTimeout();
    /// Presents the panel in a navigation controller as a form sheet over the program's
    /// screens; false when nothing can present it.
    bool present();
    /// Takes the panel away and tells the finish handler whether it had been presented.
    void close();

    const platform::Ref<platform::HTMLTextView>& webView() const noexcept { return _webView; }
    const platform::URL& originalURL() const noexcept { return _originalURL; }
    std::int64_t webViewLoadingCount() const noexcept { return _webViewLoadingCount; }
    bool isPresented() const noexcept { return _presented; }

    void loadView() override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

private:
    bool allowsLoadOf(const platform::URL& target);
    void didReceive(int status, const std::string& page);
    void didFail(const std::string& error);
    void openLink(const platform::URL& url);
    void stopLoading();

    DidLoadHandler _didLoadHandler;
    DidFinishHandler _didFinishHandler;
    platform::Ref<platform::HTMLTextView> _webView;
    platform::URL _originalURL;
    std::shared_ptr<platform::Timer> _timeoutTimer;
    std::int64_t _webViewLoadingCount = 0;
    std::unique_ptr<platform::HTTPRequest> _request;
    bool _presented = false;
    bool _closed = false;
};
