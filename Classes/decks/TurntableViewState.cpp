/*
 * Keeps the tool selections and display switches of one deck in one view mode and publishes them
 * as key-value properties. The setters share one pattern: open a change notice for the key, then
 * store the value as given. The tool maximums are published beside them for callers to read.
 */
#include "Classes/decks/TurntableViewState.h"

#include "Classes/decks/TurntableView.h"

const platform::ClassInfo& TurntableViewState::staticClassInfo()
{
    using S = TurntableViewState;
    // The maximums are class properties, so they can be read by key without an instance; `view`
    // has no setter because the link is fixed at construction.
    static const auto info =
        platform::ClassInfo::describe<S>("TurntableViewState", Object::staticClassInfo())
            .property(kSelectedTool, &S::selectedTool, &S::setSelectedTool)
            .property(kSelectedEffectsTool, &S::selectedEffectsTool, &S::setSelectedEffectsTool)
            .property(kSelectedLoopingTool, &S::selectedLoopingTool, &S::setSelectedLoopingTool)
            .property(kShowTools, &S::showTools, &S::setShowTools)
            .property(kWaveSlip, &S::waveSlip, &S::setWaveSlip)
            .property(kWaveSlice, &S::waveSlice, &S::setWaveSlice)
            .property(kJogwheelSlice, &S::jogwheelSlice, &S::setJogwheelSlice)
            .readOnly(platform::Key("view"), &S::view)
            .classProperty(platform::Key("selectedToolMaxValue"), [] { return platform::Value(selectedToolMaxValue()); })
            .classProperty(platform::Key("selectedEffectsToolMaxValue"),
                           [] { return platform::Value(selectedEffectsToolMaxValue()); })
            .classProperty(platform::Key("selectedLoopingToolMaxValue"),
                           [] { return platform::Value(selectedLoopingToolMaxValue()); });
    return info;
}

// The view holds this state by a strong reference, so the link back is weak; a strong one would
// form a cycle and keep both alive.
TurntableViewState::TurntableViewState(TurntableView& view, std::uint64_t) : m_view(&view) {}

// Null once the view is gone, so callers must check the result.
platform::Ref<TurntableView> TurntableViewState::view() const { return m_view.lock(); }

void TurntableViewState::setSelectedTool(std::uint64_t tool)
{
    // The notice is a named local so that it lasts until the scope ends and spans the assignment;
    // an unnamed temporary would be gone before the write.
    const platform::ChangeNotice notice(*this, kSelectedTool);
    m_selectedTool = tool;
}

void TurntableViewState::setSelectedEffectsTool(std::uint64_t tool)
{
    const platform::ChangeNotice notice(*this, kSelectedEffectsTool);
    m_selectedEffectsTool = tool;
}

void TurntableViewState::setSelectedLoopingTool(std::uint64_t tool)
{
    const platform::ChangeNotice notice(*this, kSelectedLoopingTool);
    m_selectedLoopingTool = tool;
}

void TurntableViewState::setShowTools(bool show)
{
    const platform::ChangeNotice notice(*this, kShowTools);
    m_showTools = show;
}

void TurntableViewState::setWaveSlip(bool slip)
{
    const platform::ChangeNotice notice(*this, kWaveSlip);
    m_waveSlip = slip;
}

void TurntableViewState::setWaveSlice(bool slice)
{
    const platform::ChangeNotice notice(*this, kWaveSlice);
    m_waveSlice = slice;
}

void TurntableViewState::setJogwheelSlice(bool slice)
{
    const platform::ChangeNotice notice(*this, kJogwheelSlice);
    m_jogwheelSlice = slice;
}

QB_REGISTER_CLASS(TurntableViewState);
