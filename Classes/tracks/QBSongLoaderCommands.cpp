/*
 * Holds the process-wide weak slot where the song loader is found.
 */
#include "Classes/tracks/QBSongLoaderCommands.h"

platform::WeakInterface<QBSongLoaderCommands>& QBSongLoaderCommands::applicationLoader()
{
    static platform::WeakInterface<QBSongLoaderCommands> installed;
    return installed;
}
