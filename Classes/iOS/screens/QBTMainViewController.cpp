/*
 * Runs the root controller of the main window: it embeds one deck layout in a scaled content view
 * and passes questions about the decks on to it. One flag picks portrait or landscape, and the
 * getters that supply the layouts return null here, so the forwarding methods cope with having no
 * layout. Notifications, key observation and the display link drive the rest: metering, panels,
 * scratching on the MIDI model, device alerts and the swap to the docked layout. That swap and
 * layoutContent() share m_isAnimatingViewTransition, which keeps a turn of the window from
 * starting in the middle of a swap.
 */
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
#include "Classes/iOS/screens/DJTAudioDevicesPanelViewController.h"
#include "Classes/iOS/screens/DJTAutomixPanelController.h"
#include "Classes/iOS/screens/QBTControllerLogoAnimation.h"
#include "Classes/iOS/screens/DJTHistorySessionPanelController.h"
#include "Classes/iOS/screens/DJTInfoPanelViewController.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTPortraitMidiTransitionViewController.h"
#include "Classes/iOS/screens/DJTPortraitMidiViewController.h"
#include "Classes/iOS/screens/DJTPortraitViewController.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/iOS/app/QBTAppDelegate.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiDevice.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"
#include "Classes/iOS/screens/DJTRecordingPanelController.h"
#include "Classes/iOS/screens/DJTSettingsPanelController.h"
#include "Classes/iOS/screens/QBTMidiDevicesViewController.h"
#include "Classes/midi/QBMidiConfigurationController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/core/QBViewControllerPresentation.h"
#include "Classes/model/DJTAudioController.h"
#include "Classes/model/QBAudioController.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"

#include <algorithm>
#include <stdexcept>

namespace {

/// The root's view: fits its content whenever the window changes size.
class MainRootView final : public platform::View {
public:
    // The controller holds this view through setView(), so the way back is weak; a strong
    // reference would keep both alive for good.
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
    // Built on the first call and kept for the life of the program; the second argument links it
    // to the parent class's description.
    static const auto info = platform::ClassInfo::describe<QBTMainViewController>("QBTMainViewController",
                                                                                  DJTDisplayLinkViewController::staticClassInfo());
    return info;
}

// Defined here, where the classes that the header only declares are complete.
QBTMainViewController::~QBTMainViewController() = default;

platform::Ref<DJTLandscapeViewController> QBTMainViewController::landscapeViewController()
{
    // Null is a valid answer that callers must check for: embedCurrentViewController() then embeds
    // nothing and the appearance methods skip their forwarding.
    return nullptr;
}

platform::Ref<DJTPortraitViewController> QBTMainViewController::portraitViewController()
{
    return nullptr;
}

platform::Ref<platform::ViewController> QBTMainViewController::currentViewController()
{
    // The flag alone decides, not the window's present shape, so a subclass that swaps layouts has
    // to update it through setShowingPortraitView() for this and the forwarding methods to follow.
    if (m_isShowingPortraitView) return portraitViewController();
    return landscapeViewController();
}

DJTContentViewController* QBTMainViewController::currentContentViewController()
{
    // The pointer is borrowed: the reference returned by the getter ends with this statement, so
    // the concrete class has to keep the layout alive itself. Use the result at once and don't
    // store it.
    if (m_isShowingPortraitView) return portraitViewController().get();
    return landscapeViewController().get();
}

platform::Ref<DJTPortraitMidiViewController> QBTMainViewController::portraitMidiViewController()
{
    return nullptr;
}

bool QBTMainViewController::prefersStatusBarHidden()
{
    DJTContentViewController* content = currentContentViewController();
    return content && content->prefersStatusBarHidden();
}

bool QBTMainViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) const
{
    throw std::logic_error(platform::format("Abstract -[%@ %@] must be overridden in subclass", classInfo().name(),
                                            std::string("shouldAutorotateToInterfaceOrientation:")));
}

