/*
 * Writes the tagged files before starting the library and then waits for it to go idle, so a test
 * finds them already indexed.
 */
#include "Support/IndexedMediaLibrary.h"

namespace qbtest {

IndexedMediaLibrary::IndexedMediaLibrary(const Files& files)
{
    for (const auto& [path, tags] : files) TaggedAudioFiles::write(_folder.pathOf(path), tags);
    _library = platform::make<platform::MediaLibrary>(
        platform::MediaLibrary::Configuration{_folder.makeFolder("Music"), _folder.makeFolder("Documents"), _folder.pathOf("index.sqlite")});
    _library->start();
    _library->waitUntilIdle();
}

}  // namespace qbtest
