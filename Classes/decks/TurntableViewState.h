#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>

class TurntableView;

/// One deck's interface state in one view mode: the selected deck, effects and looping tools
/// and whether tools, slip and slices are shown. Owned by the deck's `TurntableView`, which it
/// refers to weakly; main thread.
class TurntableViewState : public platform::Object {
    QB_OBJECT(TurntableViewState)
public:
    static inline const platform::Key kSelectedTool{"selectedTool"};
    static inline const platform::Key kSelectedEffectsTool{"selectedEffectsTool"};
    static inline const platform::Key kSelectedLoopingTool{"selectedLoopingTool"};
    static inline const platform::Key kShowTools{"showTools"};
    static inline const platform::Key kWaveSlip{"waveSlip"};
    static inline const platform::Key kWaveSlice{"waveSlice"};
    static inline const platform::Key kJogwheelSlice{"jogwheelSlice"};

    static constexpr std::uint64_t selectedToolMaxValue() { return 3; }
    static constexpr std::uint64_t selectedEffectsToolMaxValue() { return 2; }
    static constexpr std::uint64_t selectedLoopingToolMaxValue() { return 2; }

    TurntableViewState() = default;
    /// The mode is not kept: the owner files the state under it.
    TurntableViewState(TurntableView& view, std::uint64_t mode);

    platform::Ref<TurntableView> view() const;
    std::uint64_t selectedTool() const { return m_selectedTool; }
    void setSelectedTool(std::uint64_t tool);
    std::uint64_t selectedEffectsTool() const { return m_selectedEffectsTool; }
    void setSelectedEffectsTool(std::uint64_t tool);
    std::uint64_t selectedLoopingTool() const { return m_selectedLoopingTool; }
    void setSelectedLoopingTool(std::uint64_t tool);
    bool showTools() const { return m_showTools; }
    void setShowTools(bool show);
    bool waveSlip() const { return m_waveSlip; }
    void setWaveSlip(bool slip);
    bool waveSlice() const { return m_waveSlice; }
    void setWaveSlice(bool slice);
    bool jogwheelSlice() const { return m_jogwheelSlice; }
    void setJogwheelSlice(bool slice);

private:
    platform::Weak<TurntableView> m_view;
    std::uint64_t m_selectedTool = 0;
    std::uint64_t m_selectedEffectsTool = 0;
    std::uint64_t m_selectedLoopingTool = 0;
    bool m_showTools = false;
    bool m_waveSlip = false;
    bool m_waveSlice = false;
    bool m_jogwheelSlice = false;
};
