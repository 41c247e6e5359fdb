/*
 * Moves one track's sound into the cache folder in stages that alternate between threads: the main
 * thread checks the URL, a worker inspects the file, the main thread picks a file type and tidies
 * the folder, and a second worker does the copy. Track, delegate and the static export list are
 * touched only on the main thread; the workers get plain values and a reference that keeps the
 * exporter alive. A failure at any stage ends in the same delegate call, and a file already in
 * place skips the copy.
 */
#include "Classes/tracks/QBAVAssetExporter.h"

#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Media/AudioStreamCopy.h"
#include "Platform/Media/FileAsset.h"

#include <algorithm>
#include <cctype>
#include <optional>

using platform::Ref;
using SoundCoding = platform::AudioStreamCopy::SoundCoding;

namespace {

// File names, without folder, of the copies finished in this run, oldest first. It is shared by
// all exporters and has no lock, so it stays on the main thread.
std::vector<std::string>& exports()
{
    static std::vector<std::string> list;
    return list;
}

bool& exportedBefore()
{
    static bool exported = false;
    return exported;
}

std::string localized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

}  // namespace

/// What the worker found out about the track's file.
struct QBAVAssetExporter::Inspection {
    // Empty when the file could be opened and its coding read; only then do the fields below
    // count.
    std::optional<std::int64_t> failure;   // an error code
    std::string path;
    bool hasVideo = false;
    SoundCoding coding = SoundCoding::none;
};

const platform::ClassInfo& QBAVAssetExporter::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBAVAssetExporter>("QBAVAssetExporter", Object::staticClassInfo());
    return info;
}

QBAVAssetExporter::QBAVAssetExporter(Ref<QBTrack> track) : _track(std::move(track)) {}

QBAVAssetExporter::~QBAVAssetExporter() = default;

std::string QBAVAssetExporter::cacheFolder()
{
    return platform::paths::join(platform::ApplicationContainer::cachesFolder(), kCacheFolderName);
}

const std::vector<std::string>& QBAVAssetExporter::recentExports()
{
    return exports();
}

// Deletes nothing itself: resetting the flag makes the next doExport remove the folder.
void QBAVAssetExporter::forgetRecentExports()
{
    exports().clear();
    exportedBefore() = false;
}

// For example, "a/b" gives "a_b", "..x" gives "x" and ".." gives "track".
std::string QBAVAssetExporter::safeFileName(std::string_view persistentID)
{
    std::string name;
    for (const char c : persistentID) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control
        // character; unsigned, it is kept.
        const auto byte = static_cast<unsigned char>(c);
        name.push_back(c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F ? '_' : c);
    }
    name.erase(0, name.find_first_not_of('.') == std::string::npos ? name.size() : name.find_first_not_of('.'));
    return name.empty() ? "track" : name;
}

// Ignores case, and several spellings share one type: "AIFF" gives an "aif" file. Whatever is not
// listed, an empty extension included, ends as "mov".
QBAVAssetExporter::FileType QBAVAssetExporter::fileTypeForExtension(std::string_view extension)
{
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "m4a") return {"ipod", "m4a"};
    if (lower == "m4v") return {"ipod", "m4v"};
    if (lower == "mp4") return {"mp4", "mp4"};
    if (lower == "aif" || lower == "aiff") return {"aiff", "aif"};
    if (lower == "aifc" || lower == "cdda") return {"aiff", "aifc"};
    if (lower == "wav" || lower == "wave" || lower == "bwf") return {"wav", "wav"};
    if (lower == "caf") return {"caf", "caf"};
    return {"mov", "mov"};
}

void QBAVAssetExporter::start()
{
    const platform::URL url = _track ? _track->assetURL() : platform::URL();
    // Held by the queued blocks, so the exporter outlives its caller's reference until the result
    // is delivered.
    const Ref<QBAVAssetExporter> self(this);
    if (!url.isValid() || !url.isFileURL()) {
        platform::log("Error: unable to get asset URL from media item: %@",
                      _track && _track->mediaObject() ? _track->mediaObject()->description() : std::string("(null)"));
        // Queued rather than called directly, so the delegate never hears of the failure from
        // inside start().
        platform::DispatchQueue::main().async([self] { self->exportFailedWithErrorCode(kAssetNotAvailableError); });
        return;
    }
    platform::DispatchQueue::global().async([self, url] {
        Inspection inspection;
        inspection.path = url.path();
        const auto asset = platform::FileAsset::assetWithURL(url);
        const auto coding = platform::AudioStreamCopy::soundCoding(inspection.path);
        if (!asset || !coding) {
            platform::log("Error: unable to create asset with media item: %@", url.absoluteString());
            inspection.failure = kAssetNotAvailableError;
        } else {
            inspection.hasVideo = asset.value()->hasVideoTracks();
            inspection.coding = coding.value();
        }
        platform::DispatchQueue::main().async([self, inspection] { self->inspected(inspection); });
    });
}

