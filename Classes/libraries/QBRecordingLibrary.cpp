/*
 * Keeps the order of the recordings in a property list of file names and builds the recording
 * objects from it on demand. `recordings` reads the list once and caches the result; adding or
 * renaming rewrites the file through `readNames` and `writeNames`, then calls `refresh` so that
 * the next read starts from disk. The folder itself is scanned only to make a first list. File and
 * cache are separate states, so a change to the list shows up only after a refresh.
 */
#include "Classes/libraries/QBRecordingLibrary.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowercased(std::string text)
{
    // The parameter is `unsigned char` because `std::tolower` is undefined for negative values,
    // which bytes outside ASCII can have as plain `char`.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool hasRecordingExtension(const std::string& name)
{
    const auto& extensions = QBRecordingLibrary::recordingExtensions();
    // Only the name's side is lowered, so "Mix.WAV" matches "wav" and the entries of the table
    // must stay in lower case.
    return std::find(extensions.begin(), extensions.end(), lowercased(platform::paths::extension(name))) !=
           extensions.end();
}

// A listed name is a file name in Documents, nothing more: a name that leaves it is no recording.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

const platform::ClassInfo& QBRecordingLibrary::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBRecordingLibrary>("QBRecordingLibrary",
                                                                              platform::Object::staticClassInfo())
                                 .property(kRecordings, platform::ValueKind::array, [](platform::Object& o) {
                                     platform::ValueArray items;
                                     for (const auto& recording : static_cast<QBRecordingLibrary&>(o).recordings())
                                         items.emplace_back(platform::Ref<platform::Object>(recording.get()));
                                     return platform::Value(std::move(items));
                                 });
    return info;
}

QB_REGISTER_CLASS(QBRecordingLibrary);

const std::vector<std::string>& QBRecordingLibrary::recordingExtensions()
{
    static const std::vector<std::string> extensions = {"aif", "aiff", "aifc", "wav", "caf", "m4a", "mp3", "mov"};
    return extensions;
}

platform::Ref<QBRecordingLibrary> QBRecordingLibrary::sharedLibrary()
{
    static const platform::Ref<QBRecordingLibrary> library = platform::make<QBRecordingLibrary>();
    return library;
}

QBRecordingLibrary::QBRecordingLibrary(std::string documentsFolder, std::string listPath)
    : m_documentsFolder(std::move(documentsFolder)), m_listPath(std::move(listPath))
{
}

std::string QBRecordingLibrary::listPath() const
{
    // Resolved at each call rather than stored, so an empty member follows the container's current
    // folder.
    return m_listPath.empty() ? platform::paths::join(platform::ApplicationContainer::dataFolder(), kRecordingsPlistName)
                              : m_listPath;
}

std::string QBRecordingLibrary::documentsFolder() const
{
    return m_documentsFolder.empty() ? platform::ApplicationContainer::documentsFolder() : m_documentsFolder;
}

std::vector<std::string> QBRecordingLibrary::readNames() const
{
    std::vector<std::string> names;
    const auto contents = platform::PropertyList::readFile(listPath());
    // A missing or unreadable list and one that is not an array all read as empty. Entries that
    // are not strings are skipped, and the next write leaves them out.
    if (!contents || !contents->isArray()) return names;
    for (const platform::Value& entry : contents->asArray())
        if (entry.isString()) names.push_back(entry.asString());
    return names;
}

bool QBRecordingLibrary::writeNames(const std::vector<std::string>& names) const
{
    // The folder is made first so that the first write has a place to go.
    platform::FileManager::createFolder(platform::paths::deletingLastComponent(listPath()));
    platform::ValueArray entries(names.begin(), names.end());
    const auto written =
        platform::PropertyList::writeFile(platform::Value(std::move(entries)), listPath(), platform::PropertyList::Format::xml);
    if (!written) platform::log("Error writing file: %@", listPath());
    return written.ok();
}

const std::vector<platform::Ref<QBRecording>>& QBRecordingLibrary::recordings()
{
    // The returned reference points into the cache, so it must not be kept across a `refresh`.
    if (!m_cachedRecordings) m_cachedRecordings = recordingsFromRecordingsPlist();
    return *m_cachedRecordings;
}

