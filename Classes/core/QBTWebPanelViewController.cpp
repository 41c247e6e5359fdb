/*
 * Fetches a page over HTTP, lays it out in an HTML view and shows it as a modal sheet when its
 * owner asks. loadURLRequestParameters starts the request and a timer; the outcome goes to
 * didReceive, didFail or handleLoadingTimeout. A complete page runs the load handler, in which the
 * owner may call present, while a failure before presentation ends in close. The finish handler
 * hears the result once, from close or from a link that opened. The request's callbacks hold the
 * controller weakly, so the owner, and after present the navigation controller, must keep it
 * alive.
 */
#include "Classes/core/QBTWebPanelViewController.h"

#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTModalPresenter.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"

#include <chrono>

namespace {

constexpr std::string_view kCloseAction = "close:";
constexpr platform::Rect kInitialFrame{0.0, 0.0, 100.0, 100.0};

}  // namespace

const platform::ClassInfo& QBTWebPanelViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTWebPanelViewController>("QBTWebPanelViewController",
                                                                                     platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTWebPanelViewController);

QBTWebPanelViewController::QBTWebPanelViewController() = default;

QBTWebPanelViewController::~QBTWebPanelViewController()
{
    if (_timeoutTimer) _timeoutTimer->invalidate();
    if (_webView) {
        _webView->setLinkHandler({});
        _webView->setTapHandler({});
    }
}

void QBTWebPanelViewController::loadView()
{
    _webView = platform::make<platform::HTMLTextView>(kInitialFrame);
    _webView->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    const platform::Weak<QBTWebPanelViewController> self(this);
    _webView->setLinkHandler([self](const platform::URL& url) {
        if (const auto strong = self.lock()) strong->openLink(url);
    });
    setView(_webView);
    // The button sends "close:" to this controller, so canPerformAction and performAction below
    // have to keep handling the same name for Cancel to close the panel.
    navigationItem()->setLeftBarButtonItem(platform::make<platform::BarButtonItem>(
        platform::LocalizedStrings::main().localizedString("Cancel"), platform::BarButtonItem::Style::plain, this,
        std::string(kCloseAction)));
}

bool QBTWebPanelViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    return action == kCloseAction || platform::ViewController::canPerformAction(action, sender);
}

void QBTWebPanelViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == kCloseAction) return close();
    platform::ViewController::performAction(action, sender);
}

bool QBTWebPanelViewController::isAllowedPanelURL(const platform::URL& url)
{
    if (!url.isValid() || url.host().empty()) return false;
    const std::string scheme = url.scheme();
    return scheme == "https" || (scheme == "http" && platform::Defaults::standard().boolForKey(kAllowsHTTPSetting));
}

std::string QBTWebPanelViewController::formBody(const std::map<std::string, std::string>& pairs)
{
    std::string body;
    // Pairs follow the map's key order: {"b": "2", "a": "1"} gives "a=1&b=2", and an empty map
    // gives an empty body.
    for (const auto& [name, value] : pairs) {
        if (!body.empty()) body += '&';
        body += name + "=" + value;
    }
    return body;
}

bool QBTWebPanelViewController::loadURLRequestParameters(const platform::URL& url,
                                                         const std::map<std::string, std::string>& requestParameters)
{
    QB_ASSERT_MAIN_THREAD();
    if (!isAllowedPanelURL(url)) {
        platform::log("Error: not loading the web panel at %@: only https addresses are loaded", url.absoluteString());
        return false;
    }
    _originalURL = url;
    // Loads the view now, because didReceive uses _webView without testing it.
    view();
    std::optional<platform::HTTPRequest::Post> post;
    if (!requestParameters.empty()) post = platform::HTTPRequest::Post{platform::Data::fromString(formBody(requestParameters))};
    const platform::Weak<QBTWebPanelViewController> self(this);
    // Marks one load in progress. didReceive and didFail each take one off, and only when none is
    // left does the page count as finished or failed.
    ++_webViewLoadingCount;
    _request = std::make_unique<platform::HTTPRequest>(
        url, std::chrono::milliseconds(static_cast<std::int64_t>(kLoadTimeoutSeconds * 1000.0)),
        [self](const platform::URL& target) {
            const auto strong = self.lock();
            return strong && strong->allowsLoadOf(target);
        },
        [self](platform::Result<platform::HTTPRequest::Response> response) {
            const auto strong = self.lock();
            // stopLoading empties _request, so this test drops a report that arrives after a
            // timeout, a close or a blocked redirect.
            if (!strong || !strong->_request) return;   // stopped: it no longer reports
            if (!response) {
                strong->didFail(response.error().description());
                return;
            }
            strong->didReceive(response->status,
                               std::string(reinterpret_cast<const char*>(response->body.bytes()), response->body.length()));
        },
        std::move(post));
    _timeoutTimer = platform::Timer::schedule<QBTWebPanelViewController>(
        *this, platform::secondsToDuration(kLoadTimeoutSeconds), platform::Repeats::no,
        [](QBTWebPanelViewController& panel, platform::Timer&) { panel.handleLoadingTimeout(); });
    return true;
}