void QBTMainViewController::willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation, double)
{
    // Only records the orientation. The showing-portrait flag is left as it was, so swapping the
    // layouts and updating that flag is the override's work.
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
    // During a swap two layouts are involved, so no turntable view is offered for a vinyl
    // animation until the swap has ended.
    if (m_isAnimatingViewTransition) return nullptr;
    DJTContentViewController* content = currentContentViewController();
    return content ? content->vinylAnimationTurntableView(turntable) : nullptr;
}

platform::Rect QBTMainViewController::libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view)
{
    DJTContentViewController* content = currentContentViewController();
    // Without a layout the answer is an empty rectangle at the origin, not an error.
    return content ? content->libraryButtonRectForTurntableNrInView(turntable, view) : platform::Rect{};
}

void QBTMainViewController::toggleSampler()
{
    // The new state is the opposite of what the layout itself reports, so no second copy of it is
    // kept here that could drift.
    if (DJTContentViewController* content = currentContentViewController()) content->showSamplerAnimated(!content->isShowingSampler(), true);
}

void QBTMainViewController::toggleWaveformView()
{
    if (DJTContentViewController* content = currentContentViewController())
        content->showWaveformViewAnimated(!content->isShowingWaveformView(), true);
}

std::int32_t QBTMainViewController::turntableNumberAtWindowPoint(platform::Point point)
{
    // The null view stands for window coordinates, so the point is converted from the window into
    // each view's own space, which also undoes the content view's scale.
    const auto contains = [point](const platform::View& view) { return view.bounds().contains(view.convertPointFromView(point, nullptr)); };
    if (m_isShowingPortraitView) {
        const auto portrait = portraitViewController();
        // Portrait has one current deck, so only that deck's view is tested. Checking
        // isViewLoaded() first keeps a mere hit test from making views.
        const auto deck = portrait && portrait->isViewLoaded() ? portrait->currentDeckViewController() : nullptr;
        return deck && deck->isViewLoaded() && contains(*deck->view()) ? deck->turntableNumber() : 0;
    }
    const auto landscape = landscapeViewController();
    if (!landscape || !landscape->isViewLoaded()) return 0;
    // Deck 1's view and both its strips are tested before anything of deck 2, so where areas
    // overlap the lower number wins. A deck whose view isn't loaded is skipped together with its
    // strips.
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
    // A window of 1024 by 768 gives 768 / 768 = 1, one of 1536 by 2048 gives 2. An empty size
    // answers 1, because layoutContent() divides by the result.
    return shorter > 0.0 ? shorter / kLayoutWidth : 1.0;
}

void QBTMainViewController::loadView()
{
    auto root = platform::make<MainRootView>(platform::Weak<QBTMainViewController>(this));
    // At this starting size the scale is 1 and the shape is landscape, which agrees with the
    // initial value of m_isShowingPortraitView, so a first layout at this size asks for no turn.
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
    // The handler holds the root weakly, so being registered doesn't keep it alive, and a
    // notification whose object is no view controller is ignored.
    m_midiConfigurationShow = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiConfigurationController::kShowNotification, nullptr,
        [weak = platform::Weak<QBTMainViewController>(this)](const platform::Notification& notification) {
            const auto self = weak.lock();
            const auto screen = platform::dynamicRefCast<platform::ViewController>(notification.object);
            if (self && screen) self->showMidiConfigurationScreen(screen);
        });
    observeMidiDevices();
    // The audio controller the program made at launch; without one (a screen on its own)
    // there are no outputs to choose.
    if (const auto audio = platform::dynamicRefCast<DJTAudioController>(QBAudioController::existingInstance()))
        m_multiRouteAudioObservation = audio->observe(
            platform::KeyPath(DJTAudioController::kMultiRouteAudioEnabled.name()), platform::Observe::oldValue | platform::Observe::newValue,
            [weak = platform::Weak<QBTMainViewController>(this)](const platform::Change& change) {
                if (const auto root = weak.lock()) root->multiRouteAudioEnabledDidChange(change);
            });
    embedCurrentViewController();
    DJTDisplayLinkViewController::viewDidLoad();
}

void QBTMainViewController::embedCurrentViewController()
{
    // With no layout the black content view simply stays empty.
    const auto current = currentViewController();
    if (!current) return;
    // The layout has to be a child before layoutContent() runs, since that method gives frames to
    // the child controllers' views.
    addChildViewController(current);
    m_contentView->addSubview(current->view());
    layoutContent();
}

