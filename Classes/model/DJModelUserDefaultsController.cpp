/*
 * Copies stored settings into the model at start and writes later changes of the model back to the
 * store. Two static tables pair a key path with a defaults key, one for the model and one for
 * settings the decks share. awakeFromNib sets a stored value before it observes that path, so
 * loading does not write back what it has just read. The change handlers hold this and references
 * to table rows, so the observations must not outlive the controller. Waveform zoom goes around
 * the tables, because its key depends on the view mode.
 */
#include "Classes/model/DJModelUserDefaultsController.h"

#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"
#include "Classes/model/ModelViewState.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ApplicationNotifications.h"

using platform::KeyPath;
using platform::Value;

namespace {

const platform::Key kWaveformZoomFactor{"waveformZoomFactor"};

// Whether every key of `path` names a property on the way, so that a part not built yet
// (a deck without view state, the video mixer) is passed over instead of warned about.
bool resolves(platform::Object& root, const KeyPath& path)
{
    // holder keeps the last fetched value while object points at what it carries. For
    // mixer.video.transition.type the walk fetches mixer, then video; if video is empty, asObject
    // gives null and the path is refused.
    platform::Object* object = &root;
    Value holder;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const platform::Key& key = path.keys()[i];
        if (!object->classInfo().property(key)) return false;
        if (i + 1 == path.size()) return true;
        holder = object->valueForKey(key);
        object = holder.asObject();
        if (!object) return false;
    }
    // Reached only by a path without keys; any other path returns from inside the loop.
    return true;
}

}  // namespace

const platform::ClassInfo& DJModelUserDefaultsController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJModelUserDefaultsController>(
                                 "DJModelUserDefaultsController", Object::staticClassInfo())
                                 .answers({"awakeFromNib"});
    return info;
}

const std::vector<DJModelUserDefaultsController::Row>& DJModelUserDefaultsController::modelTable()
{
    // Built once and kept for the process, because observers hold references to rows. There are 9
    // fixed rows and 12 for each of the two pad settings, 33 in all; a row whose last field is
    // false is watched and stored but not loaded here.
    static const std::vector<Row> rows = [] {
        std::vector<Row> table{{"mixer.mode", "DJMixerMode", true},
                               {"mixer.video.transition.type", "VJVideoTransitionType", true},
                               {"mixer.preCueVolume", "DJTPreCueingVolume", true},
                               {"mixer.splitCueMode", "DJSplitCueMode", true},
                               {"mixer.masterCrossfadeStyle", "DJMasterCrossfadeStyle", true},
                               {"view.mode", "DJViewMode", true},
                               {"turntable1.video.visualizerType", "DJVisualizerTypeDeck1", true},
                               {"turntable2.video.visualizerType", "DJVisualizerTypeDeck2", true},
                               {"sampler.presetName", "DJSamplePresetName", true}};
        // The audio side reads the sample paths itself when it first sets up the pads.
        for (int pad = 1; pad <= 12; ++pad)
            table.push_back({platform::format("sampler.player%d.filePath", pad), platform::format("DJSampleNameForPlayer%d", pad), false});
        for (int pad = 1; pad <= 12; ++pad)
            table.push_back({platform::format("sampler.player%d.colorIndex", pad), platform::format("DJSampleColorForPlayer%d", pad), true});
        return table;
    }();
    return rows;
}

const std::vector<DJModelUserDefaultsController::Row>& DJModelUserDefaultsController::deckTable()
{
    static const std::vector<Row> rows{{"autoLoopBeatInterval", "DJAutoLoopBeatInterval", true},
                                       {"display.showElapsedTime", "DJShowElapsedTime", true},
                                       {"view.state.selectedEffectsTool", "DJSelectedEffectsTool", true},
                                       {"view.state.selectedLoopingTool", "DJSelectedLoopingTool", true}};
    return rows;
}

std::string DJModelUserDefaultsController::zoomKey(std::uint64_t mode)
{
    // Modes count from 1 and the keys from 0: mode 1 gives DJWaveformZoomFactorInViewMode0 and
    // mode 2 gives DJWaveformZoomFactorInViewMode1.
    return platform::format("DJWaveformZoomFactorInViewMode%d", static_cast<int>(mode) - 1);
}

DJModelUserDefaultsController::DJModelUserDefaultsController()
    : DJModelUserDefaultsController(DJModel::sharedDJModel(), platform::Defaults::standard())
{
}

