#include "Classes/iOS/decks/DJTWaveformViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTDeckTransportControls.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Classes/iOS/decks/DJTTurntableViewConfigs.h"
#include "Classes/iOS/decks/DJWaveFormVerticalView.h"
#include "Classes/iOS/decks/QBVerticalScratchingGestureRecognizer.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTLibraryButton.h"
#include "Classes/iOS/screens/DJTPellucor.h"
#include "Classes/iOS/screens/QBTMainViewController.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/Window.h"

#include <chrono>
#include <cmath>

const platform::ClassInfo& DJTWaveformViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTWaveformViewController>(
        "DJTWaveformViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

namespace {

/// Analytics: a deck's tools were opened.
constexpr std::int32_t kToolsOpenedEvent = 10;
/// The waveform's column and the buttons beside it, in points.
constexpr double kWaveformWidth = 300.0, kMeterWidth = 20.0, kSideButtonSize = 72.0;

/// A button with the skin's waveform-look images of `name` ("button-tools" and so on).
platform::Ref<platform::Button> skinButton(const std::string& name, platform::Rect frame, std::int64_t tag)
{
    auto button = platform::make<platform::Button>(frame);
    button->setTag(tag);
    using namespace platform::ControlState;
    button->setImage(DJTTurntableView::themedImageNamed(name + "-waveform.png"), normal);
    button->setImage(DJTTurntableView::themedImageNamed(name + "-pressed-waveform.png"), highlighted);
    button->setImage(DJTTurntableView::themedImageNamed(name + "-active-waveform.png"), selected);
    button->setImage(DJTTurntableView::themedImageNamed(name + "-active-pressed-waveform.png"), selected | highlighted);
    return button;
}

platform::Ref<platform::Image> firstImage(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (auto image = DJTTurntableView::themedImageNamed(name)) return image;
    return nullptr;
}

}  // namespace

DJTWaveformViewController::DJTWaveformViewController(std::int32_t turntableNumber, std::int32_t viewMode)
    : DJTAbstractDeckToolViewController(turntableNumber, viewMode)
{
}

DJTWaveformViewController::~DJTWaveformViewController()
{
    releaseViews();
}

std::string DJTWaveformViewController::waveformModeKey(std::int32_t turntable)
{
    return "DJTWaveformMode-" + std::to_string(turntable);
}

std::string DJTWaveformViewController::toolsOpenKey(std::int32_t turntable)
{
    return "DJTToolsOpenwaveform-" + std::to_string(turntable);
}

std::string DJTWaveformViewController::keyPath(std::string_view key) const
{
    return "turntable" + std::to_string(turntableNumber()) + "." + std::string(key);
}

void DJTWaveformViewController::loadView()
{
    const bool left = turntableNumber() != 2;
    auto view = platform::make<platform::View>(platform::Rect{0.0, 0.0, kDeckSize.width, kDeckSize.height});
    view->setBackgroundColor(platform::Color::clearColor());
    view->setOpaque(false);
    // The first subview is the background the waveform and the meter take their texture from.
    m_background = platform::make<platform::ImageView>(
        DJTTurntableView::themedImageNamed(left ? "background-waveform-left.png" : "background-waveform-right.png"));
    m_background->setFrame(view->bounds());
    m_background->setTag(kBackgroundTag);
    view->addSubview(m_background);
    m_transitionView = platform::make<platform::View>(view->bounds());
    m_transitionView->setBackgroundColor(platform::Color::clearColor());
    m_transitionView->setOpaque(false);
    m_transitionView->setUserInteractionEnabled(false);
    view->addSubview(m_transitionView);

    // Outer side: the tempo column; then the waveform, its meter towards the mixer and the
    // deck's buttons beyond it (mirrored for deck 2).
    const double column = left ? 0.0 : kDeckSize.width - DJTDeckTransportControls::kColumnWidth;
    const double waveformX = left ? 80.0 : kDeckSize.width - 80.0 - kWaveformWidth;
    const double meterX = left ? waveformX + kWaveformWidth + 4.0 : waveformX - 4.0 - kMeterWidth;
    const double sideX = left ? meterX + kMeterWidth + 6.0 : meterX - 6.0 - kSideButtonSize;
    m_waveformView = platform::make<DJWaveFormVerticalView>(platform::Rect{waveformX, 8.0, kWaveformWidth, 440.0});
    view->addSubview(m_waveformView);
    m_turntableMeetering = platform::make<DJTGLMeetering>(platform::Rect{meterX, 8.0, kMeterWidth, 440.0});
    view->addSubview(m_turntableMeetering);

    const auto library = firstImage({"button-addsong-frameless.png", "button-addsong.png"});
    m_libraryButton = platform::make<DJTLibraryButton>(platform::Rect{sideX, 8.0, kSideButtonSize, kSideButtonSize});
    m_libraryButton->setTag(kLibraryTag);
    m_libraryButton->setImage(library, platform::ControlState::normal);
    m_libraryButton->setImage(firstImage({"button-addsong-frameless-pressed.png", "button-addsong-pressed.png"}),
                              platform::ControlState::highlighted);
    view->addSubview(m_libraryButton);
    m_waveformModeButton = platform::make<platform::Button>(platform::Rect{sideX, 96.0, kSideButtonSize, 56.0});
    m_waveformModeButton->setTag(kWaveformModeTag);
    using namespace platform::ControlState;
    m_waveformModeButton->setImage(DJTTurntableView::themedImageNamed("button-waveform.png"), normal);
    m_waveformModeButton->setImage(DJTTurntableView::themedImageNamed("button-waveform-pressed.png"), highlighted);
    m_waveformModeButton->setImage(DJTTurntableView::themedImageNamed("button-waveform-active.png"), selected);
    m_waveformModeButton->setImage(DJTTurntableView::themedImageNamed("button-waveform-active-pressed.png"), selected | highlighted);
    view->addSubview(m_waveformModeButton);
    m_keyLockButton = skinButton("button-keylock", {sideX, 164.0, kSideButtonSize, 56.0}, kKeyLockTag);
    view->addSubview(m_keyLockButton);
    m_toolsButton = skinButton("button-tools", {sideX, 392.0, kSideButtonSize, 56.0}, kToolsTag);
    view->addSubview(m_toolsButton);

    m_controls = platform::make<DJTDeckTransportControls>(turntableNumber(), *view, column, left ? 92.0 : 24.0, 466.0,
                                                 DJTDeckTransportControls::Tags{kLabelTag, kTempoSliderTag, kPlayTag, kCueTag, kSyncTag});
    setView(view);
}

void DJTWaveformViewController::viewDidLoad()
{
    DJTAbstractDeckToolViewController::viewDidLoad();
    const std::int32_t deck = turntableNumber();
    // The waveform: the detail with slice mode, for this deck, told of every load.
    m_waveformView->setBackgroundImageView(m_background);
    m_waveformView->awakeFromNib();
    m_waveformView->setTypeForTurntableNr(1, deck);
    m_waveformView->setTag(deck);
    if (const auto turntable = DJModel::sharedDJModel().turntableNumber(deck))
        m_loading = turntable->observe(Turntable::kLoading.name(), platform::Observe::newValue, [this](const platform::Change& change) {
            if (m_waveformView) m_waveformView->setAboutToLoadNewSong(change.newValue.toBool());
        });

    m_turntableMeetering->setImagePrefix(DJTViewModeNamePrefix(viewMode()));
    m_turntableMeetering->setBackgroundImageView(m_background);
    m_turntableMeetering->awakeFromNib();

    m_libraryButton->setTurntableNumber(deck);
    m_libraryButton->addTarget(*this, &DJTWaveformViewController::a_chooseTrack, platform::ControlEvent::touchUpInside);
    // The library button's glow: a soft light round its image, pulsing until the library shows.
    const auto glow = m_libraryButton->layer();
    glow->setShadowColor(platform::Color::hsb(0.611, 0.1, 0.9, 0.8));
    glow->setShadowOffset({0.0, 0.0});
    glow->setShadowRadius(4.0);
    const platform::Size image = m_libraryButton->imageForState(platform::ControlState::normal)
                                     ? m_libraryButton->imageForState(platform::ControlState::normal)->size()
                                     : m_libraryButton->bounds().size();
    const platform::Rect bounds = m_libraryButton->bounds();
    const double inset = viewMode() == 2 ? 4.0 : 3.0;
    const platform::Rect oval{std::round(bounds.midX() - image.width / 2 + inset), std::round(bounds.midY() - image.height / 2 + inset),
                              std::round(image.width - 2 * inset), std::round(image.height - 2 * inset)};
    glow->setShadowPath(platform::Path::ellipse(oval));
    glow->setShadowOpacity(0.0f);

    m_waveformModeButton->addTarget(*this, &DJTWaveformViewController::a_toggleWaveformDetailMode, platform::ControlEvent::touchUpInside);
    m_toolsButton->addTarget(*this, &DJTWaveformViewController::a_toggleTools, platform::ControlEvent::touchUpInside);
    if (QBDeviceInfo::supportsKeyLock()) {
        m_keyLockButton->setImage(DJTTurntableView::themedImageNamed(DJTViewModeNamePrefix(viewMode()) + "button-keylock-active-pressed.png"),
                                  platform::ControlState::selected | platform::ControlState::highlighted);
        m_keyLockButton->addTarget(*this, &DJTWaveformViewController::a_toggleKeyLock, platform::ControlEvent::touchDown);
    } else {
        m_keyLockButton->removeFromSuperview();
        m_keyLockButton = nullptr;
    }
    m_themeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        DJTThemeManagerThemeWasAppliedNotification, nullptr, [this](const platform::Notification&) { themeWasApplied(); });
    followDeckState();
}

