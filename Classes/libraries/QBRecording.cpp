/*
 * Represents one recording by nothing but its path: name, equality and hash are all derived from
 * it. A rename has to change three things in step, the file on disk, the library's list and the
 * path held here, while a deletion touches the file and leaves the list to the library's next
 * read.
 */
#include "Classes/libraries/QBRecording.h"

#include "Classes/libraries/QBRecordingLibrary.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/tracks/QBSongLoaderCommands.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <functional>

const platform::ClassInfo& QBRecording::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBRecording>("QBRecording", platform::Object::staticClassInfo())
                                 .readOnly("path", &QBRecording::path)
                                 .readOnly("name", &QBRecording::name);
    return info;
}

QB_REGISTER_CLASS(QBRecording);

QBRecording::QBRecording(std::string path) : m_path(std::move(path)) {}

std::string QBRecording::localizedClassName() { return QBAppUtilities::localizedStringForKey("Recording"); }

std::string QBRecording::name() const { return platform::paths::deletingExtension(platform::paths::lastComponent(m_path)); }

void QBRecording::setName(const std::string& text)
{
    // The file moves before the list is told, because the library looks for a file at the new path
    // and reports success without changing the list when there is none.
    const std::optional<std::string> destination = moveFileToName(m_path, text);
    if (!destination) return;
    if (QBRecordingLibrary::sharedLibrary()->renameRecordingFromPathToPath(m_path, *destination)) {
        // The notice lives until the end of the block, so the path changes within its scope.
        const platform::ChangeNotice notice(*this, platform::Key("name"));
        m_path = *destination;
        return;
    }
    // The list did not take the new name, so the file returns to the path still held in `m_path`.
    if (const auto back = platform::FileManager::move(*destination, m_path); !back)
        platform::log("Error: %@", back.error().description());
}

bool QBRecording::validateName(const std::string& text) const { return isFreeNameFor(m_path, text); }

bool QBRecording::load()
{
    const auto loader = QBSongLoaderCommands::applicationLoader().lock();
    return loader && loader->loadFileOnInactiveTurntable(m_path);
}

bool QBRecording::deleteItem()
{
    if (!QBAppUtilities::moveFileToTrash(m_path)) return false;
    // The refresh waits for a later pass of the main queue, so the library's cached items, which
    // may include this one, are not dropped while this method is running.
    platform::DispatchQueue::main().async([] { QBRecordingLibrary::sharedLibrary()->refresh(); });
    return true;
}

int QBRecording::compare(const QBRecording& other) const
{
    const auto mine = platform::FileManager::attributes(m_path);
    const auto theirs = platform::FileManager::attributes(other.m_path);
    if (!mine || !theirs) return 0;
    if (mine->modificationDate == theirs->modificationDate) return 0;
    return mine->modificationDate > theirs->modificationDate ? -1 : 1;
}

bool QBRecording::isEqual(const platform::Object& other) const
{
    if (this == &other) return true;
    const auto* recording = dynamic_cast<const QBRecording*>(&other);
    return recording && recording->m_path == m_path;
}

// Equal recordings have equal paths and so equal hashes. A rename changes the hash, so an item
// must not be renamed while it is a key in a hashed container.
std::size_t QBRecording::hash() const { return std::hash<std::string>{}(m_path) + 31; }
