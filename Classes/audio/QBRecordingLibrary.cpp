/*
 * Builds the first list of recordings by scanning a folder, keeping audio files by extension and
 * sorting them by modification time. The scan returns full paths; the step that writes the
 * property list cuts them to file names and runs only while no list exists. Both work on the two
 * paths given at construction, and failures end in an empty result or a log line, not an error to
 * the caller.
 */
#include "Classes/audio/QBRecordingLibrary.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

bool hasRecordingExtension(const std::string& path)
{
    static constexpr std::array<std::string_view, 8> kExtensions{"aif", "aiff", "aifc", "wav", "caf", "m4a", "mp3", "mov"};
    std::string extension = platform::paths::extension(path);
    // Lowercased so "WAV" matches "wav"; the unsigned char parameter matters because std::tolower
    // is undefined for negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

}  // namespace

const platform::ClassInfo& QBRecordingLibrary::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBRecordingLibrary>("QBRecordingLibrary", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBRecordingLibrary);

QBRecordingLibrary& QBRecordingLibrary::sharedLibrary()
{
    // The static handle keeps the instance alive after the reference is returned.
    static const auto library = platform::make<QBRecordingLibrary>(
        platform::ApplicationContainer::documentsFolder(),
        platform::paths::join(platform::ApplicationContainer::dataFolder(), kRecordingsPlistName));
    return *library;
}

QBRecordingLibrary::QBRecordingLibrary(std::string documentsFolder, std::string listPath)
    : m_documentsFolder(std::move(documentsFolder)), m_listPath(std::move(listPath))
{
}

std::vector<std::string> QBRecordingLibrary::recordingsFromRecordingsFolder() const
{
    const auto names = platform::FileManager::contentsOfFolder(m_documentsFolder);
    if (!names) return {};
    struct Found {
        std::string path;
        double modified = 0.0;
    };
    std::vector<Found> found;
    for (const std::string& name : *names) {
        const std::string path = platform::paths::join(m_documentsFolder, name);
        // The name is tested first, so other files cost no file-system query; a folder called
        // "Set.wav" passes that test and is dropped by the second.
        if (!hasRecordingExtension(name) || platform::FileManager::isFolder(path)) continue;
        const auto attributes = platform::FileManager::attributes(path);
        // A file that cannot be inspected goes last rather than breaking the order.
        found.push_back({path, attributes ? attributes->modificationDate.timeIntervalSinceReferenceDate() : -1e300});
    }
    // Stable, so files with equal times, including those that could not be inspected, keep the
    // order of the folder listing.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.modified > b.modified; });
    std::vector<std::string> paths;
    for (Found& entry : found) paths.push_back(std::move(entry.path));
    return paths;
}

void QBRecordingLibrary::createRecordingsPlistIfNecessary()
{
    // An existing list is never rebuilt here, even when the folder's recordings have changed
    // since.
    if (platform::FileManager::exists(m_listPath)) return;
    platform::ValueArray names;
    for (const std::string& path : recordingsFromRecordingsFolder()) names.emplace_back(platform::paths::lastComponent(path));
    if (platform::PropertyList::writeFile(platform::Value(std::move(names)), m_listPath,
                                          platform::PropertyList::Format::xml))
        platform::log("Created %@", kRecordingsPlistName);
    else
        platform::log("Error writing file: %@", m_listPath);
}
