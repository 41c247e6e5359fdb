#pragma once
#include "Classes/model/ModelViewState.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"

#include <array>
#include <cstdint>

class DJModel;

/// The interface state that the model shares: which of the two view modes is shown, with one
/// `ModelViewState` per mode; "view.state.…" always names the current mode's state. Made on
/// first request by the shared model, which it refers to weakly; main thread.
class ModelView : public platform::Object {
    QB_OBJECT(ModelView)
public:
    static inline const platform::Key kMode{"mode"};
    static inline const platform::Key kState{"state"};
    static inline const platform::Key kVisibleTurntableCount{"visibleTurntableCount"};
    static inline const platform::Key kIsVideoMode{"isVideoMode"};
    static inline const platform::Key kIsFourDeckMode{"isFourDeckMode"};

    ModelView() = default;
    explicit ModelView(DJModel& model);
    ~ModelView() override;

    /// 1 or 2; starts at 1.
    std::uint64_t mode() const { return m_mode; }
    /// Announces "mode" to every deck's view as well, so key paths under a deck's
    /// "view.state" follow the mode.
    void setMode(std::uint64_t mode);
    /// The state of mode 1 or 2, made on first request; null for any other mode.
    platform::Ref<ModelViewState> stateForMode(std::uint64_t mode) const;
    platform::Ref<ModelViewState> state() const { return stateForMode(m_mode); }
    bool isVideoMode() const { return false; }
    bool isFourDeckMode() const { return false; }
    std::int64_t visibleTurntableCount() const { return isFourDeckMode() ? 4 : 2; }
    /// The model this view state belongs to, or null once it is gone.
    platform::Ref<DJModel> model() const;

private:
    platform::Weak<DJModel> m_model;
    mutable std::array<platform::Ref<ModelViewState>, 2> m_states;
    std::uint64_t m_mode = 1;
};
