#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <vector>

class ModelView;

/// The shared interface state of one view mode: sampler shown, waveform zoom with its limits,
/// and whether every deck shows its tools and slices (read from and written to the decks'
/// own view states). Owned by its `ModelView`; main thread.
class ModelViewState : public platform::Object {
    QB_OBJECT(ModelViewState)
public:
    static inline const platform::Key kMode{"mode"};
    static inline const platform::Key kShowSampler{"showSampler"};
    static inline const platform::Key kCanShowSampler{"canShowSampler"};
    static inline const platform::Key kCanShowTools{"canShowTools"};
    static inline const platform::Key kShowTools{"showTools"};
    static inline const platform::Key kWaveSlice{"waveSlice"};
    static inline const platform::Key kWaveformZoomFactor{"waveformZoomFactor"};
    static inline const platform::Key kWaveformZoomFactorMin{"waveformZoomFactorMin"};
    static inline const platform::Key kWaveformZoomFactorMax{"waveformZoomFactorMax"};
    static inline const platform::Key kCanIncreaseWaveformZoomFactor{"canIncreaseWaveformZoomFactor"};
    static inline const platform::Key kCanDecreaseWaveformZoomFactor{"canDecreaseWaveformZoomFactor"};
    static inline const platform::Key kCanResetWaveformZoomFactor{"canResetWaveformZoomFactor"};
    static inline const platform::Key kDisableDerivedPropertiesKVO{"disableDerivedPropertiesKVO"};

    ModelViewState() = default;
    /// Keeps its owner weakly and starts following the decks' "view.state" tools and slices.
    ModelViewState(ModelView& view, std::uint64_t mode);
    ~ModelViewState() override;

    std::uint64_t mode() const { return m_mode; }
    bool canShowSampler() const { return true; }
    bool canShowTools() const { return true; }
    bool showSampler() const { return canShowSampler() && m_showSampler; }
    void setShowSampler(bool show);
    /// Yes only when every deck shows its tools.
    bool showTools() const;
    void setShowTools(bool show);
    bool waveSlice() const;
    void setWaveSlice(bool slice);
    std::int32_t waveformZoomFactor() const { return m_waveformZoomFactor; }
    /// Not clamped.
    void setWaveformZoomFactor(std::int32_t zoom);
    std::int32_t waveformZoomFactorMin() const { return m_mode == 2 ? -3 : 0; }
    std::int32_t waveformZoomFactorMax() const { return m_mode == 2 ? 3 : 1; }
    bool canIncreaseWaveformZoomFactor() const { return m_waveformZoomFactor < waveformZoomFactorMax(); }
    bool canDecreaseWaveformZoomFactor() const { return waveformZoomFactorMin() < m_waveformZoomFactor; }
    bool canResetWaveformZoomFactor() const { return m_waveformZoomFactor != 0; }
    bool disableDerivedPropertiesKVO() const { return m_disableDerivedPropertiesKVO; }

    /// The minimum of `path` over the decks (false when there are none).
    platform::Value valueForDerivedTurntableProperty(const platform::KeyPath& path) const;
    /// Sets `path` on every deck, without forwarding the decks' notices.
    void setValueForDerivedTurntableProperty(const platform::Value& value, const platform::KeyPath& path);

private:
    platform::ValueArray decks() const;
    void forward(const platform::Key& key, const platform::Change& change);

    bool m_showSampler = false;
    bool m_disableDerivedPropertiesKVO = false;
    std::int32_t m_waveformZoomFactor = 0;
    std::uint64_t m_mode = 1;
    platform::Weak<ModelView> m_view;
    std::vector<platform::Observation> m_observations;
};
