// A web message, a web panel and the share sheet as a DJ meets them, in a real top-level window
// of an X server the test starts itself: the message's page floats over the screen until a
// click outside it; the panel's page, fetched from a server on the loopback address, shows as a
// form sheet once whole; the share sheet offers its destinations. The screens are read back
// from the server; QUIB_SCREENSHOT_DIR keeps them.
#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTShareSheetFactory.h"
#include "Classes/core/QBTWebNotificationViewController.h"
#include "Classes/core/QBTWebPanelViewController.h"
#include "XServerTest.h"

#include "Support/DeckViewFixtures.h"
#include "Support/FakeDesktop.h"
#include "Support/LocalHTTPServer.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/DesktopShareSheet.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/WindowAlertPresenter.h"
#include "Platform/UI/WindowHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace webmessageswindowtests {

using platform::make;
using platform::Ref;

/// Presents modal screens over the test's root screen, as the application delegate does.
class RootPresenter final : public platform::Object, public QBTModalPresenter {
public:
    explicit RootPresenter(platform::ViewController& root) : _root(&root) {}
    void presentModalViewController(Ref<platform::ViewController> controller, bool) override
    {
        // Does nothing once the root screen is gone, as the presenter only holds it weakly. The
        // animation flag is ignored, so a screenshot need not wait for a transition.
        if (const auto root = _root.lock()) root->presentViewController(controller, false);
    }
    void dismissModalViewController(platform::ViewController& controller, bool) override
    {
        // A screen inside a navigation controller is dismissed through that controller, so its
        // container goes with it; a bare screen dismisses itself. The cast gives both branches of
        // the conditional one type.
        const Ref<platform::NavigationController> navigation = controller.navigationController();
        (navigation ? static_cast<platform::ViewController&>(*navigation) : controller).dismissViewControllerAnimated(false);
    }

private:
    platform::Weak<platform::ViewController> _root;
};

constexpr const char* kMessagePage =
    "<html><body><h2>quib 3 is here</h2><p>Two new effects, faster analysis and a fresh look for the decks.</p>"
    "<p><a href=\"news.html\">Read what is new</a></p></body></html>";
// The title element is what the panel test expects back from the panel's title().
constexpr const char* kPanelPage =
    "<html><head><title>Spring Sessions</title></head><body><h1>Spring Sessions</h1>"
    "<p>Join the online mixing sessions this April: each week a guest DJ shows a set made with quib, step by step.</p>"
    "<p><a href=\"https://news.example/sessions\">See the programme</a></p></body></html>";

// Each test gets a new window the size of the server's screen, with a dark root screen. Modal
// screens and alerts reach it through two process-wide hooks, which SetUp fills and TearDown
// empties. Points given to pixel() and click() are window coordinates.
class WebMessagesWindowTest : public qbtest::XServerTest {
public:
    static void SetUpTestSuite() { startServer(1024, 768); }
    static void TearDownTestSuite() { stopServer(); }

protected:
    void SetUp() override
    {
        // Comes first because it connects the client that the origin is read with below.
        qbtest::XServerTest::SetUp();
        window = make<platform::Window>(platform::Rect{0, 0, 1024, 768});
        root = make<platform::ViewController>();
        root->view()->setFrame(window->bounds());
        root->view()->setBackgroundColor(platform::Color::rgb(0.11, 0.11, 0.13));
        auto title = make<platform::Label>(platform::Rect{40, 40, 600, 40});
        title->setText("quib");
        title->setTextColor(platform::Color::white(0.9));
        root->view()->addSubview(title);
        window->addSubview(root->view());
        presenter = make<RootPresenter>(*root);
        // The hook takes a weak interface, so the fixture's own reference is what keeps the
        // presenter alive during the test.
        QBTModalPresenter::applicationPresenter() = platform::WeakInterface<QBTModalPresenter>(presenter.get());
        alerts = make<platform::WindowAlertPresenter>(*window);
        // A plain pointer is installed here: the fixture must own the alert presenter until
        // TearDown has cleared the hook.
        platform::AlertPresenter::installed() = alerts.get();
        host = std::make_unique<platform::WindowHost>(window);
        host->show();
        host->requestActivate();
        window->makeKey();
        // A window that is not yet exposed, or has presented no frame, has nothing on the server's
        // screen to read back.
        ASSERT_TRUE(turnUntil([&] { return host->isExposed() && host->framesPresented() > 0; }));
        // Read once and reused for every click and pixel, so a test must not move the window.
        origin = client->originOf(host->nativeId());
    }
    void TearDown() override
    {
        // Both hooks are cleared while the presenters still exist; the fixture's members are
        // destroyed only after TearDown.
        platform::AlertPresenter::installed() = nullptr;
        QBTModalPresenter::applicationPresenter() = nullptr;
        // The defaults outlive the test. Removing the setting after each one keeps the panel
        // test's permission from leaking into the next.
        platform::Defaults::standard().removeObjectForKey(QBTWebPanelViewController::kAllowsHTTPSetting);
        host.reset();
    }
    void turnFor(int milliseconds)
    {
        // The time itself is the condition, and the limit lies a second beyond it: for 700 ms the
        // loop may run up to 1700 ms, so the wait ends by the clock and not by the limit.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        turnUntil([&] { return std::chrono::steady_clock::now() >= end; }, std::chrono::milliseconds(milliseconds + 1000));
    }
    void keepShot(const std::string& name)
    {
        // Lets pending drawing reach the server before the screen is read. A failed assertion
        // below leaves only this helper; the calling test goes on.
        turnFor(700);
        const Ref<platform::Image> shot = client->grab({origin.x, origin.y, 1024, 768});
        ASSERT_TRUE(shot);
        qbtest::keepForInspection(*shot, name);
    }
    std::uint32_t pixel(platform::Point point) const { return client->pixelAt({origin.x + point.x, origin.y + point.y}); }
    void click(platform::Point point)
    {
        // The loop turns between press and release, so the window can handle them as two separate
        // events, and again afterwards so that the click's effects can start before the caller
        // looks.
        client->pressButton({origin.x + point.x, origin.y + point.y});
        turnFor(50);
        client->releaseButton({origin.x + point.x, origin.y + point.y});
        turnFor(100);
    }