void QBTMainViewController::layoutContent()
{
    // Can be called before loadView() has finished or with no view at all; asking view() first
    // could load it as a side effect.
    if (!isViewLoaded() || !m_contentView) return;
    const platform::Size size = view()->bounds().size();
    const double scale = scaleForSize(size);
    // The transform is cleared before the new geometry is set, then applied again. For a root of
    // 1536 by 1152 the scale is 1.5: the bounds become 1024 by 768, the transform enlarges them to
    // 1536 by 1152, and the centre at 768, 576 makes them cover the root exactly.
    m_contentView->setTransform(platform::AffineTransform::identity());
    m_contentView->setBounds({0.0, 0.0, size.width / scale, size.height / scale});
    m_contentView->setTransform(platform::AffineTransform::scale(scale, scale));
    m_contentView->setCenter({size.width / 2.0, size.height / 2.0});
    // Children are laid out in the unscaled space of the content view, so they see a shorter side
    // of 768 points whatever the window's size.
    for (const auto& child : childViewControllers())
        if (child->isViewLoaded()) child->view()->setFrame(m_contentView->bounds());
    const platform::InterfaceOrientation orientation = platform::interfaceOrientationForSize(size);
    // A shape that gives no orientation can't choose a layout, and a running swap must not be
    // joined by a second one. The scaling above has been applied in both cases.
    if (orientation == platform::InterfaceOrientation::unknown || m_isAnimatingViewTransition) return;
    // The first known orientation is stored directly. The test that follows compares the window's
    // shape with the layout flag, not with this value, so a window that opens taller than wide
    // still asks for the turn.
    if (m_currentInterfaceOrientation == platform::InterfaceOrientation::unknown) m_currentInterfaceOrientation = orientation;
    // A window made taller than wide (or back) turns, as a tablet does; off screen at once.
    if (platform::isPortrait(orientation) != m_isShowingPortraitView)
        willRotateToInterfaceOrientation(orientation, m_isOnScreen ? kRotationDuration : 0.0);
}

void QBTMainViewController::viewWillAppear(bool animated)
{
    // Set before anything is forwarded, so a layout pass caused by the appearance already counts
    // as on screen and a turn gets its cross-fade.
    m_isOnScreen = true;
    DJTDisplayLinkViewController::viewWillAppear(animated);
    // The layout on screen is told by hand: after the root when appearing, before the root when
    // disappearing.
    if (const auto current = currentViewController()) current->viewWillAppear(animated);
}

void QBTMainViewController::viewDidAppear(bool animated)
{
    DJTDisplayLinkViewController::viewDidAppear(animated);
    if (const auto current = currentViewController()) current->viewDidAppear(animated);
    // The root can appear many times, but the notification goes out once per instance, after both
    // the root and its layout have been told that they appeared.
    if (m_didPostShowMainWindowNotification) return;
    platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), this);
    m_didPostShowMainWindowNotification = true;
}

void QBTMainViewController::viewWillDisappear(bool animated)
{
    // Cleared first, so a turn that comes while the root is leaving is made with a duration of 0
    // instead of a fade nobody sees.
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
    // A tick that comes while an update is pending is dropped, not queued, so slow updates can't
    // pile up. At 60 refreshes a second the frame interval of 4 allows at most 15 updates a
    // second.
    if (_isUpdatingMeteringAndSliceValuesInModel) return;
    _isUpdatingMeteringAndSliceValuesInModel = true;
    // The strong reference keeps the root alive until the flag has been cleared at the end of the
    // pending update.
    const platform::Ref<QBTMainViewController> keep = platform::retained(this);
    // The background queue does no work on the model; it only delays the update until that
    // low-priority queue gets a turn. The model writes and the flag stay on the main queue.
    platform::DispatchQueue::global(platform::QueuePriority::background).async([keep] {
        platform::DispatchQueue::main().async([keep] {
            if (const auto audio = QBAudioController::existingInstance()) {
                audio->updateMeteringInModel();
                audio->updateSliceInModel();
            }
            // Runs with or without an audio controller; if it were skipped, the tick handler would
            // return early for good and the meters would stand still.
            keep->_isUpdatingMeteringAndSliceValuesInModel = false;
        });
    });
}

