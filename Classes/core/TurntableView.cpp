/*
 * Answers with the interface state that fits the shared view's current mode, creating each mode's
 * state when it is first asked for.
 */
#include "Classes/core/TurntableView.h"

#include "Classes/core/ModelView.h"

const platform::ClassInfo& TurntableView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<TurntableView>("TurntableView", Object::staticClassInfo())
                                 .readOnly(kMode, &TurntableView::mode)
                                 .readOnly(kState, &TurntableView::state)
                                 .dependsOn(kState, {"mode"});
    return info;
}

TurntableView::TurntableView(ModelView* modelView) : m_modelView(modelView) {}

void TurntableView::setModelView(ModelView* modelView)
{
    // Another model view can mean another mode, so the change is announced as `mode`; `state`
    // follows through its declared dependency. States already made are kept.
    const platform::ChangeNotice notice(*this, kMode);
    m_modelView = platform::Weak<ModelView>(modelView);
}

std::uint64_t TurntableView::mode() const
{
    auto view = m_modelView.lock();
    return view ? view->mode() : 1;
}

platform::Ref<TurntableViewState> TurntableView::stateForMode(std::uint64_t mode) const
{
    // Modes count from 1 and the array from 0, so this test also keeps `mode - 1` from wrapping
    // around for mode 0.
    if (mode != 1 && mode != 2) return nullptr;
    auto& state = m_states[mode - 1];
    if (!state) state = platform::make<TurntableViewState>(const_cast<TurntableView&>(*this), mode);
    return state;
}

QB_REGISTER_CLASS(TurntableView);