void QBRecordingLibrary::refresh()
{
    // With nothing cached there is nothing to drop, and observers are not told.
    if (!m_cachedRecordings) return;
    const platform::ChangeNotice notice(*this, kRecordings);
    m_cachedRecordings.reset();
}

std::vector<platform::Ref<QBRecording>> QBRecordingLibrary::recordingsFromRecordingsPlist() const
{
    const std::string documents = documentsFolder();
    const std::vector<std::string> names = readNames();
    std::vector<std::string> found;
    std::vector<platform::Ref<QBRecording>> recordings;
    for (const std::string& name : names) {
        const std::string path = platform::paths::join(documents, name);
        // The name is tested before the disk is asked, so an entry such as "../x.wav" is dropped
        // without a look outside Documents.
        if (!isPlainFileName(name) || !platform::FileManager::exists(path)) continue;
        found.push_back(name);
        recordings.push_back(platform::make<QBRecording>(path));
    }
    // `found` is `names` with some entries left out, so comparing sizes is enough: A, B, C with
    // B's file gone gives 2 against 3, and A, C is written back. When nothing was dropped, reading
    // does not write.
    if (found.size() != names.size()) writeNames(found);
    return recordings;
}

std::vector<platform::Ref<QBRecording>> QBRecordingLibrary::recordingsFromRecordingsFolder(
    const std::string& inProgressPath) const
{
    const std::string documents = documentsFolder();
    std::vector<platform::Ref<QBRecording>> recordings;
    const auto names = platform::FileManager::contentsOfFolder(documents);
    if (!names) return recordings;
    for (const std::string& name : *names) {
        const std::string path = platform::paths::join(documents, name);
        // `inProgressPath` is compared as text, so it must be spelled as the folder joined with
        // the name; the empty default excludes nothing. A folder called "x.wav" passes the
        // extension test and is skipped by the last one.
        if (!hasRecordingExtension(name) || path == inProgressPath || platform::FileManager::isFolder(path)) continue;
        recordings.push_back(platform::make<QBRecording>(path));
    }
    // `compare` is negative for the newer file, which puts it first; files with equal dates keep
    // the order of the folder listing.
    std::stable_sort(recordings.begin(), recordings.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    return recordings;
}

// Does not refresh: if `recordings` was read while there was no list, its empty result stays
// cached. Run this before the first read, or call `refresh` afterwards.
void QBRecordingLibrary::createRecordingsPlistIfNecessary(const std::string& inProgressPath)
{
    if (platform::FileManager::exists(listPath())) return;
    std::vector<std::string> names;
    for (const auto& recording : recordingsFromRecordingsFolder(inProgressPath))
        names.push_back(platform::paths::lastComponent(recording->path()));
    if (writeNames(names)) platform::log("Created %@", kRecordingsPlistName);
}

void QBRecordingLibrary::addRecordingWithPath(const std::string& path)
{
    if (!platform::FileManager::exists(path)) return;
    std::vector<std::string> names = readNames();
    // Only the file name is stored and later joined to the Documents folder, so the file has to
    // lie there to be found again. Inserting at the front keeps the newest first.
    names.insert(names.begin(), platform::paths::lastComponent(path));
    writeNames(names);
    refresh();
}

bool QBRecordingLibrary::renameRecordingFromPathToPath(const std::string& from, const std::string& to)
{
    // `to` must already hold the moved file for the list to change, which is why
    // `QBRecording::setName` moves it first.
    if (!platform::FileManager::exists(to)) return true;
    std::vector<std::string> names = readNames();
    const std::string oldName = platform::paths::lastComponent(from);
    const auto found = std::find(names.begin(), names.end(), oldName);
    // On false the caller moves the file back, so the list must be unchanged at that point; here
    // nothing has been written yet.
    if (found == names.end()) {
        platform::log("Error: recording not found in %@: %@", kRecordingsPlistName, oldName);
        return false;
    }
    *found = platform::paths::lastComponent(to);
    // The entry was replaced in place, so a renamed recording keeps its position. If the write
    // fails, the cache stays as it was, with the old name.
    if (!writeNames(names)) return false;
    refresh();
    return true;
}