// MARK: panels

namespace {

/// A navigation controller over `panel`, sized as the panel sizes itself once its view is made:
/// a panel that sizes its stack (bar included) keeps that size, else the stack takes the panel's.
platform::Ref<platform::NavigationController> panelNavigation(const platform::Ref<platform::ViewController>& panel)
{
    auto navigation = platform::make<platform::NavigationController>(panel);
    // Called for its effect: the view has to be loaded before the size is read on the next line,
    // because a panel may set its size only then.
    panel->view();
    if (navigation->preferredContentSize() == platform::Size{}) navigation->setPreferredContentSize(panel->preferredContentSize());
    return navigation;
}

// Takes a factory instead of a finished panel, so when there is no presenter no panel is built at
// all.
void presentPanel(QBTPopoverPresenter::ContentFactory content, platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (presenter) presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(std::move(content), rect, view, arrows, false);
}

}  // namespace

// MARK: several outputs at once

void QBTMainViewController::multiRouteAudioEnabledDidChange(const platform::Change& change)
{
    const bool enabled = change.newValue.toBool();
    // A report that repeats the old value is ignored, for example true after true, which would
    // otherwise present a second setup. A missing old value counts as a change.
    if (!change.oldValue.isNoneOrNull() && change.oldValue.toBool() == enabled) return;
    if (!enabled) {
        // The check keeps this from closing some other screen that happens to be presented when
        // the setting goes off.
        if (shownAudioDevicesPanel()) dismissViewControllerAnimated(true);
        return;
    }
    auto panel = platform::make<DJTAudioDevicesPanelViewController>();
    // The button sends its action to this root, where canPerformAction() and performAction() pick
    // it up by name.
    panel->navigationItem()->setRightBarButtonItem(platform::make<platform::BarButtonItem>(
        platform::LocalizedStrings::main().localizedString("Done"), platform::BarButtonItem::Style::done, this,
        std::string(kDismissAudioDevicesPanelAction)));
    auto navigation = platform::make<platform::NavigationController>(panel);
    navigation->setModalPresentationStyle(platform::ModalPresentationStyle::formSheet);
    QBViewControllerPresentation::safelyPresentModalViewControllerAnimated(*this, navigation, true);
}

platform::Ref<DJTAudioDevicesPanelViewController> QBTMainViewController::shownAudioDevicesPanel() const
{
    // Worked out from what is presented now instead of from a stored pointer, so it stays right
    // however the setup was closed. The first controller of the stack is tested, so the setup is
    // still found when another screen has been pushed over it.
    const auto navigation = platform::dynamicRefCast<platform::NavigationController>(presentedViewController());
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    return platform::dynamicRefCast<DJTAudioDevicesPanelViewController>(navigation->viewControllers().front());
}

bool QBTMainViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    // The action is available only while the setup is up; any other action is left to the parent
    // class.
    if (action == kDismissAudioDevicesPanelAction) return static_cast<bool>(shownAudioDevicesPanel());
    return DJTDisplayLinkViewController::canPerformAction(action, sender);
}

void QBTMainViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action != kDismissAudioDevicesPanelAction) return DJTDisplayLinkViewController::performAction(action, sender);
    // Checked again here, since the action could be performed without canPerformAction() having
    // been asked, and dismissing blindly could close a different screen.
    if (shownAudioDevicesPanel()) dismissViewControllerAnimated(true);
}

// MARK: scratching on the waveforms

namespace {

/// How quickly the scratching engine follows a hand on a waveform.
constexpr float kWaveformScratchingAcceleration = 0.58f;

// Wraps a number for the turntable node. The same field serves two uses: 127 and 0 switch
// scratching mode on and off, while in a move it carries the scaled amount.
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
        // Pushed after panelNavigation() has fixed the size, so a stack without a size of its own
        // takes that of the settings panel underneath, not of the theme panel.
        navigation->pushViewController(platform::make<DJTThemePanelViewController>(), false);
        return navigation;
    }, rect, view, arrows);
}

