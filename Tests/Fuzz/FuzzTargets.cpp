/*
 * Gathers the fuzz targets of all the groups into one list and finds a target in it by name. The
 * list is built once, on first use, and is constant from then on, so a pointer handed out by the
 * lookup holds for the rest of the process.
 */
#include "Fuzz/FuzzTargets.h"

#include "Fuzz/Targets/AnalysisFileTargets.h"
#include "Fuzz/Targets/BookmarkTargets.h"
#include "Fuzz/Targets/HandOverTargets.h"
#include "Fuzz/Targets/HidTargets.h"
#include "Fuzz/Targets/InterfaceFileTargets.h"
#include "Fuzz/Targets/MediaFileTargets.h"
#include "Fuzz/Targets/MidiTargets.h"
#include "Fuzz/Targets/MusicLibraryTargets.h"
#include "Fuzz/Targets/PropertyListTargets.h"
#include "Fuzz/Targets/SetListTargets.h"
#include "Fuzz/Targets/SettingsFileTargets.h"
#include "Fuzz/Targets/StreamingTargets.h"
#include "Fuzz/Targets/TouchPressureTargets.h"
#include "Fuzz/Targets/TrackArchiveTargets.h"
#include "Fuzz/Targets/UserStoreTargets.h"
#include "Fuzz/Targets/WebPanelTargets.h"

namespace qbfuzz {

const std::vector<FuzzTarget>& allFuzzTargets()
{
    static const std::vector<FuzzTarget> targets = [] {
        std::vector<FuzzTarget> all;
        // The group functions must share one signature for this list to compile. A group missing
        // here is neither listed nor found by name.
        for (auto group : {propertyListTargets, settingsFileTargets, mediaFileTargets, analysisFileTargets, trackArchiveTargets, streamingTargets,
                           setListTargets, handOverTargets, musicLibraryTargets, bookmarkTargets, userStoreTargets,
                           webPanelTargets, midiTargets, hidTargets, interfaceFileTargets, touchPressureTargets})
            for (FuzzTarget& target : group()) all.push_back(std::move(target));
        return all;
    }();
    return targets;
}

const FuzzTarget* fuzzTargetNamed(std::string_view name)
{
    // Names are compared exactly, and of two equal names the first in group order wins.
    for (const FuzzTarget& target : allFuzzTargets())
        if (target.name == name) return &target;
    return nullptr;
}

}  // namespace qbfuzz
