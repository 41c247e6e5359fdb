/*
 * Keeps the interface state of one view mode and answers for all decks at once on tools and
 * slices. Sampler visibility and waveform zoom are stored here, while showTools and waveSlice are
 * worked out from the decks at each read and written through to each deck. The constructor
 * observes those two paths on the decks, and forward() announces a deck's change as a change of
 * this object's own key. A write from here raises a flag that mutes forward() until the loop over
 * the decks is done. The decks are reached through a weak view, so once it is gone reads give
 * false and writes touch nothing.
 */
#include "Classes/model/ModelViewState.h"

#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"

using platform::KeyPath;
using platform::Value;

namespace {
const KeyPath kDeckShowTools{"view.state.showTools"};
const KeyPath kDeckWaveSlice{"view.state.waveSlice"};
const platform::Key kDeckView{"view"};
}  // namespace

// The three can… zoom flags are computed from the zoom, so they are declared dependent on it;
// without that, a zoom button bound to one would miss the change. The limits need no such entry
// because they rest on the mode alone.
const platform::ClassInfo& ModelViewState::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<ModelViewState>("ModelViewState", Object::staticClassInfo())
            .readOnly(kMode, &ModelViewState::mode)
            .readOnly(kCanShowSampler, &ModelViewState::canShowSampler)
            .readOnly(kCanShowTools, &ModelViewState::canShowTools)
            .property(kShowSampler, &ModelViewState::showSampler, &ModelViewState::setShowSampler)
            .property(kShowTools, &ModelViewState::showTools, &ModelViewState::setShowTools)
            .property(kWaveSlice, &ModelViewState::waveSlice, &ModelViewState::setWaveSlice)
            .property(kWaveformZoomFactor, &ModelViewState::waveformZoomFactor, &ModelViewState::setWaveformZoomFactor)
            .readOnly(kWaveformZoomFactorMin, &ModelViewState::waveformZoomFactorMin)
            .readOnly(kWaveformZoomFactorMax, &ModelViewState::waveformZoomFactorMax)
            .readOnly(kCanIncreaseWaveformZoomFactor, &ModelViewState::canIncreaseWaveformZoomFactor)
            .readOnly(kCanDecreaseWaveformZoomFactor, &ModelViewState::canDecreaseWaveformZoomFactor)
            .readOnly(kCanResetWaveformZoomFactor, &ModelViewState::canResetWaveformZoomFactor)
            .readOnly(kDisableDerivedPropertiesKVO, &ModelViewState::disableDerivedPropertiesKVO)
            .dependsOn(kCanIncreaseWaveformZoomFactor, {"waveformZoomFactor"})
            .dependsOn(kCanDecreaseWaveformZoomFactor, {"waveformZoomFactor"})
            .dependsOn(kCanResetWaveformZoomFactor, {"waveformZoomFactor"});
    return info;
}

// m_view must be set before the body runs, since decks() goes through it. Only the decks present
// now are followed, and the callbacks hold a bare this, so the observations must not outlive the
// object.
ModelViewState::ModelViewState(ModelView& view, std::uint64_t mode) : m_mode(mode), m_view(&view)
{
    using platform::Observe;
    for (const Value& deckValue : decks()) {
        platform::Object* deck = deckValue.asObject();
        // Decks without a view state of their own have nothing to follow.
        if (!deck || !deck->classInfo().property(kDeckView)) continue;
        m_observations.push_back(deck->observe(kDeckShowTools, Observe::oldValue | Observe::newValue,
                                               [this](const platform::Change& c) { forward(kShowTools, c); }));
        m_observations.push_back(deck->observe(kDeckWaveSlice, Observe::oldValue | Observe::newValue,
                                               [this](const platform::Change& c) { forward(kWaveSlice, c); }));
    }
}

ModelViewState::~ModelViewState() = default;

platform::ValueArray ModelViewState::decks() const
{
    auto view = m_view.lock();
    auto model = view ? view->model() : nullptr;
    return model ? model->turntables() : platform::ValueArray{};
}

// A deck's change is announced even if the combined value stays the same: with deck 2 at false,
// deck 1 going from true to false is forwarded though the answer was false already. Nothing is
// stored between the two calls, because the value is computed when read.
void ModelViewState::forward(const platform::Key& key, const platform::Change& change)
{
    if (m_disableDerivedPropertiesKVO) return;
    if (change.oldValue.isNoneOrNull() || change.newValue.isNoneOrNull() || change.oldValue == change.newValue) return;
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}

void ModelViewState::setShowSampler(bool show)
{
    const platform::ChangeNotice notice(*this, kShowSampler);
    m_showSampler = show;
}

Value ModelViewState::valueForDerivedTurntableProperty(const KeyPath& path) const
{
    // Starts at true because it is the neutral value for "and"; with no usable deck it would stay
    // true, which is why `any` has to hold as well. Decks at true and false give false.
    bool minimum = true;
    bool any = false;
    for (const Value& deck : decks()) {
        platform::Object* object = deck.asObject();
        if (!object || !object->classInfo().property(kDeckView)) continue;
        any = true;
        minimum = minimum && object->valueForKeyPath(path).toBool();
    }
    return Value(any && minimum);
}

void ModelViewState::setValueForDerivedTurntableProperty(const Value& value, const KeyPath& path)
{
    // Deck notices that arrive during the loop find the flag up and are dropped. It is a plain
    // bool and not a count, so calls must not nest: the inner one would lower it early.
    m_disableDerivedPropertiesKVO = true;
    for (const Value& deck : decks()) {
        platform::Object* object = deck.asObject();
        if (object && object->classInfo().property(kDeckView)) object->setValueForKeyPath(value, path);
    }
    m_disableDerivedPropertiesKVO = false;
}

bool ModelViewState::showTools() const
{
    return canShowTools() && valueForDerivedTurntableProperty(kDeckShowTools).toBool();
}

void ModelViewState::setShowTools(bool show)
{
    if (!canShowTools()) return;
    // Lives across the writes to all decks and stands in for the notices that forward() drops
    // meanwhile.
    const platform::ChangeNotice notice(*this, kShowTools);
    setValueForDerivedTurntableProperty(Value(show), kDeckShowTools);
}

bool ModelViewState::waveSlice() const { return valueForDerivedTurntableProperty(kDeckWaveSlice).toBool(); }

void ModelViewState::setWaveSlice(bool slice)
{
    const platform::ChangeNotice notice(*this, kWaveSlice);
    setValueForDerivedTurntableProperty(Value(slice), kDeckWaveSlice);
}

void ModelViewState::setWaveformZoomFactor(std::int32_t zoom)
{
    const platform::ChangeNotice notice(*this, kWaveformZoomFactor);
    // Stored as given. In mode 2, whose limits are -3 and 3, a zoom of 5 reads back as 5, can be
    // decreased and reset, but not increased.
    m_waveformZoomFactor = zoom;
}

QB_REGISTER_CLASS(ModelViewState);
