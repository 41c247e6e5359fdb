#include "Classes/iOS/screens/QBTMainViewController.h"

#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/decks/QBScratchingEvent.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTThemePanelViewController.h"
#include "Classes/iOS/screens/DJTAbstractDeckViewController.h"
#include "Classes/iOS/screens/DJTAutomixPanelController.h"
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"
#include "Classes/iOS/screens/DJTInfoPanelViewController.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTPortraitViewController.h"
#include "Classes/iOS/screens/DJTRecordingPanelController.h"
#include "Classes/iOS/screens/DJTSettingsPanelController.h"
#include "Classes/iOS/screens/QBTMidiDevicesViewController.h"
#include "Classes/midi/QBMidiConfigurationController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/QBAudioController.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"

#include <algorithm>

namespace {

/// The root's view: fits its content whenever the window changes size.
class MainRootView final : public platform::View {
public:
    explicit MainRootView(platform::Weak<QBTMainViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        if (const auto controller = _controller.lock()) controller->layoutContent();
    }

private:
    platform::Weak<QBTMainViewController> _controller;
};

}  // namespace

const platform::ClassInfo& QBTMainViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTMainViewController>("QBTMainViewController",
                                                                                  DJTDisplayLinkViewController::staticClassInfo());
    return info;
}

QBTMainViewController::~QBTMainViewController() = default;

platform::Ref<DJTLandscapeViewController> QBTMainViewController::landscapeViewController()
{
    return nullptr;
}

platform::Ref<DJTPortraitViewController> QBTMainViewController::portraitViewController()
{
    return nullptr;
}

platform::Ref<platform::ViewController> QBTMainViewController::currentViewController()
{
    if (m_isShowingPortraitView) return portraitViewController();
    return landscapeViewController();
}

DJTContentViewController* QBTMainViewController::currentContentViewController()
{
    if (m_isShowingPortraitView) return portraitViewController().get();
    return landscapeViewController().get();
}

void QBTMainViewController::willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation, double)
{
    m_currentInterfaceOrientation = orientation;
}

platform::Ref<platform::View> QBTMainViewController::turntableView(int turntable)
{
    DJTContentViewController* content = currentContentViewController();
    return content ? content->turntableView(turntable) : nullptr;
}

platform::Ref<platform::View> QBTMainViewController::vinylAnimationContentView(int turntable)
{
    DJTContentViewController* content = currentContentViewController();
    return content ? content->vinylAnimationContentView(turntable) : nullptr;
}

platform::Ref<platform::View> QBTMainViewController::vinylAnimationTurntableView(int turntable)
{
    if (m_isAnimatingViewTransition) return nullptr;
    DJTContentViewController* content = currentContentViewController();
    return content ? content->vinylAnimationTurntableView(turntable) : nullptr;
}

platform::Rect QBTMainViewController::libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view)
{
    DJTContentViewController* content = currentContentViewController();
    return content ? content->libraryButtonRectForTurntableNrInView(turntable, view) : platform::Rect{};
}

void QBTMainViewController::toggleSampler()
{
    if (DJTContentViewController* content = currentContentViewController()) content->showSamplerAnimated(!content->isShowingSampler(), true);
}

void QBTMainViewController::toggleWaveformView()
{
    if (DJTContentViewController* content = currentContentViewController())
        content->showWaveformViewAnimated(!content->isShowingWaveformView(), true);
}

std::int32_t QBTMainViewController::turntableNumberAtWindowPoint(platform::Point point)
{
    const auto contains = [point](const platform::View& view) { return view.bounds().contains(view.convertPointFromView(point, nullptr)); };
    if (m_isShowingPortraitView) {
        const auto portrait = portraitViewController();
        const auto deck = portrait && portrait->isViewLoaded() ? portrait->currentDeckViewController() : nullptr;
        return deck && deck->isViewLoaded() && contains(*deck->view()) ? deck->turntableNumber() : 0;
    }
    const auto landscape = landscapeViewController();
    if (!landscape || !landscape->isViewLoaded()) return 0;
    for (std::int32_t turntable = 1; turntable <= 2; ++turntable) {
        const auto& controller = landscape->turntableViewController(turntable);
        if (!controller || !controller->isViewLoaded()) continue;
        if (contains(*controller->view())) return turntable;
        for (const platform::Ref<DJWaveFormView>& strip : {landscape->waveForm(turntable), landscape->overview(turntable)})
            if (strip && contains(*strip)) return turntable;
    }
    return 0;
}

double QBTMainViewController::scaleForSize(platform::Size size)
{
    const double shorter = std::min(size.width, size.height);
    return shorter > 0.0 ? shorter / kLayoutWidth : 1.0;
}

