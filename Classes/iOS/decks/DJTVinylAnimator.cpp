/*
 * Flies a track's record onto a deck's platter: it stops the deck, opens the needle, adds a layer
 * below the host view's bottom edge, waits briefly, then animates the layer's position to the
 * platter's centre. Control runs from startAnimation through startAnimationInto and
 * startFlyingAnimation to finish, which also ends the run early when a view is missing. The
 * turntable view is held weakly and looked up again before use, while the queued closures hold the
 * animator itself strongly. m_finished lets the ending happen once, so one animator serves one
 * flight.
 */
#include "Classes/iOS/decks/DJTVinylAnimator.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/app/QBTAppDelegate.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <chrono>

const platform::ClassInfo& DJTVinylAnimator::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTVinylAnimator>("DJTVinylAnimator", Object::staticClassInfo());
    return info;
}

DJTVinylAnimator::DJTVinylAnimator(platform::Ref<Turntable> turntable, platform::Ref<QBTrack> track,
                                   platform::WeakInterface<DJTVinylAnimatorDelegate> delegate)
    : _turntable(std::move(turntable)), _track(std::move(track)), _delegate(std::move(delegate))
{
    // A new artwork while the record flies shows on it.
    if (_track)
        m_artwork = _track->observe("artworkImage", platform::Observe::newValue, [this](const platform::Change&) {
            if (m_animatedVinyl) m_animatedVinyl->setContents(vinylImage());
        });
}

DJTVinylAnimator::~DJTVinylAnimator()
{
    // Once finish has run, the layer belongs to the turntable view or is already off the screen,
    // so only the layer of an unfinished flight is removed here.
    if (m_animatedVinyl && !m_finished) m_animatedVinyl->removeFromSuperlayer();
}

platform::Ref<DJTTurntableView> DJTVinylAnimator::turntableView() const
{
    return m_turntableView.lock();
}

platform::Ref<platform::Image> DJTVinylAnimator::vinylImage() const
{
    if (const auto view = turntableView(); view && view->vinylWidth() > 0.0f) {
        // The deck composes the record at its platter's width, with null artwork when there is no
        // track. Without a view, a width or a picture from the view, the bundle's record stands
        // in, and an empty bundle image counts as null.
        const double side = view->vinylWidth();
        if (auto image = view->vinylImgForCoverArtwork(_track ? _track->artworkImageWithSize({side, side}) : nullptr)) return image;
    }
    auto image = QBPlatformResources::platformImageNamed("vinyl.png");
    return image && !image->isEmpty() ? image : nullptr;
}

void DJTVinylAnimator::startAnimation()
{
    const platform::Ref<DJTVinylAnimator> keep(this);
    QBTAppDelegate* application = QBTAppDelegate::sharedAppDelegate();
    const std::int32_t number = _turntable ? _turntable->turntableNumber() : 0;
    const platform::Ref<platform::View> host = application ? application->vinylAnimationContentView(number) : nullptr;
    const auto turntable =
        platform::dynamicRefCast<DJTTurntableView>(application ? application->vinylAnimationTurntableView(number) : nullptr);
    if (!host || !turntable) {
        finish();
        return;
    }
    startAnimationInto(*host, *turntable);
}

void DJTVinylAnimator::startAnimationInto(platform::View& host, DJTTurntableView& turntable)
{
    const platform::Ref<DJTVinylAnimator> keep(this);
    if (_turntable) _turntable->setIsPlaying(false);
    turntable.setNeedleIsOpen(true);
    m_turntableView = platform::Weak<DJTTurntableView>(&turntable);
    const platform::Ref<platform::Image> image = vinylImage();
    m_destinationPoint = turntable.convertPointToView(turntable.vinylCenter(), &host);
    // Without an image the layer takes the platter's width. For a 300-point record and a host 768
    // points high, the centre starts at 768 + 150 = 918, which puts the record's top edge at 768,
    // just out of sight.
    const double side = image ? image->size().width : turntable.vinylWidth();
    {
        // Implicit layer actions are off, so the layer takes its start position at once instead of
        // gliding there.
        const platform::ActionsDisabled still;
        m_animatedVinyl = platform::make<platform::Layer>();
        m_animatedVinyl->setContents(image);
        m_animatedVinyl->setBounds({0.0, 0.0, side, side});
        // Just below the host's bottom edge.
        m_animatedVinyl->setPosition({m_destinationPoint.x, host.bounds().height + side / 2.0});
        host.layer()->addSublayer(m_animatedVinyl);
    }
    platform::mainQueue().after(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kStartDelay)),
                                [keep] { keep->startFlyingAnimation(); });
}

void DJTVinylAnimator::startFlyingAnimation()
{
    const platform::Ref<DJTVinylAnimator> keep(this);
    const auto turntable = turntableView();
    if (!turntable || !turntable->window()) {
        // The deck's view went while the record waited: the track loads without the flight.
        finish();
        return;
    }
    // Fast off the bottom edge, settling gently on the platter.
    platform::animateWithCurve(
        platform::AnimationCurve::easeOut, kFlightDuration, [this] { m_animatedVinyl->setPosition(m_destinationPoint); },
        [keep](bool) { keep->finish(); });
}

void DJTVinylAnimator::finish()
{
    if (m_finished) return;
    m_finished = true;
    // The delegate may let go of its reference to the animator in the callback below; this one
    // keeps the members valid for the lines after it.
    const platform::Ref<DJTVinylAnimator> keep(this);
    const auto turntable = turntableView();
    // The landed layer is handed over before the delegate hears of the end, and the needle closes
    // after the delegate has answered.
    if (turntable && m_animatedVinyl) turntable->setCurrentAnimatedLayerRenderedVinyl(m_animatedVinyl, vinylImage(), nullptr);
    else if (m_animatedVinyl) m_animatedVinyl->removeFromSuperlayer();
    if (const auto delegate = _delegate.lock()) delegate->vinylAnimationDidStop(*this);
    if (turntable) turntable->setNeedleIsOpen(false);
    m_animatedVinyl = nullptr;
    m_artwork.reset();
}
