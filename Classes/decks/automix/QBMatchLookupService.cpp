/*
 * Keeps one process-wide slot and returns it by reference, so assigning to it installs a service.
 */
#include "Classes/decks/automix/QBMatchLookupService.h"

#include "Platform/Foundation/Assert.h"

platform::WeakInterface<QBMatchLookupService>& QBMatchLookupService::installed()
{
    QB_ASSERT_MAIN_THREAD();
    static platform::WeakInterface<QBMatchLookupService> service;
    return service;
}