void QBAVAssetExporter::inspected(const Inspection& inspection)
{
    // Tested before the coding, which is still none after a failure and would otherwise be
    // reported as a missing audio track.
    if (inspection.failure) return exportFailedWithErrorCode(*inspection.failure);
    if (inspection.coding == SoundCoding::none) {
        platform::log("Error: unable to get audio track from asset");
        return exportFailedWithErrorCode(kTrackNotAvailableError);
    }
    // Without its pictures the file's type follows its sound.
    if (!inspection.hasVideo) return doExport(fileTypeForExtension(platform::paths::extension(inspection.path)));
    // With video, the extension describes the movie and not its sound, so the coding decides: an
    // mp4 with AAC sound becomes an m4a. Big-endian samples go to AIFF and little-endian ones to
    // WAV, matching the byte order of each container.
    switch (inspection.coding) {
    case SoundCoding::aac:
    case SoundCoding::alac: return doExport({"ipod", "m4a"});
    case SoundCoding::pcmBigEndian: return doExport({"aiff", "aif"});
    case SoundCoding::pcmLittleEndian:
    case SoundCoding::companded: return doExport({"wav", "wav"});
    default: return doExport({"mov", "mov"});
    }
}

void QBAVAssetExporter::doExport(const FileType& type)
{
    const std::string folder = cacheFolder();
    // Has to come before the check for an existing file, or a copy left by an earlier run would be
    // reused.
    if (!exportedBefore()) {
        // Files of earlier runs go with the first export of this one.
        exportedBefore() = true;
        (void)platform::FileManager::remove(folder);
    }
    const std::string fileName = safeFileName(_track->persistentID().toString()) + "." + type.extension;
    const std::string target = platform::paths::join(folder, fileName);
    // The list is left alone here, so a reused file keeps its age and its turn to be removed.
    if (platform::FileManager::exists(target)) {
        _track->setURL(platform::URL::fileURL(target));
        if (const auto delegate = _delegate.lock()) delegate->assetExporterDidExportTrack(*this);
        return;
    }
    std::vector<std::string>& list = exports();
    // Makes room before the copy: with four names listed, the oldest file goes, three stay, and
    // the new export makes four again.
    while (list.size() > kKeptExports) {
        (void)platform::FileManager::remove(platform::paths::join(folder, list.front()));
        list.erase(list.begin());
    }
    // Needed after the clearing above, which takes the folder itself away.
    if (const platform::VoidResult made = platform::FileManager::createFolder(folder); !made) {
        platform::log("Error: unable to create cache folder: %@", made.error().description());
        return exportFailedWithError(made.error());
    }
    const Ref<QBAVAssetExporter> self(this);
    // Read here because the track belongs to the main thread; the worker sees only strings.
    const std::string source = _track->assetURL().path();
    const std::string container = type.container;
    platform::DispatchQueue::global().async([self, source, target, container, fileName] {
        const platform::VoidResult copied = platform::AudioStreamCopy::copySound(source, target, container);
        if (!copied) platform::log("Export failed: %@ (%ld)", copied.error().description(), static_cast<long>(copied.error().code()));
        platform::DispatchQueue::main().async([self, copied, target, fileName] {
            if (!copied) return self->exportFailedWithError(copied.error());
            // Set before the delegate is told, so that it already finds the new URL on the track.
            self->_track->setURL(platform::URL::fileURL(target));
            self->exportFinished(fileName);
        });
    });
}

// Runs only after a successful copy, so a failed one never takes a place in the list.
void QBAVAssetExporter::exportFinished(const std::string& fileName)
{
    exports().push_back(fileName);
    // The delegate is held weakly; if it is gone, the export still counts and nobody is told.
    if (const auto delegate = _delegate.lock()) delegate->assetExporterDidExportTrack(*this);
}

void QBAVAssetExporter::exportFailedWithError(const std::optional<platform::Error>& error)
{
    if (const auto delegate = _delegate.lock()) delegate->assetExporterDidFailWithError(*this, error);
}

// Turns a code into an error of the exporter's own domain with a localized text. The parameter is
// used only for the unknown-extension code, and a code not listed gets an empty description.
void QBAVAssetExporter::exportFailedWithErrorCode(std::int64_t code, const std::string& parameter)
{
    std::string description;
    if (code == kAssetNotAvailableError) description = localized("mediaExporterErrorAssetNotAvailableMsg");
    else if (code == kTrackNotAvailableError) description = localized("mediaExporterErrorTrackNotAvailableMsg");
    else if (code == kUnknownPathExtensionError) description = localized("mediaExporterErrorUnknownPathExtensionMsg") + " " + parameter;
    exportFailedWithError(platform::Error(kErrorDomain, code, description));
}