bool QBTWebPanelViewController::allowsLoadOf(const platform::URL& target)
{
    // Until the panel is presented, only the announced address itself may load, apart from targets
    // without a host. Once it is presented, other targets are let through too.
    if (_presented || target.host().empty() || target == _originalURL) return true;
    platform::log("Preventing redirect from %@ to %@", _originalURL.absoluteString(), target.absoluteString());
    // Emptying _request first makes the completion callback ignore the abandoned load, so didFail
    // does not run for it as well.
    stopLoading();
    // Not from inside the request's own callback: the panel closes on the next turn.
    platform::mainQueue().async([self = platform::Weak<QBTWebPanelViewController>(this)] {
        if (const auto strong = self.lock()) strong->close();
    });
    return false;
}

void QBTWebPanelViewController::didReceive(int status, const std::string& page)
{
    if (status != 200) {
        didFail("the server answered " + std::to_string(status));
        return;
    }
    _webView->setBaseURL(_originalURL);
    // The page goes in before handleLoadingFinished runs, because that reads the title from the
    // view.
    _webView->setHTML(page);
    stopLoading();
    if (--_webViewLoadingCount <= 0) handleLoadingFinished();
}

void QBTWebPanelViewController::didFail(const std::string& error)
{
    platform::log("Error: %@", error);
    stopLoading();
    // A panel already on screen stays open after a failure; one not yet shown closes and so
    // reports false.
    if (--_webViewLoadingCount <= 0 && !_presented) close();
}

void QBTWebPanelViewController::handleLoadingFinished()
{
    if (_timeoutTimer) _timeoutTimer->invalidate();
    setTitle(_webView ? _webView->title() : std::string());
    // The load handler may let go of the last outside reference, so this one keeps the controller
    // valid for the lines after the call. The exchange empties the member, so the handler runs
    // once.
    const platform::Ref<QBTWebPanelViewController> keep = platform::retained(this);
    if (const DidLoadHandler loaded = std::exchange(_didLoadHandler, {})) loaded();
    QBTAnalyticsController::logEventWithParameters(kShowEvent, {{"Web Panel URL", platform::Value(_originalURL.absoluteString())}});
}

void QBTWebPanelViewController::handleLoadingTimeout()
{
    platform::log("Timeout loading %@", _originalURL.absoluteString());
    stopLoading();
    if (!_presented) close();
}

bool QBTWebPanelViewController::present()
{
    // On false nothing has been shown and the finish handler has not run; the caller has to call
    // close to end the panel.
    const auto presenter = QBTModalPresenter::applicationPresenter().lock();
    if (!presenter || _closed) return false;
    const auto navigation = platform::make<platform::NavigationController>(platform::retained(this));
    navigation->setModalPresentationStyle(platform::ModalPresentationStyle::formSheet);
    // From here on close dismisses the sheet and reports true.
    _presented = true;
    presenter->presentModalViewController(navigation, true);
    return true;
}

void QBTWebPanelViewController::close()
{
    if (std::exchange(_closed, true)) return;
    const platform::Ref<QBTWebPanelViewController> keep = platform::retained(this);
    if (_timeoutTimer) _timeoutTimer->invalidate();
    stopLoading();
    if (_presented) {
        if (const auto presenter = QBTModalPresenter::applicationPresenter().lock()) presenter->dismissModalViewController(*this, true);
    }
    // Reports whether the panel was ever presented, and stays silent if openLink has already used
    // up the handler.
    if (const DidFinishHandler finished = std::exchange(_didFinishHandler, {})) finished(_presented);
}

void QBTWebPanelViewController::openLink(const platform::URL& url)
{
    // A link leaves the panel for the desktop's browser; the panel stays until it is closed.
    QBTAnalyticsController::logEventWithParameters(kClickEvent, {{"Web Panel Click URL", platform::Value(url.absoluteString())}});
    const bool opened = platform::URLOpener::open(url, platform::URLOpener::LinkKind::web);
    // When the link does not open, the handler is kept and close reports later. When it does, the
    // handler is used up here, although the panel is still on screen.
    if (!opened) return;
    if (const DidFinishHandler finished = std::exchange(_didFinishHandler, {})) finished(true);
}

// Moving _request into the queued lambda leaves the member null at once, which marks the load as
// stopped, while the request object is destroyed along with the lambda. A repeated call finds
// nothing to stop and does nothing.
void QBTWebPanelViewController::stopLoading()
{
    // Never from inside the request's own callback: it goes on a later turn.
    if (_request) platform::mainQueue().async([request = std::shared_ptr<platform::HTTPRequest>(std::move(_request))] {});
}
