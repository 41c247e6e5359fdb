#include "Classes/model/QBCoreLaunch.h"

#include "Classes/core/QBObjectFactory.h"
#include "Classes/model/DJTDefaults.h"

void QBCoreLaunch::start()
{
    // The controllers read settings while they start, so the factory values come first.
    DJTDefaults::registerDefaults();
    QBObjectFactory::createObjects();
}
