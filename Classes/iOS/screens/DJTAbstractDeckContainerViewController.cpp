/*
 * Keeps two decks side by side in a container view, with the current deck's slot at x zero. Layout
 * places the decks directly; an animated change slides them and moves pictures of matching
 * controls from the old deck's positions to the new one's. During the slide a flag keeps layout
 * away from the decks, and the real controls stay hidden until the completion shows them again.
 * Other calls are passed on, some to both decks and some to the current one alone.
 */
#include "Classes/iOS/screens/DJTAbstractDeckContainerViewController.h"

#include "Classes/core/Mixer.h"
#include "Classes/iOS/screens/DJTAbstractDeckViewController.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Transaction.h"

#include <algorithm>

namespace {

/// The container's root view: places the decks whenever it lays out.
class DeckContainerRootView final : public platform::View {
public:
    explicit DeckContainerRootView(platform::Weak<DJTAbstractDeckContainerViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        // The lock keeps the controller alive for the length of the call; once it is gone, layout
        // places nothing.
        if (const auto controller = _controller.lock()) controller->viewDidLayoutSubviews();
    }

private:
    // Weak, so that the view doesn't keep alive the controller that made it.
    platform::Weak<DJTAbstractDeckContainerViewController> _controller;
};

std::size_t indexOf(std::int32_t turntable)
{
    // Every number but 2 falls to the first deck, so the index stays inside the array, but a wrong
    // number isn't noticed here.
    return turntable == 2 ? 1 : 0;
}

bool isShown(const platform::View& view)
{
    return !view.isHidden() && view.alpha() != 0.0;
}

}  // namespace

const platform::ClassInfo& DJTAbstractDeckContainerViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAbstractDeckContainerViewController>(
        "DJTAbstractDeckContainerViewController", DJTDisplayLinkViewController::staticClassInfo());
    return info;
}

DJTAbstractDeckContainerViewController::DJTAbstractDeckContainerViewController() = default;

DJTAbstractDeckContainerViewController::~DJTAbstractDeckContainerViewController() = default;

platform::Ref<platform::View> DJTAbstractDeckContainerViewController::makeRootView()
{
    return platform::make<DeckContainerRootView>(platform::Weak<DJTAbstractDeckContainerViewController>(this));
}

const platform::Ref<DJTAbstractDeckViewController>& DJTAbstractDeckContainerViewController::deckViewController(std::int32_t turntable) const
{
    return m_deckViewController[indexOf(turntable)];
}

void DJTAbstractDeckContainerViewController::setDeckViewController(std::int32_t turntable, platform::Ref<DJTAbstractDeckViewController> controller)
{
    // Changes only the array entry; the current deck stays what it was until a turntable is
    // selected.
    m_deckViewController[indexOf(turntable)] = std::move(controller);
}

void DJTAbstractDeckContainerViewController::viewDidLayoutSubviews()
{
    // A layout pass during the slide would put the decks straight at their end positions.
    if (m_isAnimatingDeckContainer || !m_deckContainerView) return;
    const platform::Rect bounds = m_deckContainerView->bounds();
    const bool secondIsCurrent = m_currentDeckViewController && m_currentDeckViewController == m_deckViewController[1];
    platform::Transaction::begin();
    // Makes the new frames take effect at once, without implicit layer animations.
    platform::Transaction::setDisableActions(true);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& deck = m_deckViewController[i];
        // Asking for the view of a deck that hasn't loaded it could load it just to be placed, so
        // such a deck is skipped.
        if (!deck || !deck->isViewLoaded()) continue;
        // With a width of 320, the decks sit at 0 and 320 while the first is current, and at -320
        // and 0 while the second is.
        const double slot = static_cast<double>(i) - (secondIsCurrent ? 1.0 : 0.0);
        deck->view()->setFrame({bounds.width * slot, bounds.y, bounds.width, bounds.height});
    }
    platform::Transaction::commit();
}

