/*
 * Keeps the single weak slot through which the installed service is set and found.
 */
#include "Classes/decks/history/QBPlaylistExportService.h"

#include "Platform/Foundation/Assert.h"

platform::WeakInterface<QBPlaylistExportService>& QBPlaylistExportService::installed()
{
    QB_ASSERT_MAIN_THREAD();
    static platform::WeakInterface<QBPlaylistExportService> service;
    return service;
}