void QBTMainViewController::showMidiConfigurationScreen(const platform::Ref<platform::ViewController>& screen)
{
    DJTContentViewController* content = currentContentViewController();
    // The settings button is the popover's anchor, so without a layout or without that button the
    // request is dropped.
    const platform::Ref<platform::View> button = content ? content->settingsButton() : nullptr;
    if (!button) return;
    // The anchor is the button's own bounds, 8 points shorter at the top and at the bottom. A
    // button 44 points high gives a rectangle from 8 to 36, that is 28 high; one lower than 16
    // points gets a height of 0, not a negative one.
    const platform::Rect box = button->bounds();
    presentPanel([screen]() -> platform::Ref<platform::ViewController> {
        auto navigation = panelNavigation(platform::make<DJTSettingsPanelController>());
        // A screen shown before (its panel closed since) leaves its old stack.
        screen->removeFromParentViewController();
        navigation->pushViewController(platform::make<QBTMidiDevicesViewController>(), false);
        navigation->pushViewController(screen, false);
        // Replaces the size that panelNavigation() took from the settings panel. The bar's height
        // is added because the stack's size includes the bar, which leaves 560 points for the
        // screen.
        navigation->setPreferredContentSize({400.0, 560.0 + platform::NavigationController::kBarHeight});
        return navigation;
    }, {box.x, box.y + 8, box.width, std::max(0.0, box.height - 16)}, *button, platform::PopoverArrow::up);
}

void QBTMainViewController::scratchingBegan(QBScratchingGestureRecognizer& recognizer)
{
    const auto view = recognizer.view();
    // The view's tag is the deck number. The node found for it is stored as the recognizer's
    // target, so the later callbacks of the same gesture reach the same deck without another
    // lookup.
    QBMidiTurntable* node = view ? QBMidiModel::applicationMidiModel().midiTurntableNumber(static_cast<int>(view->tag())) : nullptr;
    recognizer.setTarget(platform::retained(static_cast<platform::Object*>(node)));
    if (node) node->setScratchingMode(waveformScratchingEvent(127.0));
}

void QBTMainViewController::scratchingMovedByAngle(QBScratchingGestureRecognizer& recognizer, float amount)
{
    auto* node = dynamic_cast<QBMidiTurntable*>(recognizer.target().get());
    // No node was found at the start, or the gesture has ended already; the move is ignored.
    if (!node) return;
    const bool onWaveform = dynamic_cast<DJWaveFormView*>(recognizer.view().get()) != nullptr;
    // The same gesture moves further on a waveform than on another view: an amount of 10 becomes 5
    // there and 4 elsewhere.
    node->setScratchingMove(waveformScratchingEvent(amount * (onWaveform ? 0.5 : 0.4)));
}

void QBTMainViewController::scratchingEnded(QBScratchingGestureRecognizer& recognizer)
{
    // The mode is switched off on the node stored at the beginning, and only then is the target
    // cleared. In the reverse order the node would be lost and its scratching mode left on.
    if (auto* node = dynamic_cast<QBMidiTurntable*>(recognizer.target().get())) node->setScratchingMode(waveformScratchingEvent(0.0));
    recognizer.setTarget(nullptr);
}

void QBTMainViewController::scratchingChangedMultitouch(QBScratchingGestureRecognizer&, bool multitouch)
{
    // The key is application-wide, so a second finger on one deck's view sets the modifier for the
    // whole program, not for that deck.
    DJTControlModelValue::set("application.modifier", multitouch ? 127.0 : 0.0);
}

bool QBTMainViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::Touch& touch)
{
    const auto view = recognizer.view();
    if (const auto* waveform = dynamic_cast<const DJWaveFormView*>(view.get())) return waveform->isDetailShown();
    // A touch that lands on a subview is refused here, so controls lying on the view keep their
    // own touches.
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
        // Shows the current history session controller, an existing object, where the other panels
        // are made anew each time. The factory returns null if there is none.
        const auto panel = DJTHistorySessionPanelController::currentHistorySessionController();
        return panel ? panelNavigation(panel) : nullptr;
    }, rect, view, arrows);
}

