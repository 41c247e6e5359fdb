#include "Classes/model/QBCoreLaunch.h"

#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBObjectFactory.h"
#include "Classes/model/DJTDefaults.h"
#include "Pellucor/model/PellucorVersion.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Log.h"

void QBCoreLaunch::logStartup()
{
    platform::log("quib %@ is running in %@, with Pellucor %@", QBAppUtilities::version(),
                  platform::ApplicationContainer::root(), pellucor::frameworkVersion());
}

void QBCoreLaunch::start()
{
    // The controllers read settings while they start, so the factory values come first.
    DJTDefaults::registerDefaults();
    QBObjectFactory::createObjects();
}