void QBTMainViewController::loadView()
{
    auto root = platform::make<MainRootView>(platform::Weak<QBTMainViewController>(this));
    root->setFrame({0.0, 0.0, 1024.0, 768.0});
    root->setBackgroundColor(platform::Color::blackColor());
    m_contentView = platform::make<platform::View>(platform::Rect{0.0, 0.0, 1024.0, 768.0});
    m_contentView->setBackgroundColor(platform::Color::blackColor());
    root->addSubview(m_contentView);
    setView(root);
}

void QBTMainViewController::viewDidLoad()
{
    QBSingletonController::registerSharedInstanceForClass(platform::retained(this), classInfo());
    m_midiConfigurationShow = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiConfigurationController::kShowNotification, nullptr,
        [weak = platform::Weak<QBTMainViewController>(this)](const platform::Notification& notification) {
            const auto self = weak.lock();
            const auto screen = platform::dynamicRefCast<platform::ViewController>(notification.object);
            if (self && screen) self->showMidiConfigurationScreen(screen);
        });
    embedCurrentViewController();
    DJTDisplayLinkViewController::viewDidLoad();
}

void QBTMainViewController::embedCurrentViewController()
{
    const auto current = currentViewController();
    if (!current) return;
    addChildViewController(current);
    m_contentView->addSubview(current->view());
    layoutContent();
}

void QBTMainViewController::layoutContent()
{
    if (!isViewLoaded() || !m_contentView) return;
    const platform::Size size = view()->bounds().size();
    const double scale = scaleForSize(size);
    m_contentView->setTransform(platform::AffineTransform::identity());
    m_contentView->setBounds({0.0, 0.0, size.width / scale, size.height / scale});
    m_contentView->setTransform(platform::AffineTransform::scale(scale, scale));
    m_contentView->setCenter({size.width / 2.0, size.height / 2.0});
    for (const auto& child : childViewControllers())
        if (child->isViewLoaded()) child->view()->setFrame(m_contentView->bounds());
    const platform::InterfaceOrientation orientation = platform::interfaceOrientationForSize(size);
    if (orientation == platform::InterfaceOrientation::unknown || m_isAnimatingViewTransition) return;
    if (m_currentInterfaceOrientation == platform::InterfaceOrientation::unknown) m_currentInterfaceOrientation = orientation;
    // A window made taller than wide (or back) turns, as a tablet does; off screen at once.
    if (platform::isPortrait(orientation) != m_isShowingPortraitView)
        willRotateToInterfaceOrientation(orientation, m_isOnScreen ? kRotationDuration : 0.0);
}

void QBTMainViewController::viewWillAppear(bool animated)
{
    m_isOnScreen = true;
    DJTDisplayLinkViewController::viewWillAppear(animated);
    if (const auto current = currentViewController()) current->viewWillAppear(animated);
}

void QBTMainViewController::viewDidAppear(bool animated)
{
    DJTDisplayLinkViewController::viewDidAppear(animated);
    if (const auto current = currentViewController()) current->viewDidAppear(animated);
    if (m_didPostShowMainWindowNotification) return;
    platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), this);
    m_didPostShowMainWindowNotification = true;
}

void QBTMainViewController::viewWillDisappear(bool animated)
{
    m_isOnScreen = false;
    if (const auto current = currentViewController()) current->viewWillDisappear(animated);
    DJTDisplayLinkViewController::viewWillDisappear(animated);
}

void QBTMainViewController::viewDidDisappear(bool animated)
{
    if (const auto current = currentViewController()) current->viewDidDisappear(animated);
    DJTDisplayLinkViewController::viewDidDisappear(animated);
}

void QBTMainViewController::displayLinkCallback(platform::DisplayLink*)
{
    if (_isUpdatingMeteringAndSliceValuesInModel) return;
    _isUpdatingMeteringAndSliceValuesInModel = true;
    const platform::Ref<QBTMainViewController> keep = platform::retained(this);
    platform::DispatchQueue::global(platform::QueuePriority::background).async([keep] {
        platform::DispatchQueue::main().async([keep] {
            if (const auto audio = QBAudioController::existingInstance()) {
                audio->updateMeteringInModel();
                audio->updateSliceInModel();
            }
            keep->_isUpdatingMeteringAndSliceValuesInModel = false;
        });
    });
}

// MARK: panels

namespace {

/// A navigation controller over `panel`, sized as the panel sizes itself once its view is made.
platform::Ref<platform::NavigationController> panelNavigation(const platform::Ref<platform::ViewController>& panel)
{
    auto navigation = platform::make<platform::NavigationController>(panel);
    panel->view();
    navigation->setPreferredContentSize(panel->preferredContentSize());
    return navigation;
}

void presentPanel(QBTPopoverPresenter::ContentFactory content, platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (presenter) presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(std::move(content), rect, view, arrows, false);
}

}  // namespace

// MARK: scratching on the waveforms