void QBTMainViewController::showAutomixPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows)
{
    presentPanel([]() -> platform::Ref<platform::ViewController> { return panelNavigation(platform::make<DJTAutomixPanelController>()); },
                 rect, view, arrows);
}

// MARK: the docked controller and the MIDI device notices

namespace {

std::string localized(const std::string& key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but white space gives an empty string; without this return substr() would
    // throw on a start of npos. For " Deck " the first kept index is 1 and the last 4, so 4
    // characters are copied.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

/// `format` with its one "%@" replaced by `argument`.
std::string formatted(const std::string& format, const std::string& argument)
{
    // The argument is inserted as plain text, so a device name that itself contains a percent sign
    // is not read as a format. A format without the marker comes back unchanged.
    const auto at = format.find("%@");
    return at == std::string::npos ? format : format.substr(0, at) + argument + format.substr(at + 2);
}

// Drawing a layout as one bitmap makes a fade cheaper and keeps overlapping views from showing
// through each other. It has to be switched off again afterwards, or each change inside the layout
// would redraw the whole bitmap.
void setRasterized(const platform::Ref<platform::ViewController>& controller, bool rasterized)
{
    if (!controller || !controller->isViewLoaded()) return;
    const auto layer = controller->view()->layer();
    layer->setShouldRasterize(rasterized);
    // The bitmap needs the screen's scale, as a layer's default of 1 would look blurred on a
    // denser screen.
    if (rasterized) layer->setRasterizationScale(platform::Screen::mainScale());
}

}  // namespace

void QBTMainViewController::observeMidiDevices()
{
    // The stored tokens double as the sign that observing has begun, so a second call can't
    // register the handlers twice.
    if (!m_midiNotifications.empty()) return;
    const platform::Weak<QBTMainViewController> weak(this);
    auto& center = platform::NotificationCenter::defaultCenter();
    m_midiNotifications.push_back(center.addObserver(QBMidiDevice::kConfigurationChangedNotification, nullptr, [weak](const platform::Notification&) {
        if (const auto root = weak.lock()) root->midiDeviceConfigurationChanged();
    }));
    m_midiNotifications.push_back(center.addObserver(kRunLogoAnimationNotification, nullptr, [weak](const platform::Notification& notification) {
        const platform::Ref<platform::Image> image = platform::dynamicRefCast<platform::Image>(notification.object);
        if (!image) return;
        // On the next turn of the main loop.
        platform::DispatchQueue::main().async([weak, image] {
            if (const auto root = weak.lock()) root->runLogoAnimationWithImage(image);
        });
    }));
}

void QBTMainViewController::midiDeviceConfigurationChanged()
{
    const auto& devices = QBMidiController::sharedMidiController().devices();
    // An empty device list gives false, so unplugging the last device also leads back from the
    // docked layout.
    const bool docked = std::any_of(devices.begin(), devices.end(), [](const platform::Ref<QBMidiDevice>& device) {
        return static_cast<std::uint32_t>(device->usbID()) == kDockingControllerUSBID;
    });
    // The mode changes before the alert is shown, because the swap dismisses open alerts and would
    // take a new one away at once.
    setPortraitMidiMode(docked);
    showUnknownMidiDeviceAlert();
}

void QBTMainViewController::showUnknownMidiDeviceAlert()
{
    for (const platform::Ref<QBMidiDevice>& device : QBMidiController::sharedMidiController().devices()) {
        // One alert at most comes from each call, as the loop returns after showing it. The
        // configuration is checked afresh on each change, so a device that still qualifies is
        // reported again.
        if (device->isActive() || !device->hasOutput() || device->usbID() == 0) continue;
        const std::string name = trimmed(device->displayName());
        auto alert = platform::make<platform::AlertView>(localized("unknownMIDIDeviceTitle"), formatted(localized("unknownMIDIDeviceMsg"), name),
                                                         localized("Cancel"), std::vector<std::string>{localized("Learn more")});
        alert->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
        // The name and the USB ID travel with the alert, so the button handler can build the
        // address even if the device has been unplugged meanwhile.
        alert->setAssociatedValue("name", platform::Value(name));
        alert->setAssociatedValue("USBID", platform::Value(static_cast<std::int64_t>(device->usbID())));
        alert->show();
        return;
    }
}

std::string QBTMainViewController::midiDevicePageAddress(std::uint32_t usbID, const std::string& name)
{
    char id[16];
    // Upper-case hexadecimal without a prefix: 0x15E40029 becomes "15E40029". A 32-bit ID needs at
    // most 8 digits and the closing null, which fits the 16 characters.
    std::snprintf(id, sizeof id, "%lX", static_cast<unsigned long>(usbID));
    return QBAppUtilities::makerWebSite() + "/midi?usbid=" + id + "&name=" + QBAppUtilities::escapeStringForURLArgument(name);
}

void QBTMainViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    if (index != alert.firstOtherButtonIndex()) return;
    // The ID was stored as a 64-bit number; narrowing it gives back the 32 bits that the address
    // is built from.
    const auto usbID = static_cast<std::uint32_t>(alert.associatedValue("USBID").toInt64());
    const std::string address = midiDevicePageAddress(usbID, alert.associatedValue("name").toString());
    QBAppUtilities::openWebSite(QBAppUtilities::taggedURLForURLCampaign(address, "midi"));
}

