/*
 * Shows a document-backed track with its file size as the accessory view, and keeps the row
 * current while the document is fetched and read. Setting the media object swaps the observations
 * over to the new document, then fills in the row once. Later changes hop to the main queue and
 * refresh the inherited details before the document's own additions, an order that matters because
 * the loading text replaces what the inherited code put there.
 */
#include "Pellucor/look/VQMediaDocumentTrackCell.h"

#include "Pellucor/look/VQMediaObjectDetailsView.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/sources/VQMediaDocument.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Font.h"

#include <cmath>

using platform::Ref;

const platform::ClassInfo& VQMediaDocumentTrackCell::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaDocumentTrackCell>("VQMediaDocumentTrackCell", VQMediaTrackCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaDocumentTrackCell);

VQMediaDocumentTrackCell::VQMediaDocumentTrackCell(std::string reuseIdentifier) : VQMediaTrackCell(std::move(reuseIdentifier)) {}

// Defined here, where VQMediaDocument is a complete type; the header only forward-declares it.
VQMediaDocumentTrackCell::~VQMediaDocumentTrackCell() = default;

const Ref<VQMediaThemeableLabel>& VQMediaDocumentTrackCell::fileSizeLabel()
{
    if (!_fileSizeLabel) {
        _fileSizeLabel = platform::make<VQMediaThemeableLabel>();
        _fileSizeLabel->setFont(platform::Font::systemFont(12.0));
    }
    return _fileSizeLabel;
}

void VQMediaDocumentTrackCell::setMediaObject(Ref<platform::Object> track)
{
    // The old observations go first, so that changes to the previous document stop driving a row
    // that now shows another.
    _statusObservation.reset();
    _sizeObservation.reset();
    _nameObservation.reset();
    VQMediaTrackCell::setMediaObject(std::move(track));
    const auto* shown = dynamic_cast<const KWTrack*>(mediaObject().get());
    // A track whose media object is not a document, or an object that is not a track, leaves this
    // null, and updateDocumentDetails then removes the size.
    _document = shown ? platform::dynamicRefCast<VQMediaDocument>(shown->mediaObject()) : nullptr;
    if (_document) {
        // The cell owns the observations that hold this callback, so a strong reference would keep
        // the cell alive through itself. A call already queued when the row changes tracks does no
        // harm, since it reads whatever the cell shows by then.
        const auto changed = [weak = platform::Weak<VQMediaDocumentTrackCell>(this)](const platform::Change&) {
            // The document changes on its queue's threads; the row follows on the main thread.
            platform::mainQueue().async([weak] {
                if (const Ref<VQMediaDocumentTrackCell> cell = weak.lock()) cell->documentDidChange();
            });
        };
        _statusObservation = _document->observe(platform::KeyPath(VQMediaDocument::kStatus.name()), platform::Observe::none, changed);
        _sizeObservation = _document->observe(platform::KeyPath(VQMediaDocument::kFileSize.name()), platform::Observe::none, changed);
        // The track takes the document's tags on the main thread after the document is read,
        // which may be after this row first showed it.
        _nameObservation = mediaObject()->observe(platform::KeyPath("name"), platform::Observe::none, changed);
    }
    updateDocumentDetails();
}

// In the reverse order the track's regular details would overwrite "Loading...".
void VQMediaDocumentTrackCell::documentDidChange()
{
    updateDetailsView();
    updateDocumentDetails();
}

void VQMediaDocumentTrackCell::didUpdateMediaObjectExtendedInfo(const platform::Notification& notification)
{
    VQMediaTrackCell::didUpdateMediaObjectExtendedInfo(notification);
    updateDocumentDetails();
}

void VQMediaDocumentTrackCell::updateDocumentDetails()
{
    const auto* shown = dynamic_cast<const KWTrack*>(mediaObject().get());
    if (!shown || !_document) {
        setAccessoryView(nullptr);
        return;
    }
    // Both conditions are needed: a track that already has a name keeps its regular details while
    // it downloads. There is no early return, so the size is still shown beside the loading text.
    if (shown->name().empty() && _document->status() == VQMediaDocumentStatusDownloading) {
        const Ref<VQMediaObjectDetailsView> details = detailsView();
        details->clearTexts();
        details->setTitle(platform::LocalizedStrings::main().localizedString("Loading..."));
        details->setArtworkImage(nullptr);
        details->setAccessibleKey({});
        setEnabled(false);
        details->setEnabled(false);
        details->setNeedsDisplay();
    }
    const Ref<VQMediaThemeableLabel>& size = fileSizeLabel();
    size->setText(byteCountText(_document->fileSize()));
    size->sizeToFit();
    // A label has no disabled look of its own: a track that cannot be loaded dims its size.
    size->setAlpha(shown->isAvailable() ? 1.0 : kDisabledAlpha);
    setAccessoryView(size);
}

// Negative counts show as 0 bytes. Whole kilobytes are used while the rounded value stays below
// 1000: 999,499 bytes gives "999 KB", but 999,500 rounds to 1000 and moves on to "1.0 MB".
std::string VQMediaDocumentTrackCell::byteCountText(std::int64_t bytes)
{
    if (bytes < 1000) return platform::format("%d bytes", bytes < 0 ? 0 : bytes);
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    if (std::lround(value) < 1000) return platform::format("%d KB", static_cast<std::int64_t>(std::lround(value)));
    // Megabytes and up with one decimal, moving up where the decimal would round to 1000.0.
    std::size_t unit = 0;
    // The first pass turns kilobytes into megabytes, so "KB" is not picked here. 3,400,000 bytes
    // enters as 3400 and leaves as "3.4 MB"; 999,950,000 reaches 999.95, goes round again and
    // gives "1.0 GB". Terabytes are the last unit, so larger values just grow in it.
    do {
        value /= 1000.0;
        ++unit;
    } while (value >= 999.95 && unit + 1 < std::size(kUnits));
    return platform::format("%.1f %@", value, std::string(kUnits[unit]));
}
