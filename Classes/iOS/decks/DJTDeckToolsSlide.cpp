/*
 * Slides a deck's tools sheet in over the deck and out below it, and remembers whether it is open.
 * slide() records the new state at once, then animates; the sheet is detached only when a closing
 * slide finishes. Each slide takes a number from the shared counter m_slides, and a completion
 * whose number is no longer the latest does nothing, so reversing or taking off the sheet midway
 * leaves no stale clean-up. m_open thus tells where the sheet is heading, not where it stands, and
 * place() relies on that.
 */
#include "Classes/iOS/decks/DJTDeckToolsSlide.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"
#include "Classes/iOS/screens/DJTToolsSheetViewController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AffineTransform.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/View.h"

#include <utility>

namespace {

/// The deck width the sheet's scale is measured against.
constexpr double kDeckWidth = 500.0;

/// The device pixels a point of `view` covers in its window (the root's scale included): the
/// sheet's picture is drawn at them, so that it stands as sharp as its controls drawn directly.
double devicePixelsPerPoint(const platform::View& view)
{
    const platform::Rect bounds = view.bounds();
    // A view laid out at width 400 that covers 600 in its window gives 1.5; on a screen of scale 2
    // that makes 3. With no width the factor falls back to 1.
    const double inWindow = bounds.width > 0.0 ? view.convertRectToView(bounds, nullptr).width / bounds.width : 0.0;
    return platform::Screen::mainScale() * (inWindow > 0.0 ? inWindow : 1.0);
}

}  // namespace

DJTDeckToolsSlide::DJTDeckToolsSlide(std::int32_t turntable, std::int32_t sheetViewMode, std::string flagKey)
    : m_turntable(turntable), m_sheetViewMode(sheetViewMode), m_flagKey(std::move(flagKey))
{
}

DJTDeckToolsSlide::~DJTDeckToolsSlide()
{
    // The parent controller and the superview hold the sheet too, so it has to be taken out of
    // both here.
    takeOff();
}

bool DJTDeckToolsSlide::storedOpen() const
{
    const platform::Value current = DJTApplicationStateController::applicationUserInfo()->objectForKey(m_flagKey);
    // The application state comes first; the stored defaults answer only when it has no value for
    // this key.
    if (!current.isNoneOrNull()) return current.toBool();
    return platform::Defaults::standard().boolForKey(m_flagKey);
}

platform::Rect DJTDeckToolsSlide::frameNextTo(const platform::View& deck, bool open)
{
    const platform::Rect frame = deck.frame();
    // Sheet sizes are given for a deck 500 wide: on one 750 wide they grow by 1.5.
    const double scale = frame.width / kDeckWidth, height = kSheetHeight * scale;
    // Open, the sheet's lower edge rests on top of the transport row, which stays uncovered.
    if (open) return {frame.x, frame.maxY() - kTransportRowHeight * scale - height, frame.width, height};
    const auto superview = deck.superview();
    // Closed, it waits 2 points below the superview's bottom edge, or below the deck's own when
    // there is no superview.
    return {frame.x, (superview ? superview->bounds().height : frame.maxY()) + 2.0, frame.width, height};
}

void DJTDeckToolsSlide::putAt(const platform::View& deck, bool open)
{
    const platform::Rect frame = frameNextTo(deck, open);
    const platform::Ref<platform::View> sheetView = m_sheet->view();
    const double scale = frame.width / kDeckWidth;
    // The size comes from the transform alone, so the sheet's controls keep their layout at each
    // deck width. The centre then sets the position.
    sheetView->setTransform(platform::AffineTransform::scale(scale, scale));
    sheetView->setCenter({frame.midX(), frame.midY()});
}

