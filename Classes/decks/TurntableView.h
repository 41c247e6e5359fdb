#pragma once
#include "Classes/decks/TurntableViewState.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"

#include <array>
#include <cstdint>

class Turntable;

/// One deck's interface state: a `TurntableViewState` per view mode, and `state` for the
/// current mode, which it reads from the view state of the model that owns the deck. Owned by
/// its deck, which it refers to weakly; main thread.
class TurntableView : public platform::Object {
    QB_OBJECT(TurntableView)
public:
    static inline const platform::Key kMode{"mode"};
    static inline const platform::Key kState{"state"};

    TurntableView() = default;
    /// The view of `deck`; it follows the mode of the deck's owning model.
    explicit TurntableView(Turntable& deck);

    /// The owning model's view mode; 1 while the deck has no model.
    std::uint64_t mode() const;
    /// The state of mode 1 or 2, made on first request; null for any other mode.
    platform::Ref<TurntableViewState> stateForMode(std::uint64_t mode) const;
    platform::Ref<TurntableViewState> state() const { return stateForMode(mode()); }

private:
    platform::Weak<Turntable> m_deck;
    mutable std::array<platform::Ref<TurntableViewState>, 2> m_states;
};