// Tries the root's own view first, then the docked layout's root, and last the window remembered
// by setPortraitMidiMode(), which helps when neither view is in a window. The isViewLoaded() tests
// keep the question from loading a view.
platform::Ref<platform::Window> QBTMainViewController::hostWindow() const
{
    if (isViewLoaded())
        if (auto window = const_cast<QBTMainViewController*>(this)->view()->window()) return window;
    if (m_portraitMidiTransitionViewController && m_portraitMidiTransitionViewController->isViewLoaded())
        if (auto window = m_portraitMidiTransitionViewController->view()->window()) return window;
    return m_window.lock();
}

void QBTMainViewController::setPortraitMidiMode(bool on)
{
    // A request made during a swap is dropped, not remembered for later.
    if (m_isAnimatingViewTransition || on == m_portraitMidiMode) return;
    const platform::Ref<DJTPortraitMidiViewController> midi = portraitMidiViewController();
    const platform::Ref<platform::Window> window = hostWindow();
    // Nothing has been changed up to here, so without a docked layout or a window the call has no
    // effect.
    if (!midi || !window) return;
    // Remembered now because the root's view is about to leave the window and can't lead to it
    // afterwards.
    m_window = platform::Weak<platform::Window>(window.get());
    QBTAppDelegate* application = QBTAppDelegate::sharedAppDelegate();
    // Whatever lies over the window is closed without animation before the views below are
    // exchanged. With no application delegate only the popover can be reached.
    if (application) {
        application->dismissPopoverAnimated(false);
        application->dismissAlertsAnimated(false);
        application->dismissPanelsAnimated(false);
    } else if (const auto presenter = QBTPopoverPresenter::applicationPresenter().lock()) {
        presenter->dismissPopover(false);
    }
    // Fetched once, so the start and the completion of the swap deal with the same layout.
    const platform::Ref<platform::ViewController> layout = currentViewController();
    const platform::Ref<platform::ViewController> midiController = midi;
    const platform::Ref<platform::ViewController> outgoing = on ? layout : midiController;
    const platform::Ref<platform::ViewController> incoming = on ? midiController : layout;
    if (on) {
        if (application) application->setRootViewController(midiController);
        // Set at the start of docking but cleared only at the end of undocking, so
        // shouldAutorotate() says no during both swaps as well as between them.
        m_portraitMidiMode = true;
        // The transition root takes this root's place in the window.
        m_portraitMidiTransitionViewController = platform::make<DJTPortraitMidiTransitionViewController>();
        const platform::Ref<platform::View> transition = m_portraitMidiTransitionViewController->view();
        transition->setFrame(window->bounds());
        if (view()->superview() == window) window->insertSubviewBelow(transition, *view());
        else window->insertSubview(transition, 0);
        // The transition view was inserted directly below this view first, so it inherits the same
        // place among the window's subviews.
        view()->removeFromSuperview();
        midi->view()->setAlpha(0.0);
        m_portraitMidiTransitionViewController->addChildViewController(midiController);
        transition->addSubview(midi->view());
        m_portraitMidiTransitionViewController->layoutContent();
    } else {
        if (application) application->setRootViewController(platform::retained(static_cast<platform::ViewController*>(this)));
        const platform::Ref<platform::View> transition = m_portraitMidiTransitionViewController->view();
        // The same exchange in reverse: the root's view goes in below the transition view, which
        // is then removed, so the order of the window's other subviews is unchanged.
        window->insertSubviewBelow(view(), *transition);
        transition->removeFromSuperview();
        view()->setFrame(window->bounds());
        if (layout) {
            // The layout's view was taken out of the content view at the end of docking, so it has
            // to be put back with a frame that fits the present bounds.
            layout->view()->setFrame(m_contentView->bounds());
            m_contentView->addSubview(layout->view());
        }
        view()->setAlpha(0.0);
    }
    if (outgoing) outgoing->viewWillDisappear(true);
    if (incoming) incoming->viewWillAppear(true);
    setRasterized(outgoing, true);
    setRasterized(incoming, true);
    m_isAnimatingViewTransition = true;

    // The completion runs after this method has returned, so a strong reference keeps the root
    // alive until then.
    const platform::Ref<QBTMainViewController> keep = platform::retained(this);
    platform::View::animate(
        kPortraitMidiSwapDuration, [midi, on] { midi->view()->setAlpha(on ? 1.0 : 0.0); },
        [keep, on, midi, outgoing, incoming, application](bool) {
            // The hook runs first, while the transition flag is still set, and on the way back the
            // docked flag too. An override that calls setPortraitMidiMode() from here therefore
            // has no effect.
            keep->didChangePortraitMidiMode(on);
            setRasterized(outgoing, false);
            setRasterized(incoming, false);
            if (outgoing && outgoing->isViewLoaded()) outgoing->view()->removeFromSuperview();
            // The closing appearance calls match the viewWillDisappear() and viewWillAppear() sent
            // before the animation, and come after the outgoing view has left its parent.
            if (outgoing) outgoing->viewDidDisappear(true);
            if (incoming) incoming->viewDidAppear(true);
            if (!on) {
                // Undoes the addChildViewController() made when docking. The transition root is
                // dropped too, and the next docking makes a new one.
                midi->removeFromParentViewController();
                keep->m_portraitMidiTransitionViewController = nullptr;
            }
            if (application)
                application->setRootViewController(on ? platform::Ref<platform::ViewController>(midi)
                                                       : platform::retained(static_cast<platform::ViewController*>(keep.get())));
            // Both flags are cleared before the turn below, so an override of
            // willRotateToInterfaceOrientation() finds neither the docked mode nor a running swap
            // in its way. The turn is needed because the window may have changed shape while
            // docked.
            if (!on) keep->m_portraitMidiMode = false;
            keep->m_isAnimatingViewTransition = false;
            // Back in the window: the layout that suits its shape now, at once.
            if (!on && keep->isViewLoaded())
                keep->willRotateToInterfaceOrientation(platform::interfaceOrientationForSize(keep->view()->bounds().size()), 0.0);
            keep->view()->setAlpha(1.0);
        });
}

void QBTMainViewController::runLogoAnimationWithImage(const platform::Ref<platform::Image>& image)
{
    // Over whatever the window shows: this root, or the docked layout's root.
    const platform::Ref<platform::Window> window = hostWindow();
    if (!image || !window || window->subviews().empty()) return;
    // The first subview is the one furthest back, which is where the root's view or the docked
    // layout's root normally stands.
    const platform::Ref<platform::View> host = window->subviews().front();
    // The docked layout keeps to the upside-down portrait orientation; otherwise the window's
    // shape gives the orientation.
    const platform::InterfaceOrientation orientation = m_portraitMidiMode ? platform::InterfaceOrientation::portraitUpsideDown
                                                                          : platform::interfaceOrientationForSize(host->bounds().size());
    QBTControllerLogoAnimation::run(image, *host->layer(), orientation, m_portraitMidiMode);
}
