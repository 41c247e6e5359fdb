#pragma once
#include "Pellucor/look/VQMediaThemeableLabel.h"
#include "Pellucor/look/VQMediaTrackCell.h"

#include "Platform/Foundation/Observation.h"

#include <cstdint>
#include <string>

class VQMediaDocument;

/// A row of My Files: a recent document's track as every track row shows it, "Loading..."
/// (disabled) while a file without a name yet is fetched, and the file's size at the right
/// end, dimmed while the track cannot be loaded. Follows the document's status and size, which
/// change on the documents' queue, and the track's name, on the main thread. Main thread.
class VQMediaDocumentTrackCell : public VQMediaTrackCell {
    QB_OBJECT(VQMediaDocumentTrackCell)
public:
    static inline const std::string kReuseIdentifier = "VQMediaDocumentTrackCell";
    /// The file size's opacity while the track cannot be loaded.
    static constexpr double kDisabledAlpha = 0.4;

    explicit VQMediaDocumentTrackCell(std::string reuseIdentifier = kReuseIdentifier);
    ~VQMediaDocumentTrackCell() override;

    /// `track` is a host track whose media object is a document.
    void setMediaObject(platform::Ref<platform::Object> track) override;
    /// The file-size label, made on first use.
    const platform::Ref<VQMediaThemeableLabel>& fileSizeLabel();
    /// The track's details, or "Loading..." while a nameless document downloads; the size.
    void updateDocumentDetails();
    /// "512 bytes", "12 KB", "3.4 MB", "1.2 GB" (units of 1000).
    static std::string byteCountText(std::int64_t bytes);

protected:
    void didUpdateMediaObjectExtendedInfo(const platform::Notification& notification) override;

private:
    void documentDidChange();

    platform::Ref<VQMediaThemeableLabel> _fileSizeLabel;
    platform::Ref<VQMediaDocument> _document;
    platform::Observation _statusObservation;
    platform::Observation _sizeObservation;
    platform::Observation _nameObservation;
};
