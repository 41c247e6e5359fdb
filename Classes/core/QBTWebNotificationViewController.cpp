/*
 * Puts a small page panel over the key window and takes it away again. showWithDataBaseURL loads
 * the view, hands the page to the web view, files a reference in a shared list and calls show,
 * which places the panel, fades it in and starts listening for the background notification. Taps,
 * links, the close button and that notification lead to close, whose fade-out completion removes
 * the overlay and drops the list's reference. The list is what keeps a panel alive while it is on
 * screen, and its size is what panelsShown reports.
 */
#include "Classes/core/QBTWebNotificationViewController.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <vector>

namespace {

// The panels from `showWithDataBaseURL` until they are closed; main thread.
std::vector<platform::Ref<QBTWebNotificationViewController>>& livePanels()
{
    static std::vector<platform::Ref<QBTWebNotificationViewController>> panels;
    return panels;
}

// Compares addresses only, so a panel that is not listed changes nothing. The erased reference may
// be the last one, so a caller that goes on using the panel needs one of its own.
void forget(const QBTWebNotificationViewController& panel)
{
    std::erase_if(livePanels(), [&panel](const platform::Ref<QBTWebNotificationViewController>& live) { return live.get() == &panel; });
}

}  // namespace

const platform::ClassInfo& QBTWebNotificationViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTWebNotificationViewController>("QBTWebNotificationViewController",
                                                                        platform::ViewController::staticClassInfo())
            .property(platform::Key("webView"), &QBTWebNotificationViewController::webView,
                      &QBTWebNotificationViewController::setWebView)
            .property(platform::Key("closeButton"), &QBTWebNotificationViewController::closeButton,
                      &QBTWebNotificationViewController::setCloseButton)
            .action("a_close", &QBTWebNotificationViewController::closeAction);
    return info;
}

QB_REGISTER_CLASS(QBTWebNotificationViewController);

QBTWebNotificationViewController::QBTWebNotificationViewController()
{
    initWithPlatformNibName("QBTWebNotificationViewController");
}

QBTWebNotificationViewController::~QBTWebNotificationViewController() = default;

std::size_t QBTWebNotificationViewController::panelsShown() noexcept
{
    return livePanels().size();
}

platform::Ref<platform::View> QBTWebNotificationViewController::panelView()
{
    return view()->viewWithTag(kPanelTag);
}

void QBTWebNotificationViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // The button sits on the white page: its title takes the link colour of the platform's bars.
    if (_closeButton) _closeButton->setTitleColor(platform::Color::rgb(0.0, 0.48, 1.0), platform::ControlState::normal);
    if (!_webView) return;
    // The controller owns the web view, so a strong capture in these handlers would form a cycle
    // and neither object would be freed.
    const platform::Weak<QBTWebNotificationViewController> self(this);
    _webView->setLinkHandler([self](const platform::URL& url) {
        if (const auto strong = self.lock()) strong->openLink(url);
    });
    _webView->setTapHandler([self] {
        if (const auto strong = self.lock()) strong->close();
    });
}

bool QBTWebNotificationViewController::showWithDataBaseURL(const platform::Data& html, const platform::URL& baseURL)
{
    QB_ASSERT_MAIN_THREAD();
    // Called for its side effect: it loads the view, and _webView can be tested only after that.
    view();
    if (!_webView) {
        platform::log("Error: %@", std::string("the message panel has no page view"));
        return false;
    }
    _webView->setBaseURL(baseURL);
    _webView->setHTML(std::string(reinterpret_cast<const char*>(html.bytes()), html.length()));
    // Listed before show runs and taken off again if it fails, so a false result leaves
    // panelsShown as it was.
    livePanels().push_back(platform::retained(this));
    if (show()) return true;
    forget(*this);
    return false;
}

bool QBTWebNotificationViewController::show()
{
    const platform::Ref<platform::Window> window = platform::Window::keyWindow();
    const platform::Ref<platform::View> panel = panelView();
    // Tested before any frame, layer or subview is touched, so a failure leaves the window
    // unchanged.
    if (!window || !panel) {
        platform::log("Error: %@", std::string("no window to show the message in"));
        return false;
    }
    const platform::Ref<platform::View> overlay = view();
    overlay->setFrame(window->bounds());
    const platform::Size size = QBDeviceInfo::iPad() ? kTabletPanelSize : kPhonePanelSize;
    // Centres the panel in the window: with bounds of 1000 by 700 at the origin, the 600 by 300
    // panel goes to x = 200, y = 200.
    const platform::Rect bounds = window->bounds();
    panel->setFrame({bounds.x + (bounds.width - size.width) / 2.0, bounds.y + (bounds.height - size.height) / 2.0,
                     size.width, size.height});
    const platform::Ref<platform::Layer> layer = _webView->layer();
    layer->setShadowColor(platform::Color::whiteColor());
    layer->setShadowOpacity(1.0f);
    layer->setShadowOffset({0.0, 0.0});
    layer->setShadowRadius(QBDeviceInfo::iPhone() ? 10.0 : 50.0);
    overlay->setAlpha(0.0);
    window->addSubview(overlay);
    platform::View::animate(kFadeSeconds, [overlay] { overlay->setAlpha(1.0); });
    const platform::Weak<QBTWebNotificationViewController> self(this);
    _backgroundObservation = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationDidEnterBackgroundNotification, nullptr, [self](const platform::Notification&) {
            if (const auto strong = self.lock()) strong->close();
        });
    return true;
}

void QBTWebNotificationViewController::close()
{
    // The flag is not set back, so a second trigger during the fade does nothing, and a controller
    // that has closed once ignores later calls.
    if (std::exchange(_closing, true)) return;
    _backgroundObservation.reset();
    const platform::Ref<QBTWebNotificationViewController> keep = platform::retained(this);
    const platform::Ref<platform::View> overlay = view();
    // The completion holds both the controller and the overlay through the fade. The list entry
    // goes only there, so a panel that is fading out still counts in panelsShown.
    platform::View::animate(
        kFadeSeconds, [overlay] { overlay->setAlpha(0.0); },
        [keep, overlay](bool) {
            overlay->removeFromSuperview();
            forget(*keep);
        });
}

void QBTWebNotificationViewController::closeAction(platform::Control&)
{
    close();
}

void QBTWebNotificationViewController::openLink(const platform::URL& url)
{
    // A link leaves the panel: the desktop's browser opens it.
    platform::URLOpener::open(url, platform::URLOpener::LinkKind::web);
    close();
}
