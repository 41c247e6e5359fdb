#include "Classes/core/QBObjectFactory.h"

#include "Classes/core/QBSingletonController.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"

QBObjectFactory::QBObjectFactory(std::vector<std::string> classNames) : _classNames(std::move(classNames)) {}

QBObjectFactory& QBObjectFactory::shared()
{
    static auto* factory = new QBObjectFactory(factoryClasses());
    return *factory;
}

std::vector<std::string> QBObjectFactory::factoryClasses()
{
    // The audio controller comes first: the others may reach it from their awakeFromNib.
    return {
        "DJTAudioController",
        "DJSyncController",
        "DJProcessingFactory",
        "DJTempoRangeController",
        "DJTAutoSaveController",
        "QBMidiController",
        "QBMediaListsObserver",
        "QBNowPlayingController",
        "QBRemoteCommandController",
        "QBMidiClockController",
        "DJAutoPrecueingController",
        "DJAutoGainController",
        "DJAutoSyncController",
        "DJModelViewStateController",
        "DJModelUserDefaultsController",
        "QBAutomixController",
        "QBHistoryController",
        "QBQueueController",
        "QBDisplaySleepController",
        "DJTAutomixControllerDelegate",
        "QBUbiquitousKeyValueStoreSyncController",
        "DJTQuickActionsController",
        "DJTMidiBarController",
        "DJTHapticFeedbackController",
        "DJFXSelectionController",
        "QBSpotifySessionManager",
    };
}

void QBObjectFactory::createAll()
{
    QB_ASSERT_MAIN_THREAD();
    if (_done) {
        platform::log("QBObjectFactory: already created all objects");
        return;
    }
    for (const std::string& className : _classNames) {
        // awakeFromNib does nothing unless a class overrides it, so it is sent to every
        // object that was made, at once, before the next name is taken.
        if (const auto instance = QBSingletonController::sharedInstanceForClassWithName(className))
            instance->awakeFromNib();
    }
    _done = true;
}
