/*
 * Runs each crossfade through another transition, picked by name at random and created through the
 * class registry. A ramp call stops the previous choice, makes a new one with this object's
 * duration, auto-sync option and context, and forwards the call to it. Queries about the run and
 * cancelling then go to that choice, which is kept until the next pick.
 */
#include "Classes/decks/automix/DJRandomTransition.h"

#include "Classes/core/DJAnimation.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/decks/automix/QBRampController.h"

#include "Platform/Foundation/ClassRegistry.h"

namespace {

/// Picks at most this many times before settling for the plain transition, so that a run of
/// self-picks ends.
constexpr int kMostPicks = 32;

}  // namespace

const platform::ClassInfo& DJRandomTransition::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJRandomTransition>("DJRandomTransition", DJTransition::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJRandomTransition);

DJRandomTransition::~DJRandomTransition()
{
    // `currentTransition` hands out strong references, so dropping the one held here might not end
    // the run; it is stopped explicitly.
    if (m_currentTransition) m_currentTransition->stopTransition();
}

platform::Ref<DJTransition> DJRandomTransition::randomTransition()
{
    // The old run is stopped while it is still referenced, so it does not go on beside the new
    // one.
    if (m_currentTransition) m_currentTransition->stopTransition();
    m_currentTransition = nullptr;
    const auto& names = QBRampController::availableTransitions();
    std::string name = "DJTransition";
    for (int pick = 0; pick < kMostPicks; ++pick) {
        const std::string& picked = names[QBAppUtilities::randomUnsignedInt(static_cast<std::uint32_t>(names.size()))];
        // The offered names may include this class, and picking it would nest one random
        // transition in another. If all 32 picks hit it, `name` keeps the plain transition set
        // above.
        if (picked != className()) {
            name = picked;
            break;
        }
    }
    const platform::ClassInfo* info = platform::ClassRegistry::shared().lookup(name, names);
    platform::Ref<DJTransition> made = info ? platform::dynamicRefCast<DJTransition>(info->create()) : nullptr;
    // A name without a class, or a class that is not a `DJTransition`, ends here; the crossfade
    // calls then start nothing.
    if (!made) return nullptr;
    made->setCrossfadeDuration(crossfadeDuration());
    made->setShouldAutoSyncOnTransition(shouldAutoSyncOnTransition());
    shareContextWith(*made);
    m_currentTransition = made;
    return made;
}

void DJRandomTransition::crossfadeLeft()
{
    if (const auto chosen = randomTransition()) chosen->crossfadeLeft();
}

void DJRandomTransition::crossfadeRight()
{
    if (const auto chosen = randomTransition()) chosen->crossfadeRight();
}

void DJRandomTransition::crossfadeMid()
{
    if (const auto chosen = randomTransition()) chosen->crossfadeMid();
}

bool DJRandomTransition::isAnimating() const { return m_currentTransition && m_currentTransition->isAnimating(); }

std::int32_t DJRandomTransition::crossfadeDirection() const noexcept
{
    return m_currentTransition ? m_currentTransition->crossfadeDirection() : kNone;
}

platform::Ref<DJAnimation> DJRandomTransition::animation() const
{
    return m_currentTransition ? m_currentTransition->animation() : nullptr;
}

void DJRandomTransition::cancelAnimation()
{
    if (m_currentTransition) m_currentTransition->stopTransition();
    DJTransition::cancelAnimation();
}

void DJRandomTransition::setShouldAutoSyncOnTransition(bool sync)
{
    // Stored here for later picks, and passed on so that the transition already chosen gets the
    // change too.
    DJTransition::setShouldAutoSyncOnTransition(sync);
    if (m_currentTransition) m_currentTransition->setShouldAutoSyncOnTransition(sync);
}
