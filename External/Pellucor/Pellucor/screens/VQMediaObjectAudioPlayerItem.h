#pragma once
#include "Pellucor/screens/VQMediaAudioPlayer.h"

#include "Platform/UI/IndexPath.h"

#include <optional>

/// The common base of the library's preview items: an item and the row it came from (kept
/// by a peek). Each kind answers the URL, the length and the equality of its own object.
class VQMediaObjectAudioPlayerItem : public VQMediaAudioPlayerItem {
    QB_OBJECT(VQMediaObjectAudioPlayerItem)
public:
    VQMediaObjectAudioPlayerItem() = default;

    const std::optional<platform::IndexPath>& sourceIndexPath() const noexcept { return _sourceIndexPath; }
    void setSourceIndexPath(std::optional<platform::IndexPath> path) { _sourceIndexPath = std::move(path); }

private:
    std::optional<platform::IndexPath> _sourceIndexPath;
};
