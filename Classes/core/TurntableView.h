#pragma once
#include "Classes/core/TurntableViewState.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"

#include <array>
#include <cstdint>

class ModelView;

/// One deck's interface state: a `TurntableViewState` per view mode, and `state` for the
/// current mode, which it reads from the shared model's view. Owned by its deck; main thread.
class TurntableView : public platform::Object {
    QB_OBJECT(TurntableView)
public:
    static inline const platform::Key kMode{"mode"};
    static inline const platform::Key kState{"state"};

    TurntableView() = default;
    /// Reads the view mode from `modelView` (held weakly); mode 1 while there is none.
    explicit TurntableView(ModelView* modelView);

    /// Connects the view to the model's view state, whose mode it follows.
    void setModelView(ModelView* modelView);
    std::uint64_t mode() const;
    /// The state of mode 1 or 2, made on first request; null for any other mode.
    platform::Ref<TurntableViewState> stateForMode(std::uint64_t mode) const;
    platform::Ref<TurntableViewState> state() const { return stateForMode(mode()); }

private:
    platform::Weak<ModelView> m_modelView;
    mutable std::array<platform::Ref<TurntableViewState>, 2> m_states;
};
