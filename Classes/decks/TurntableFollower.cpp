/*
 * Keeps a deck informed about its neighbours through two observations per other deck, one on its
 * song's key and one on its shown BPM, each of which calls a method of the listener. Following is
 * scheduled by followSoon and carried out by follow, which rebuilds the whole set. The two queries
 * at the end don't use the observations: they ask the model afresh on each call, so they also
 * answer before following has begun.
 */
#include "Classes/decks/TurntableFollower.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableKeyPaths.h"

#include "Platform/Foundation/RunLoop.h"

#include <cmath>

namespace {
const std::string kFollowTag = "observeOtherTurntables";
}

void TurntableFollower::followSoon()
{
    platform::RunLoop& loop = platform::RunLoop::main();
    // Cancelling first means that several calls before the loop turns leave one pending follow,
    // not one each.
    loop.cancelPerforms(m_deck, kFollowTag);
    // The perform is cancelled when the deck (and with it this follower) goes.
    loop.performAfterDelay<Turntable>(
        m_deck, platform::Duration::zero(), [follower = this](Turntable&) { follower->follow(); }, kFollowTag);
}

void TurntableFollower::follow()
{
    // Cleared before the owner is looked up, so a deck whose model is gone ends up following
    // nobody.
    m_observations.clear();
    const auto model = m_deck.owner();
    if (!model) return;
    const auto on = [this](Turntable& other, const platform::KeyPath& path, void (Listener::*reaction)()) {
        m_observations.push_back(other.observe(path, platform::Observe::newValue,
                                               [this, reaction](const platform::Change&) { (m_listener.*reaction)(); }));
    };
    for (const platform::Ref<Turntable>& other : model->otherTurntablesTo(m_deck)) {
        on(*other, TurntableKeyPaths::kSongKeyIndex, &Listener::followedDeckKeyDidChange);
        on(*other, TurntableKeyPaths::kDisplayBPM, &Listener::followedDeckBPMDidChange);
    }
}

bool TurntableFollower::bpmMatchesOtherDeck() const
{
    const auto model = m_deck.owner();
    const std::vector<platform::Ref<Turntable>> others = model ? model->otherTurntablesTo(m_deck)
                                                               : std::vector<platform::Ref<Turntable>>{};
    const float a = m_deck.displayBPM();
    const float b = others.empty() ? 0.0f : others.front()->displayBPM();
    // A BPM of 0 on either side never matches. The 0.1 tolerance applies after scaling: 64.04
    // against 128 gives 128.08 and matches, 64.06 gives 128.12 and doesn't.
    return a != 0.0f && b != 0.0f &&
           (std::fabs(a - b) < 0.1f || std::fabs(2.0f * a - b) < 0.1f || std::fabs(a / 2.0f - b) < 0.1f);
}

bool TurntableFollower::canMatchKey() const
{
    const auto model = m_deck.owner();
    const platform::Ref<Turntable> master = model ? model->masterTurntable(m_deck) : nullptr;
    if (!master) return false;
    const platform::Ref<Song> theirs = master->song();
    const platform::Ref<Song> ours = m_deck.song();
    return theirs->loadingSuccess() && ours->loadingSuccess() && theirs->keyIndex() != -1 && ours->keyIndex() != -1;
}
