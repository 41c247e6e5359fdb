/*
 * Moves the crossfader of a mixing model with one animation per ramp and tells subclasses and
 * notification observers how the ramp finished. A new ramp first stops the one before it, is
 * tagged with its direction, gets its parameters from overridable steps and is then started. The
 * animation calls back as delegate, and the tag is turned back into a direction for the hooks and
 * the notification. The model is held weakly and reached through key paths, so it is looked up
 * again for each use.
 */
#include "Classes/decks/automix/DJTransition.h"

#include "Classes/core/DJAnimation.h"
#include "Classes/core/Effect.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <cmath>

namespace {

const platform::KeyPath kCrossfade{"mixer.masterCrossfade"};
const platform::KeyPath kCrossfadeMin{"mixer.masterCrossfadeEffect.minValue"};
const platform::KeyPath kCrossfadeMax{"mixer.masterCrossfadeEffect.maxValue"};

// Ties a direction to the tag its animation carries and to the name observers receive: crossfade()
// writes the tag and report() searches for it.
struct DirectionName {
    std::int32_t direction;
    const char* userData;
    const char* name;
};
constexpr DirectionName kDirections[] = {
    {DJTransition::kLeft, "crossfadeLeft", "left"},
    {DJTransition::kRight, "crossfadeRight", "right"},
    {DJTransition::kMid, "crossfadeMid", "mid"},
};

}  // namespace

const platform::ClassInfo& DJTransition::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTransition>("DJTransition", platform::Object::staticClassInfo())
            .readOnly("crossfadeDirection", &DJTransition::crossfadeDirection)
            .property("crossfadeDuration", &DJTransition::crossfadeDuration, &DJTransition::setCrossfadeDuration)
            .property("shouldAutoSyncOnTransition", &DJTransition::shouldAutoSyncOnTransition,
                      &DJTransition::setShouldAutoSyncOnTransition);
    return info;
}

QB_REGISTER_CLASS(DJTransition);

DJTransition::DJTransition(double seconds) : m_crossfadeDuration(seconds) {}

platform::Ref<DJTransition> DJTransition::transitionWithDuration(double seconds)
{
    return platform::make<DJTransition>(seconds);
}

DJTransition::~DJTransition()
{
    // The delegate goes before the stop, since a report from here would post a notification
    // carrying an object in destruction.
    if (m_animation) m_animation->setDelegate(nullptr);   // the transition is going: no reports
    if (m_animation) m_animation->stopAnimation();
}

platform::Ref<platform::Object> DJTransition::model()
{
    // A model that was not set or has died is replaced by the shared root, which is then
    // remembered weakly as well.
    if (platform::Ref<platform::Object> alive = m_model.lock()) return alive;
    platform::Ref<platform::Object> shared = MixingModel::shared().lock().object();
    m_model = platform::Weak<platform::Object>(shared.get());
    return shared;
}

bool DJTransition::isAnimating() const { return m_animation && m_animation->isAnimating(); }

platform::Ref<DJAnimation> DJTransition::animation() const { return m_animation; }

float DJTransition::currentCrossfadePosition()
{
    const platform::Ref<platform::Object> root = model();
    return root ? root->valueForKeyPath(kCrossfade).toFloat() : 0.0f;
}

float DJTransition::endValueForDirection(std::int32_t direction)
{
    const platform::Ref<platform::Object> root = model();
    if (!root) return 0.0f;
    if (direction == kLeft) return root->valueForKeyPath(kCrossfadeMin).toFloat();
    const float maximum = root->valueForKeyPath(kCrossfadeMax).toFloat();
    // The middle is taken as half the maximum, which relies on a range that begins at 0.
    return direction == kRight ? maximum : maximum * 0.5f;
}

// The set duration is for the whole range, so part of the way takes part of the time: 3 seconds
// over a range of 0 to 1, going from 0.75 to 0, gives 2.25 seconds. An empty range counts as 1 to
// avoid dividing by zero.
double DJTransition::calculatedCrossfadeDurationFromCurrentToEndValue(float endValue)
{
    const platform::Ref<platform::Object> root = model();
    if (!root) return 0.0;
    const double minimum = root->valueForKeyPath(kCrossfadeMin).toDouble();
    const double maximum = root->valueForKeyPath(kCrossfadeMax).toDouble();
    const double span = maximum == minimum ? 1.0 : std::fabs(maximum - minimum);
    const double way = std::fabs(static_cast<double>(currentCrossfadePosition()) - endValue);
    return static_cast<float>(m_crossfadeDuration * way / span);
}

void DJTransition::addCrossfadeLeftParametersToAnimation(DJAnimation& animation)
{
    animation.addObject(model().get(), kCrossfade, currentCrossfadePosition(), endValueForDirection(kLeft));
}

void DJTransition::addCrossfadeRightParametersToAnimation(DJAnimation& animation)
{
    animation.addObject(model().get(), kCrossfade, currentCrossfadePosition(), endValueForDirection(kRight));
}

void DJTransition::addCrossfadeMidParametersToAnimation(DJAnimation& animation)
{
    animation.addObject(model().get(), kCrossfade, currentCrossfadePosition(), endValueForDirection(kMid));
}

void DJTransition::cancelAnimation()
{
    // The local reference keeps the animation alive while its stop is reported, because report()
    // clears the member.
    if (const platform::Ref<DJAnimation> running = m_animation) running->stopAnimation();
    m_animation = nullptr;
}