void DJTWaveformViewController::viewWillAppear(bool animated)
{
    // A finger up or down the waveform scratches the deck, driven by the root.
    for (auto parent = parentViewController(); parent && !m_scratching; parent = parent->parentViewController())
        if (auto* root = dynamic_cast<QBTMainViewController*>(parent.get())) {
            m_scratching = platform::make<QBVerticalScratchingGestureRecognizer>(root);
            platform::GestureRecognizer::addToView(m_scratching, *m_waveformView);
        }
    observeUserInfo();
    const platform::Value open = DJTApplicationStateController::applicationUserInfo()->objectForKey(toolsOpenKey(turntableNumber()));
    showToolsAnimated(open.toBool(), false);
    m_waveformView->updateDrawing();
    DJTAbstractDeckToolViewController::viewWillAppear(animated);
}

void DJTWaveformViewController::viewDidAppear(bool animated)
{
    if (viewMode() == 4)
        if (const auto parent = parentViewController(); parent && parent->isViewLoaded() && !parent->view()->subviews().empty())
            if (const auto backdrop = platform::dynamicRefCast<platform::ImageView>(parent->view()->subviews().front())) {
                m_waveformView->setBackgroundImageView(backdrop);
                m_turntableMeetering->setBackgroundImageView(backdrop);
                m_waveformView->updateDrawing();
            }
    DJTAbstractDeckToolViewController::viewDidAppear(animated);
}

