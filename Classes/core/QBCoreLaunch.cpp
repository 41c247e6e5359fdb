#include "Classes/core/QBCoreLaunch.h"

#include "Classes/core/DJTDefaults.h"
#include "Classes/core/QBObjectFactory.h"

void QBCoreLaunch::start()
{
    // The controllers read settings while they start, so the factory values come first.
    DJTDefaults::registerDefaults();
    QBObjectFactory::createObjects();
}