bool DJTDeckToolsSlide::slide(DJTAbstractDeckToolViewController& deck, bool open, const Motion& motion)
{
    const auto parent = deck.parentViewController();
    const platform::Ref<platform::View> deckView = deck.isViewLoaded() ? deck.view() : nullptr;
    const auto superview = deckView ? deckView->superview() : nullptr;
    // Checked before anything is stored: a refused slide leaves both the state and the saved flag
    // alone.
    if (open == m_open || !parent || !superview) return false;
    m_open = open;
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(open), m_flagKey);
    platform::Defaults::standard().setBoolForKey(open, m_flagKey);
    // Made at the first slide and kept afterwards; closing only detaches it.
    if (!m_sheet) m_sheet = platform::make<DJTToolsSheetViewController>(m_turntable, m_sheetViewMode);
    const platform::Ref<platform::View> sheetView = m_sheet->view();
    const bool animated = motion.duration > 0.0;
    if (open) {
        // Reopened while closing, it turns round where it stands.
        if (sheetView->superview() != superview) {
            superview->insertSubviewAbove(sheetView, *deckView);
            putAt(*deckView, false);
            sheetView->setAlpha(motion.fades ? 0.0 : 1.0);
        }
        // A sheet caught while closing still has its parent, since only the finished slide removes
        // it.
        if (m_sheet->parentViewController() != parent) parent->addChildViewController(m_sheet);
        m_sheet->viewWillAppear(animated);
    } else {
        m_sheet->viewWillDisappear(animated);
    }
    // Drawn as one picture, at the screen's pixels.
    sheetView->layer()->setRasterizationScale(devicePixelsPerPoint(*sheetView));
    sheetView->layer()->setShouldRasterize(true);
    const platform::Rect to = frameNextTo(*deckView, open);
    if (motion.fades) {
        // The fade takes half the time, at the end where the sheet is in view least long: for 0.4
        // seconds, opening fades in during the first 0.2 and closing fades out during the last
        // 0.2.
        const double half = motion.duration / 2;
        platform::animateWithCurve(
            platform::AnimationCurve::linear, half, [&] { sheetView->setAlpha(open ? 1.0 : 0.0); }, {}, open ? 0.0 : half);
    }
    // If opening is slide 1 and closing starts before it ends, the counter reads 2, and the
    // completion of slide 1 stops at the comparison.
    const std::uint64_t number = ++*m_slides;
    platform::animateWithCurve(
        open ? motion.opening : motion.closing, motion.duration, [&] { sheetView->setCenter({to.midX(), to.midY()}); },
        [sheet = platform::Weak<DJTToolsSheetViewController>(m_sheet.get()), slides = std::weak_ptr<std::uint64_t>(m_slides), number,
         open](bool) {
            const auto done = sheet.lock();
            const auto count = slides.lock();
            // A later slide took over, or the deck went.
            if (!done || !count || *count != number) return;
            if (open) {
                // At rest too: the record turning under its translucent ground repaints the
                // sheet every frame, and one picture of it blends faster than its controls draw.
                // Any change of a control draws the picture anew.
                done->view()->layer()->setRasterizationScale(devicePixelsPerPoint(*done->view()));
                done->view()->layer()->setShouldRasterize(true);
                done->viewDidAppear(true);
                return;
            }
            done->view()->removeFromSuperview();
            done->removeFromParentViewController();
            done->viewDidDisappear(true);
        });
    return true;
}

void DJTDeckToolsSlide::takeOff()
{
    ++*m_slides;   // what is still animating finishes nothing
    // Only the live state is reset. The saved flag stays, so storedOpen still gives the user's
    // last choice.
    const bool wasOpen = std::exchange(m_open, false);
    if (!m_sheet || !m_sheet->isViewLoaded() || !m_sheet->view()->superview()) return;
    const platform::Ref<platform::View> sheetView = m_sheet->view();
    // A sheet already closing got this call from slide(), so only the matching viewDidDisappear
    // remains to be sent.
    if (wasOpen) m_sheet->viewWillDisappear(false);
    sheetView->layer()->removeAllAnimations();
    sheetView->layer()->setShouldRasterize(false);
    sheetView->removeFromSuperview();
    m_sheet->removeFromParentViewController();
    m_sheet->viewDidDisappear(false);
}

void DJTDeckToolsSlide::place(const DJTAbstractDeckToolViewController& deck)
{
    if (!m_sheet || !m_sheet->isViewLoaded() || !m_sheet->view()->superview() || !deck.isViewLoaded()) return;
    // During a slide m_open already holds the target, so a layout then puts the sheet where the
    // slide would end.
    putAt(*const_cast<DJTAbstractDeckToolViewController&>(deck).view(), m_open);
}