void DJTWaveformViewController::viewWillDisappear(bool animated)
{
    m_userInfo.clear();
    if (m_libraryButton) m_libraryButton->layer()->setShadowOpacity(0.0f);
    DJTAbstractDeckToolViewController::viewWillDisappear(animated);
}

void DJTWaveformViewController::observeUserInfo()
{
    m_userInfo.clear();
    const auto& info = DJTApplicationStateController::applicationUserInfo();
    std::vector<std::string> keys;
    if (viewMode() != 4) keys = {toolsOpenKey(1), toolsOpenKey(2)};
    keys.push_back(waveformModeKey(1));
    keys.push_back(waveformModeKey(2));
    for (const std::string& key : keys)
        m_userInfo.push_back(info->observe(key, platform::Observe::newValue | platform::Observe::initial,
                                           [this, key](const platform::Change& change) { userInfoChanged(key, change.newValue); }));
}

void DJTWaveformViewController::userInfoChanged(const std::string& key, const platform::Value& value)
{
    const std::int32_t self = turntableNumber(), other = self == 2 ? 1 : 2;
    if (key == waveformModeKey(self)) {
        const auto mode = static_cast<std::int32_t>(value.toInt());
        m_waveformView->setWaveformDetailMode(mode);
        m_waveformModeButton->setSelected(mode == 1);
    } else if (key == waveformModeKey(other)) {
        m_waveformView->setOtherWaveformDetailMode(static_cast<std::int32_t>(value.toInt()));
    } else if (key == toolsOpenKey(self)) {
        m_waveformView->setWaveformToolsOpen(value.toBool());
    } else if (key == toolsOpenKey(other)) {
        m_waveformView->setOtherWaveformToolsOpen(value.toBool());
    }
}