void DJTransition::crossfade(std::int32_t direction)
{
    // Stopping first leaves the crossfader to the new ramp alone, which then measures its way from
    // where the old one stopped.
    cancelAnimation();
    m_currentCrossfadeDirection = direction;
    auto ramp = DJAnimation::animationWithDuration(
        calculatedCrossfadeDurationFromCurrentToEndValue(endValueForDirection(direction)));
    // The tag travels with the animation, so its report names the direction it was started for,
    // whatever the current direction is by then.
    for (const DirectionName& entry : kDirections)
        if (entry.direction == direction) ramp->setUserData(platform::Value(entry.userData));
    if (direction == kLeft) addCrossfadeLeftParametersToAnimation(*ramp);
    else if (direction == kRight) addCrossfadeRightParametersToAnimation(*ramp);
    else addCrossfadeMidParametersToAnimation(*ramp);
    ramp->setDelegate(this);
    // Stored before the start, so that report() finds and clears it even if the animation finishes
    // inside startAnimation().
    m_animation = ramp;
    ramp->startAnimation();
}

platform::WeakInterface<DeckSyncing>::Pinned DJTransition::syncEngine()
{
    if (auto set = m_sync.lock()) return set;
    return DeckSyncing::installed().lock();
}

platform::Ref<Turntable> DJTransition::turntable(std::int32_t number)
{
    const platform::Ref<platform::Object> root = model();
    if (!root || (number != 1 && number != 2)) return nullptr;
    return platform::Ref<Turntable>(root->valueForKey(number == 1 ? "turntable1" : "turntable2").as<Turntable>());
}

platform::Ref<Turntable> DJTransition::leavingTurntable(std::int32_t direction)
{
    if (direction == kLeft) return turntable(2);
    if (direction == kRight) return turntable(1);
    return nullptr;
}

platform::Ref<Turntable> DJTransition::incomingTurntable(std::int32_t direction)
{
    if (direction == kLeft) return turntable(1);
    if (direction == kRight) return turntable(2);
    return nullptr;
}

bool DJTransition::isLeavingSongProtected(std::int32_t direction)
{
    return direction == kLeft ? isRightSongProtected() : isLeftSongProtected();
}

void DJTransition::shareContextWith(DJTransition& other)
{
    // A model that is gone is not passed on; the other transition then keeps the one it has.
    if (const platform::Ref<platform::Object> root = m_model.lock()) other.setModel(root.get());
    other.setSyncEngine(m_sync);
}

void DJTransition::bringIn(const char* deckKey)
{
    const platform::Ref<platform::Object> root = model();
    if (!root) return;
    const platform::Ref<Turntable> deck(root->valueForKey(deckKey).as<Turntable>());
    if (!deck) return;
    deck->setIsPlaying(true);
    // The deck is already started at this point, and one that is in sync mode is left as it is.
    if (!m_shouldAutoSyncOnTransition || deck->syncMode()) return;
    const auto sync = syncEngine();
    if (!sync) return;
    // The limits of the tempo effect go into the engine's check of whether the deck can be synced;
    // without the effect the range is 0 to 0.
    const platform::Ref<Effect> tempo = deck->effect("tempo");
    const float minimum = tempo ? tempo->minValue() : 0.0f;
    const float maximum = tempo ? tempo->maxValue() : 0.0f;
    if (sync->canSyncTurntable(*deck, minimum, maximum)) sync->syncTurntable(*deck);
}

void DJTransition::crossfadeLeft()
{
    // crossfade() is virtual, so a subclass has set up its deck effects before the deck is started
    // below.
    crossfade(kLeft);
    bringIn("turntable1");
}

void DJTransition::crossfadeRight()
{
    crossfade(kRight);
    bringIn("turntable2");
}

void DJTransition::crossfadeMid() { crossfade(kMid); }

bool DJTransition::isLeftSongProtected()
{
    const platform::Ref<platform::Object> root = model();
    return root && root->valueForKeyPath("turntable1.song.isProtected").toBool();
}

bool DJTransition::isRightSongProtected()
{
    const platform::Ref<platform::Object> root = model();
    return root && root->valueForKeyPath("turntable2.song.isProtected").toBool();
}

void DJTransition::report(QBAnimation& animation, bool ended)
{
    const auto* ramp = dynamic_cast<DJAnimation*>(&animation);
    // An animation of another type, or one without a known tag, matches no entry below and is not
    // announced.
    const std::string userData = ramp ? ramp->userData().toString() : std::string();
    for (const DirectionName& entry : kDirections) {
        if (userData != entry.userData) continue;
        // The hook runs before the notification, so observers see the decks after a subclass has
        // done its own clean-up.
        if (ended) transitionDidEnd(entry.direction);
        else transitionDidStop(entry.direction);
        platform::NotificationCenter::defaultCenter().post(ended ? kDidEndNotification : kDidStopNotification, this,
                                                           {{kDirectionKey, platform::Value(entry.name)}});
    }
    // A hook or an observer may have started another ramp by now, so the member is cleared only if
    // it still holds the reported animation.
    if (m_animation.get() == &animation) m_animation = nullptr;
}

void DJTransition::animationDidEnd(QBAnimation& animation) { report(animation, true); }

void DJTransition::animationDidStop(QBAnimation& animation) { report(animation, false); }
