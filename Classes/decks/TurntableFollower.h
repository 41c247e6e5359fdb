#pragma once
#include "Platform/Foundation/Observation.h"

#include <vector>

class Turntable;

/// A deck's watch on the other decks of its model: it observes their keys and BPMs, so that
/// the deck can tell whether its BPM is in sync with them and whether it can match the master
/// deck's key. It reads its deck through the deck's public operations and reports to it as
/// its listener. Owned by its deck; main thread.
class TurntableFollower {
public:
    /// What the follower tells its deck.
    class Listener {
    public:
        /// A followed deck's key changed.
        virtual void followedDeckKeyDidChange() = 0;
        /// A followed deck's shown BPM changed.
        virtual void followedDeckBPMDidChange() = 0;

    protected:
        ~Listener() = default;
    };

    /// Follows the decks beside `deck` and reports to `listener`; both outlive the follower.
    TurntableFollower(Turntable& deck, Listener& listener) noexcept : m_deck(deck), m_listener(listener) {}
    TurntableFollower(const TurntableFollower&) = delete;
    TurntableFollower& operator=(const TurntableFollower&) = delete;

    /// Starts following the owner's other decks on the next turn of the main run loop: the
    /// model makes all its decks before any of them looks at the others.
    void followSoon();
    /// Starts following the owner's other decks now, in place of those followed before.
    void follow();
    /// Stops following.
    void stop() { m_observations.clear(); }

    /// Whether the deck's BPM meets the first other deck's, or its double or its half.
    bool bpmMatchesOtherDeck() const;
    /// Both this deck's and the master deck's songs have loaded with a known key.
    bool canMatchKey() const;

private:
    Turntable& m_deck;
    Listener& m_listener;
    std::vector<platform::Observation> m_observations;
};