DJModelUserDefaultsController::DJModelUserDefaultsController(DJModel& model, platform::Defaults& defaults)
    : m_model(&model), m_defaults(&defaults)
{
}

DJModelUserDefaultsController::~DJModelUserDefaultsController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(*this);
}

void DJModelUserDefaultsController::awakeFromNib()
{
    QB_ASSERT_MAIN_THREAD();
    auto model = m_model.lock();
    // A second call finds m_observations filled and stops here, so no change is stored twice.
    if (!QB_VERIFY(model && m_observations.empty())) return;
    using platform::Observe;
    for (const Row& row : modelTable()) {
        const KeyPath path(row.keyPath);
        if (!resolves(*model, path)) continue;
        if (row.loaded)
            if (const Value stored = m_defaults->objectForKey(row.defaultsKey); !stored.isNoneOrNull())
                model->setValueForKeyPath(stored, path);
        m_observations.push_back(model->observe(path, Observe::newValue,
                                                [this, &row](const platform::Change& c) { storeModelValue(row, c.newValue); }));
    }
    for (const Row& row : deckTable()) {
        const KeyPath path(row.keyPath);
        const Value stored = m_defaults->objectForKey(row.defaultsKey);
        for (const Value& deckValue : model->turntables()) {
            platform::Object* deck = deckValue.asObject();
            if (!deck || !resolves(*deck, path)) continue;
            if (!stored.isNoneOrNull()) deck->setValueForKeyPath(stored, path);
            // One observation per deck, with the deck in the capture, since storeDeckValue has to
            // know which deck changed.
            m_observations.push_back(deck->observe(path, Observe::newValue, [this, &row, deck](const platform::Change& c) {
                storeDeckValue(row, *deck, c.newValue);
            }));
        }
    }
    // The mode is not observed yet when the table loop above sets a stored view.mode. Observed
    // earlier, that change would save the starting mode's unloaded zoom over its stored one.
    restoreViewState();
    // Before the mode changes, the zoom of the mode being left is stored.
    m_observations.push_back(model->view()->observe(KeyPath("mode"), Observe::prior, [this](const platform::Change& c) {
        if (c.isPrior) saveCurrentViewState();
    }));
    platform::NotificationCenter::defaultCenter().addObserver(
        *this, [this](const platform::Notification&) { saveCurrentViewState(); },
        platform::kApplicationWillDeactivateNotification);
}

void DJModelUserDefaultsController::storeModelValue(const Row& row, const Value& value)
{
    // Clearing a value in the model drops its key, so the next start leaves the model's own
    // default in place.
    if (value.isNoneOrNull()) m_defaults->removeObjectForKey(row.defaultsKey);
    else m_defaults->setObjectForKey(value, row.defaultsKey);
}

void DJModelUserDefaultsController::storeDeckValue(const Row& row, platform::Object& deck, const Value& value)
{
    auto model = m_model.lock();
    if (!model) return;
    const platform::ValueArray visible = model->visibleTurntables();
    const KeyPath path(row.keyPath);
    bool isVisible = false;
    // With both decks visible, turning showElapsedTime on for deck 1 stores nothing while deck 2
    // still has it off; switching deck 2 as well stores it. A change on a hidden deck is not
    // stored even when the visible decks agree.
    for (const Value& each : visible) {
        platform::Object* other = each.asObject();
        if (other == &deck) isVisible = true;
        // A setting the decks share is stored only once every visible deck agrees on it.
        if (other && !(other->valueForKeyPath(path) == value)) return;
    }
    if (!isVisible) return;
    storeModelValue(row, value);
}

void DJModelUserDefaultsController::restoreViewState()
{
    auto model = m_model.lock();
    if (!model) return;
    for (std::uint64_t mode = 1; mode <= 2; ++mode)
        if (const Value zoom = m_defaults->objectForKey(zoomKey(mode)); !zoom.isNoneOrNull())
            model->view()->stateForMode(mode)->setValueForKey(zoom, kWaveformZoomFactor);
}

void DJModelUserDefaultsController::saveCurrentViewState()
{
    auto model = m_model.lock();
    if (!model) return;
    auto view = model->view();
    // Called ahead of a mode change, state and mode still belong to the mode being left, so the
    // zoom lands under that mode's key.
    m_defaults->setObjectForKey(Value(view->state()->waveformZoomFactor()), zoomKey(view->mode()));
}

QB_REGISTER_CLASS(DJModelUserDefaultsController);
