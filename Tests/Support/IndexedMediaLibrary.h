#pragma once

#include "Platform/Foundation/Ref.h"
#include "Platform/Media/MediaLibrary.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <string>
#include <utility>
#include <vector>

namespace qbtest {

/// A music library over a temporary folder with "Music" and "Documents" in it: tagged files
/// written where they are named (paths inside the folder), then indexed before it is handed
/// out. Test thread.
class IndexedMediaLibrary {
public:
    using Files = std::vector<std::pair<std::string, TaggedAudioFiles::Tags>>;

    explicit IndexedMediaLibrary(const Files& files);

    const TemporaryFolder& folder() const noexcept { return _folder; }
    const platform::Ref<platform::MediaLibrary>& library() const noexcept { return _library; }

private:
    TemporaryFolder _folder;
    platform::Ref<platform::MediaLibrary> _library;
};

}  // namespace qbtest