bool DJTAbstractDeckContainerViewController::selectTurntableAnimatedForAutomix(std::int32_t turntable, bool animated, bool forAutomix)
{
    const platform::Ref<DJTAbstractDeckViewController> target = m_deckViewController[indexOf(turntable)];
    // False means that nothing changed: there is no such deck, or it is current already.
    if (!target || target == m_currentDeckViewController) return false;
    const platform::Ref<DJTAbstractDeckViewController> leaving = m_currentDeckViewController;
    // Set before the slide starts, so display link calls and questions about the current deck go
    // to the arriving deck from now on.
    m_currentDeckViewController = target;
    if (!animated || !leaving || !m_deckContainerView) {
        // The layout pass does the placing, using the new current deck. With no view loaded yet,
        // there is nothing to place.
        if (isViewLoaded()) view()->setNeedsLayout();
        return true;
    }
    // Has to come before the decks move, because the pictures start where the old controls are
    // now.
    snapshotCarriedControls(*leaving, *target);
    willAnimateDeckContainer();
    m_isAnimatingDeckContainer = true;
    refreshDisplayLink();

    const double shift = target == m_deckViewController[1] ? 1.0 : 0.0;
    // The completion holds this reference, so the controller lives long enough to clear up after
    // the slide.
    const platform::Ref<DJTAbstractDeckContainerViewController> keep = platform::retained(this);
    platform::View::animate(
        forAutomix ? kAutomixSlideDuration : kSlideDuration,
        [this, shift] {
            for (std::size_t i = 0; i < 2; ++i) {
                const auto& deck = m_deckViewController[i];
                if (!deck || !deck->isViewLoaded()) continue;
                platform::Rect frame = deck->view()->frame();
                // Ends where layout would put the decks: with shift 1 the first goes to minus its
                // width and the second to 0.
                frame.x = frame.width * (static_cast<double>(i) - shift);
                deck->view()->setFrame(frame);
            }
            // The decks have their final frames by now, so converting the arriving control's
            // rectangle gives its place after the slide. Run before the loop above, it would give
            // the place before it.
            for (const Snapshot& snapshot : m_snapshots)
                snapshot.picture->setFrame(snapshot.newView->convertRectToView(snapshot.newRect, m_deckContainerView.get()));
        },
        [keep](bool) {
            // The finished flag is ignored, since the controls must come back even if the slide
            // was cut short.
            for (const Snapshot& snapshot : keep->m_snapshots) {
                snapshot.oldView->setHidden(false);
                snapshot.newView->setHidden(false);
                snapshot.picture->removeFromSuperview();
            }
            keep->m_snapshots.clear();
            // The animating flag is still set while the decks are told, so a layout pass run from
            // there leaves them alone.
            keep->didAnimateDeckContainer();
            keep->m_isAnimatingDeckContainer = false;
        });
    return true;
}

void DJTAbstractDeckContainerViewController::snapshotCarriedControls(DJTAbstractDeckViewController& from, DJTAbstractDeckViewController& to)
{
    const std::vector<platform::Ref<platform::View>> leaving = from.viewsAnimatedBetweenDecks();
    const std::vector<platform::Ref<platform::View>> arriving = to.viewsAnimatedBetweenDecks();
    // Controls are paired by position in the two lists, so both decks must list them in the same
    // order. Extra entries in the longer list are not carried.
    for (std::size_t i = 0; i < std::min(leaving.size(), arriving.size()); ++i) {
        const platform::Ref<platform::View>& oldView = leaving[i];
        const platform::Ref<platform::View>& newView = arriving[i];
        // The completion unhides both views of a pair, so a control that was hidden beforehand
        // must be left out or it would appear afterwards.
        if (!oldView || !newView || !isShown(*oldView) || !isShown(*newView)) continue;
        platform::Ref<platform::Image> picture;
        platform::Rect oldRect = oldView->bounds(), newRect = newView->bounds();
        if (const auto image = platform::dynamicRefCast<platform::ImageView>(oldView)) {
            picture = image->image();
        } else if (const auto button = platform::dynamicRefCast<platform::Button>(oldView)) {
            const auto twin = platform::dynamicRefCast<platform::Button>(newView);
            picture = button->currentImage();
            if (twin && picture) {
                // The icon's frame is in the button's own coordinates, which is what addSnapshot
                // converts from.
                oldRect = button->imageView()->frame();
                newRect = twin->imageView()->frame();
            }
            // Added before the icon, so that the icon's picture lies on top of it.
            if (const auto background = button->currentBackgroundImage())
                addSnapshot(background, oldView, oldView->bounds(), newView, newView->bounds(), false);
        } else if (const auto slider = platform::dynamicRefCast<platform::Slider>(oldView)) {
            const auto twin = platform::dynamicRefCast<platform::Slider>(newView);
            picture = slider->currentThumbImage();
            // Only the thumb is carried, from its place at the old slider's value to its place at
            // the new slider's value.
            oldRect = slider->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), slider->value());
            if (twin) newRect = twin->thumbRectForBounds(twin->bounds(), twin->trackRectForBounds(twin->bounds()), twin->value());
        }
        if (!picture) platform::log("Warning: invalid view in -viewsAnimatedBetweenDecks: %@", oldView->className());
        // Done even without a picture, because this record is what gets the two views shown again
        // at the end.
        addSnapshot(picture, oldView, oldRect, newView, newRect, true);
        oldView->setHidden(true);
        newView->setHidden(true);
    }
}

void DJTAbstractDeckContainerViewController::addSnapshot(const platform::Ref<platform::Image>& picture, const platform::Ref<platform::View>& oldView,
                                                         platform::Rect oldRect, const platform::Ref<platform::View>& newView,
                                                         platform::Rect newRect, bool copyAlpha)
{
    auto snapshot = platform::make<platform::ImageView>(picture);
    // Centred and not stretched, so the picture keeps its size when the old and new rectangles
    // differ.
    snapshot->setContentMode(platform::ContentMode::center);
    // The picture is a child of the container and not of a deck, so it moves on its own path while
    // the decks slide.
    snapshot->setFrame(oldView->convertRectToView(oldRect, m_deckContainerView.get()));
    // Takes the opacity on screen at this moment, which differs from the view's set alpha while a
    // fade is running.
    if (copyAlpha) snapshot->setAlpha(oldView->layer()->presentation(platform::RunLoop::main().now()).opacity);
    m_deckContainerView->addSubview(snapshot);
    m_snapshots.push_back({std::move(snapshot), oldView, newView, newRect});
}