    Ref<platform::Window> window;
    Ref<platform::ViewController> root;
    Ref<RootPresenter> presenter;
    Ref<platform::WindowAlertPresenter> alerts;
    std::unique_ptr<platform::WindowHost> host;
    // The window's top left corner in screen pixels, added to each window point before it goes to
    // the client.
    platform::Point origin;
    qbtest::FakeDesktop desktop;
};

TEST_F(WebMessagesWindowTest, AMessagePageFloatsOverTheScreenUntilAClickOutsideIt)
{
    const auto message = make<QBTWebNotificationViewController>();
    ASSERT_TRUE(message->showWithDataBaseURL(platform::Data::fromString(kMessagePage),
                                             platform::URL::fromString("https://messages.example/ios/")));
    keepShot("web-message.png");
    const platform::Rect panel = message->panelView()->frame();
    EXPECT_EQ(panel.width, QBTWebNotificationViewController::kTabletPanelSize.width);
    // Centred: the space left beside the panel is split evenly, so a panel 600 wide would start at
    // (1024 - 600) / 2 = 212.
    EXPECT_EQ(panel.x, (1024 - panel.width) / 2);
    // 20 points in from the bottom right corner, away from the text at the top of the page. A
    // failed read gives 0xDEADBEEF and so fails here too.
    EXPECT_EQ(pixel({panel.x + panel.width - 20, panel.y + panel.height - 20}), 0xFFFFFFu);   // the page
    // Only the blue byte is compared. The root's own blue is 0.13 of 255, about 33, below the
    // limit of 64, while the white page would give 255.
    EXPECT_LT(pixel({20, 700}) & 0xFF, 0x40u);   // the dimmed screen around it
    click({20, 700});
    ASSERT_TRUE(turnUntil([] { return QBTWebNotificationViewController::panelsShown() == 0; }));
    EXPECT_TRUE(desktop.opened().empty());

    // Another one goes with its own button, top right on the page.
    const auto next = make<QBTWebNotificationViewController>();
    ASSERT_TRUE(next->showWithDataBaseURL(platform::Data::fromString(kMessagePage), platform::URL::fromString("https://messages.example/ios/")));
    turnFor(700);
    // The button's frame is relative to the panel, so the panel's corner is added. The first
    // message's frame serves again, as the second is expected in the same place.
    const platform::Rect button = next->closeButton()->frame();
    click({panel.x + button.x + button.width / 2, panel.y + button.y + button.height / 2});
    ASSERT_TRUE(turnUntil([] { return QBTWebNotificationViewController::panelsShown() == 0; }));
    EXPECT_TRUE(desktop.opened().empty());
}

TEST_F(WebMessagesWindowTest, AWebPanelShowsAsAFormSheetOnceItsPageIsWhole)
{
    qbtest::LocalHTTPServer server;
    server.answer("/panel", {200, "", kPanelPage, "text/html"});
    // The local server is reached over HTTP, so the setting has to be on before the load starts.
    platform::Defaults::standard().setBoolForKey(true, QBTWebPanelViewController::kAllowsHTTPSetting);
    const auto panel = make<QBTWebPanelViewController>();
    bool finished = false;
    // Loading alone is not relied on to show the panel: the handler presents it, so the wait below
    // covers both the load and the presentation.
    panel->setDidLoadHandler([panel] { panel->present(); });
    panel->setDidFinishHandler([&finished](bool) { finished = true; });
    ASSERT_TRUE(panel->loadURLRequestParameters(platform::URL::fromString(server.origin() + "/panel"), {}));
    ASSERT_TRUE(turnUntil([&] { return panel->isPresented(); }, std::chrono::milliseconds(20000)));
    keepShot("web-panel.png");
    EXPECT_EQ(panel->title(), "Spring Sessions");
    EXPECT_TRUE(root->presentedViewController());
    panel->close();
    // Checked without turning the loop: the finish handler has to run inside close(). The root's
    // presented screen is given 300 ms to go.
    EXPECT_TRUE(finished);
    turnFor(300);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(WebMessagesWindowTest, TheShareSheetOffersMailTheBrowserTheClipboardAndThePostingServices)
{
    platform::ShareRequest request;
    request.subject = "My DJ set on quib";
    request.link = platform::URL::fromString("https://open.example/playlist/abc");
    request.texts = {{platform::ShareChannel::message, "Listen to my DJ set “Tom & Jerry”:"}};
    platform::DesktopShareSheet::shared().share(QBTShareSheetFactory::sharingRequestWithItems(request));
    // The sheet arrives as an alert, through the alert presenter that SetUp installed.
    ASSERT_TRUE(turnUntil([&] { return alerts->currentAlert() != nullptr; }));
    keepShot("share-sheet.png");
    const Ref<platform::AlertView> alert = alerts->currentAlert();
    // Compares the order as well as the titles; the cancel button is not among them.
    EXPECT_EQ(alert->otherButtonTitles(), (std::vector<std::string>{"Send by Mail", "Open Link", "Copy Link", "Facebook", "Twitter"}));
    alert->clickButtonAtIndex(alert->cancelButtonIndex());
    EXPECT_TRUE(desktop.opened().empty());
}

}  // namespace webmessageswindowtests
