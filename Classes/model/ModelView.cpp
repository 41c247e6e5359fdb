/*
 * Holds the current view mode and hands out a state object for each of the two modes, made when
 * first asked for and then kept. A mode change is announced on this object and on the views of the
 * model's decks, so observers at either place can follow the switch.
 */
#include "Classes/model/ModelView.h"

#include "Classes/model/DJModel.h"
#include "Classes/model/ModelViewState.h"

namespace {
const platform::Key kDeckView{"view"};
}

const platform::ClassInfo& ModelView::staticClassInfo()
{
    // The dependencies chain: a change of mode touches isFourDeckMode and, through it,
    // visibleTurntableCount, which does not name mode itself.
    static const auto info = platform::ClassInfo::describe<ModelView>("ModelView", Object::staticClassInfo())
                                 .property(kMode, &ModelView::mode, &ModelView::setMode)
                                 .readOnly(kState, &ModelView::state)
                                 .readOnly(kVisibleTurntableCount, &ModelView::visibleTurntableCount)
                                 .readOnly(kIsVideoMode, &ModelView::isVideoMode)
                                 .readOnly(kIsFourDeckMode, &ModelView::isFourDeckMode)
                                 .dependsOn(kState, {"mode"})
                                 .dependsOn(kIsVideoMode, {"mode"})
                                 .dependsOn(kIsFourDeckMode, {"mode"})
                                 .dependsOn(kVisibleTurntableCount, {"isFourDeckMode"});
    return info;
}

ModelView::ModelView(DJModel& model) : m_model(&model) {}
ModelView::~ModelView() = default;

platform::Ref<DJModel> ModelView::model() const { return m_model.lock(); }

void ModelView::setMode(std::uint64_t mode)
{
    // A deck's view reads its mode from here: announcing on it lets observers of a deck's
    // "view.state.…" follow the switch.
    std::vector<platform::Ref<platform::Object>> deckViews;
    if (auto owner = model()) {
        for (const platform::Value& deck : owner->turntables()) {
            platform::Object* object = deck.asObject();
            if (object && object->classInfo().property(kDeckView))
                if (auto view = object->valueForKey(kDeckView).objectRef()) deckViews.push_back(view);
        }
    }
    // The list was gathered beforehand so that the same views, kept alive by their references,
    // receive both the will and the did call around the change.
    for (const auto& view : deckViews) view->willChangeValueForKey(kMode);
    {
        // The inner block ends the notice before the deck views get their did call.
        const platform::ChangeNotice notice(*this, kMode);
        m_mode = mode;
    }
    for (const auto& view : deckViews) view->didChangeValueForKey(kMode);
}

platform::Ref<ModelViewState> ModelView::stateForMode(std::uint64_t mode) const
{
    // The check comes first because mode is unsigned: 0 - 1 would wrap to a huge index. Modes 1
    // and 2 map to slots 0 and 1.
    if (mode != 1 && mode != 2) return nullptr;
    auto& state = m_states[mode - 1];
    if (!state) state = platform::make<ModelViewState>(const_cast<ModelView&>(*this), mode);
    return state;
}

QB_REGISTER_CLASS(ModelView);