void DJTAbstractDeckContainerViewController::a_selectTurntable(platform::Control& sender)
{
    // The control's tag carries the turntable number, 1 or 2.
    const auto turntable = static_cast<std::int32_t>(sender.tag());
    const auto mixer = DJModel::sharedDJModel().mixer();
    // Without a mixer the value lies at neither end, so either choice below sets a flag.
    const float crossfade = mixer ? mixer->masterCrossfade() : 0.5f;
    // The flag set belongs to the deck not chosen, and only when the crossfader is away from the
    // chosen deck's end. At 0.3, choosing turntable 1 sets entry 1 and choosing turntable 2 sets
    // entry 0; at 0.0, choosing turntable 1 sets none.
    if (turntable == 1 && crossfade != 0.0f) m_autoscrollDeckLocked[1] = true;
    if (turntable == 2 && crossfade != 1.0f) m_autoscrollDeckLocked[0] = true;
    selectTurntableAnimated(turntable, true);
}

void DJTAbstractDeckContainerViewController::willAnimateDeckContainer()
{
    for (const auto& deck : m_deckViewController)
        if (deck) deck->willAnimateDeck();
}

void DJTAbstractDeckContainerViewController::didAnimateDeckContainer()
{
    for (const auto& deck : m_deckViewController)
        if (deck) deck->didAnimateDeck();
}

void DJTAbstractDeckContainerViewController::displayLinkCallback(platform::DisplayLink* link)
{
    // Only the current deck is driven frame by frame, while displayLinkFlush reaches both.
    if (m_currentDeckViewController) m_currentDeckViewController->displayLinkCallback(link);
}

void DJTAbstractDeckContainerViewController::displayLinkFlush()
{
    for (const auto& deck : m_deckViewController)
        if (deck) deck->displayLinkFlush();
}

platform::Ref<platform::View> DJTAbstractDeckContainerViewController::turntableView(std::int32_t turntable)
{
    // Checked here because the index lookup would answer any other number with the first deck.
    if (turntable != 1 && turntable != 2) return nullptr;
    const auto& deck = deckViewController(turntable);
    return deck ? deck->turntableView() : nullptr;
}

platform::Ref<platform::View> DJTAbstractDeckContainerViewController::vinylAnimationContentView(std::int32_t turntable)
{
    const auto& deck = deckViewController(turntable);
    // A deck that isn't current gives null, so callers must expect none even for a valid
    // turntable.
    return deck && deck == m_currentDeckViewController ? deck->vinylAnimationContentView() : nullptr;
}

platform::Ref<platform::View> DJTAbstractDeckContainerViewController::vinylAnimationTurntableView(std::int32_t turntable)
{
    const auto& deck = deckViewController(turntable);
    return deck && deck == m_currentDeckViewController ? deck->vinylAnimationTurntableView() : nullptr;
}

platform::Rect DJTAbstractDeckContainerViewController::libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view)
{
    const platform::Ref<DJTAbstractDeckViewController> deck = deckViewController(turntable);
    if (!deck) return {};
    // Brings the deck in first if it isn't current, so asking for this rectangle can start a
    // slide.
    if (deck != m_currentDeckViewController) selectTurntableAnimated(turntable, true);
    const auto button = deck->libraryButton();
    // A missing deck or button gives an empty rectangle.
    return button ? button->convertRectToView(button->bounds(), view) : platform::Rect{};
}

void DJTAbstractDeckContainerViewController::showWaveformViewAnimated(bool show, bool animated)
{
    // Both decks are switched together, so the waveform setting carries over when the other deck
    // becomes current; isShowingWaveformView asks the current one only.
    for (const auto& deck : m_deckViewController)
        if (deck) deck->showWaveformViewAnimated(show, animated);
}

void DJTAbstractDeckContainerViewController::showSamplerAnimated(bool show, bool animated)
{
    for (const auto& deck : m_deckViewController)
        if (deck) deck->showSamplerAnimated(show, animated);
}

platform::Ref<platform::View> DJTAbstractDeckContainerViewController::settingsButton()
{
    return m_currentDeckViewController ? m_currentDeckViewController->settingsButton() : nullptr;
}

bool DJTAbstractDeckContainerViewController::isShowingWaveformView() const
{
    return m_currentDeckViewController && m_currentDeckViewController->isShowingWaveformView();
}

bool DJTAbstractDeckContainerViewController::isShowingSampler() const
{
    // False as well while no deck has been selected.
    return m_currentDeckViewController && m_currentDeckViewController->isShowingSampler();
}
