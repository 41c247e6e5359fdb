#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/HTMLTextView.h"
#include "Platform/UI/ViewController.h"

#include <cstddef>

/// A web message that is a page: a small panel over the key window's content, with the page
/// laid out by the rich-text view (no web engine, no scripts, nothing the page names is
/// loaded). It closes when the program goes to the background, on a tap anywhere on its view
/// or its close button, and on a tap on a link, which opens in the desktop's browser instead.
/// The controller keeps itself alive from `showWithDataBaseURL` until it closes. Main thread.
class QBTWebNotificationViewController : public platform::ViewController {
    QB_OBJECT(QBTWebNotificationViewController)
public:
    /// The panel on a tablet and on a phone, in points.
    static constexpr platform::Size kTabletPanelSize{600.0, 300.0};
    static constexpr platform::Size kPhonePanelSize{280.0, 200.0};
    /// How long the panel fades in and out, in seconds.
    static constexpr double kFadeSeconds = 0.5;
    static constexpr std::int64_t kPanelTag = 1;

    QBTWebNotificationViewController();
    ~QBTWebNotificationViewController() override;

    /// Lays `html` (UTF-8) out with its links read against `baseURL`, keeps the controller
    /// alive and puts the panel on screen; false (and nothing kept) when no window shows.
    bool showWithDataBaseURL(const platform::Data& html, const platform::URL& baseURL);
    /// Puts the loaded panel over the key window's content and fades it in.
    bool show();
    /// Fades the panel out, takes it away and lets the controller go.
    void close();
    /// The panels on screen (or fading out) now.
    static std::size_t panelsShown() noexcept;

    const platform::Ref<platform::HTMLTextView>& webView() const noexcept { return _webView; }
    void setWebView(platform::Ref<platform::HTMLTextView> view) { _webView = std::move(view); }
    const platform::Ref<platform::Button>& closeButton() const noexcept { return _closeButton; }
    void setCloseButton(platform::Ref<platform::Button> button) { _closeButton = std::move(button); }
    /// The page's panel (the web view's parent), once the view is loaded.
    platform::Ref<platform::View> panelView();

    void viewDidLoad() override;

private:
    void closeAction(platform::Control& sender);
    void openLink(const platform::URL& url);

    platform::Ref<platform::HTMLTextView> _webView;
    platform::Ref<platform::Button> _closeButton;
    platform::NotificationCenter::Token _backgroundObservation;
    bool _closing = false;
};