platform::Ref<platform::View> DJTWaveformViewController::libraryButton() const
{
    return viewWithTag(kLibraryTag);
}

platform::Ref<platform::View> DJTWaveformViewController::viewWithTag(std::int64_t tag) const
{
    return isViewLoaded() ? const_cast<DJTWaveformViewController*>(this)->view()->viewWithTag(tag) : nullptr;
}

void DJTWaveformViewController::showToolsAnimated(bool show, bool animated)
{
    if (show == m_isShowingTools || viewMode() == 4) return;
    m_isShowingTools = show;
    if (m_toolsButton) m_toolsButton->setSelected(show);
    const double duration = animated ? 0.25 : 0.0;
    if (auto* container = dynamic_cast<DJTDeckViewContainer*>(parentViewController().get()))
        container->deckToolsWillAnimateWithDuration(turntableNumber(), show, duration);
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(show), toolsOpenKey(turntableNumber()));
    if (show) QBTAnalyticsController::logEvent(kToolsOpenedEvent);
}

void DJTWaveformViewController::a_toggleTools(platform::Control&)
{
    showToolsAnimated(!m_isShowingTools, true);
}

void DJTWaveformViewController::a_toggleWaveformDetailMode(platform::Control& sender)
{
    const bool slice = !sender.isSelected();
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(std::uint64_t(slice ? 1 : 0)),
                                                                          waveformModeKey(turntableNumber()));
}

void DJTWaveformViewController::a_toggleKeyLock(platform::Control&)
{
    DJTControlModelValue::trigger(keyPath("key"));
}

void DJTWaveformViewController::a_chooseTrack(platform::Control&)
{
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    if (!deck) return;
    DJTPellucor& library = DJTPellucor::defaultLibrary();
    library.chooseTrack(*this, libraryButtonRectForTurntableNrInView(turntableNumber(), view().get()), 15, *deck,
                        library.currentMediaType());
}

void DJTWaveformViewController::followDeckState()
{
    m_controls->followDeckState();
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    if (!deck) return;
    if (m_keyLockButton && m_keyLockButton->isSelected() != deck->preservesPitch()) m_keyLockButton->setSelected(deck->preservesPitch());
    m_turntableMeetering->setLeftValue(deck->leftMeter());
    m_turntableMeetering->setRightValue(deck->rightMeter());
}

void DJTWaveformViewController::willDraw(platform::DisplayLink* link)
{
    if (m_waveformView) m_waveformView->willDraw(link);
}

void DJTWaveformViewController::displayLinkCallback(platform::DisplayLink*)
{
    if (!isViewLoaded() || !m_waveformView) return;
    followDeckState();
    m_waveformView->updateDrawing();
    m_turntableMeetering->updateDrawing();
    m_libraryButton->updateGlow(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void DJTWaveformViewController::displayLinkFlush()
{
    if (m_waveformView) m_waveformView->flush();
    if (m_turntableMeetering) m_turntableMeetering->flush();
}

void DJTWaveformViewController::themeWasApplied()
{
    if (!m_waveformView) return;
    m_waveformView->loadBackgroundTexture();
    m_waveformView->setNeedsRedraw(true);
    if (view()->window()) m_waveformView->updateDrawing();
}

platform::Rect DJTWaveformViewController::libraryButtonRectForTurntableNrInView(std::int32_t, const platform::View* view)
{
    const auto button = libraryButton();
    if (!button) return {};
    return button->convertRectToView(button->bounds(), view).insetBy(16.0, 0.0);
}

void DJTWaveformViewController::releaseViews()
{
    m_loading.reset();
    m_userInfo.clear();
    m_themeObserver.reset();
    if (m_scratching) m_scratching->removeFromView();
    m_scratching = nullptr;
    m_waveformView = nullptr;
    m_transitionView = nullptr;
}