namespace {

/// How quickly the scratching engine follows a hand on a waveform.
constexpr float kWaveformScratchingAcceleration = 0.58f;

QBScratchingEvent waveformScratchingEvent(double midiValue)
{
    QBScratchingEvent event = QBScratchingEvent::event();
    event.midiValue = midiValue;
    event.rotaryAcceleration = kWaveformScratchingAcceleration;
    return event;
}

}  // namespace

void QBTMainViewController::showSettingsPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view,
                                                                                   std::uint64_t arrows)
{
    presentPanel([]() -> platform::Ref<platform::ViewController> {
        return panelNavigation(platform::make<DJTSettingsPanelController>());
    }, rect, view, arrows);
    QBTAnalyticsController::logEvent(4);
}

void QBTMainViewController::showInfoPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view,
                                                                               std::uint64_t arrows)
{
    presentPanel([]() -> platform::Ref<platform::ViewController> {
        return panelNavigation(platform::make<DJTInfoPanelViewController>());
    }, rect, view, arrows);
    QBTAnalyticsController::logEvent(5);
}

void QBTMainViewController::showThemePanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view,
                                                                                std::uint64_t arrows)
{
    presentPanel([]() -> platform::Ref<platform::ViewController> {
        auto navigation = panelNavigation(platform::make<DJTSettingsPanelController>());
        navigation->pushViewController(platform::make<DJTThemePanelViewController>(), false);
        return navigation;
    }, rect, view, arrows);
}

void QBTMainViewController::showMidiConfigurationScreen(const platform::Ref<platform::ViewController>& screen)
{
    DJTContentViewController* content = currentContentViewController();
    const platform::Ref<platform::View> button = content ? content->settingsButton() : nullptr;
    if (!button) return;
    const platform::Rect box = button->bounds();
    presentPanel([screen]() -> platform::Ref<platform::ViewController> {
        auto navigation = panelNavigation(platform::make<DJTSettingsPanelController>());
        // A screen shown before (its panel closed since) leaves its old stack.
        screen->removeFromParentViewController();
        navigation->pushViewController(platform::make<QBTMidiDevicesViewController>(), false);
        navigation->pushViewController(screen, false);
        navigation->setPreferredContentSize({400.0, 560.0 + platform::NavigationController::kBarHeight});
        return navigation;
    }, {box.x, box.y + 8, box.width, std::max(0.0, box.height - 16)}, *button, platform::PopoverArrow::up);
}

void QBTMainViewController::scratchingBegan(QBScratchingGestureRecognizer& recognizer)
{
    const auto view = recognizer.view();
    QBMidiTurntable* node = view ? QBMidiModel::applicationMidiModel().midiTurntableNumber(static_cast<int>(view->tag())) : nullptr;
    recognizer.setTarget(platform::retained(static_cast<platform::Object*>(node)));
    if (node) node->setScratchingMode(waveformScratchingEvent(127.0));
}

void QBTMainViewController::scratchingMovedByAngle(QBScratchingGestureRecognizer& recognizer, float amount)
{
    auto* node = dynamic_cast<QBMidiTurntable*>(recognizer.target().get());
    if (!node) return;
    const bool onWaveform = dynamic_cast<DJWaveFormView*>(recognizer.view().get()) != nullptr;
    node->setScratchingMove(waveformScratchingEvent(amount * (onWaveform ? 0.5 : 0.4)));
}

void QBTMainViewController::scratchingEnded(QBScratchingGestureRecognizer& recognizer)
{
    if (auto* node = dynamic_cast<QBMidiTurntable*>(recognizer.target().get())) node->setScratchingMode(waveformScratchingEvent(0.0));
    recognizer.setTarget(nullptr);
}

void QBTMainViewController::scratchingChangedMultitouch(QBScratchingGestureRecognizer&, bool multitouch)
{
    DJTControlModelValue::set("application.modifier", multitouch ? 127.0 : 0.0);
}

bool QBTMainViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::Touch& touch)
{
    const auto view = recognizer.view();
    if (const auto* waveform = dynamic_cast<const DJWaveFormView*>(view.get())) return waveform->isDetailShown();
    return touch.view() == view;
}

void QBTMainViewController::showRecordingPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    presentPanel([]() -> platform::Ref<platform::ViewController> { return panelNavigation(platform::make<DJTRecordingPanelController>()); },
                 rect, view, arrows);
}

void QBTMainViewController::showSpotifyPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    presentPanel([]() -> platform::Ref<platform::ViewController> {
        const auto panel = DJTHistorySessionPanelController::currentHistorySessionController();
        return panel ? panelNavigation(panel) : nullptr;
    }, rect, view, arrows);
}

void QBTMainViewController::showAutomixPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    presentPanel([]() -> platform::Ref<platform::ViewController> { return panelNavigation(platform::make<DJTAutomixPanelController>()); },
                 rect, view, arrows);
}
