/*
 * Finds a deck's current view mode through the model that owns the deck, and hands out one
 * interface state per mode, made on demand and kept here.
 */
#include "Classes/decks/TurntableView.h"

#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableOwner.h"

const platform::ClassInfo& TurntableView::staticClassInfo()
{
    // `state` is picked by `mode`, so it is declared dependent on that key.
    static const auto info = platform::ClassInfo::describe<TurntableView>("TurntableView", Object::staticClassInfo())
                                 .readOnly(kMode, &TurntableView::mode)
                                 .readOnly(kState, &TurntableView::state)
                                 .dependsOn(kState, {"mode"});
    return info;
}

TurntableView::TurntableView(Turntable& deck) : m_deck(&deck) {}

std::uint64_t TurntableView::mode() const
{
    const auto deck = m_deck.lock();
    const auto owner = deck ? deck->owner() : nullptr;
    return owner ? owner->viewMode() : 1;
}

platform::Ref<TurntableViewState> TurntableView::stateForMode(std::uint64_t mode) const
{
    if (mode != 1 && mode != 2) return nullptr;
    // Mode 1 uses slot 0 and mode 2 slot 1; the check above also keeps mode 0 from wrapping the
    // unsigned index.
    auto& state = m_states[mode - 1];
    if (!state) state = platform::make<TurntableViewState>(const_cast<TurntableView&>(*this), mode);
    return state;
}

QB_REGISTER_CLASS(TurntableView);
