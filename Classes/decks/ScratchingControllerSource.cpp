/*
 * Keeps one process-wide pointer to the installed source, without owning it; both accessors assert
 * the main thread, as the pointer has no lock.
 */
#include "Classes/decks/ScratchingControllerSource.h"

#include "Platform/Foundation/Assert.h"

namespace {

ScratchingControllerSource* g_application = nullptr;

}  // namespace

ScratchingControllerSource* ScratchingControllerSource::application() noexcept
{
    QB_ASSERT_MAIN_THREAD();
    return g_application;
}

void ScratchingControllerSource::setApplication(ScratchingControllerSource* source) noexcept
{
    QB_ASSERT_MAIN_THREAD();
    g_application = source;
}
