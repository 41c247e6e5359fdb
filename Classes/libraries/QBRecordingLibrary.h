#pragma once
#include "Classes/libraries/QBRecording.h"

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

/// The user's recordings in their order, newest first, kept as a list of file names in
/// "Recordings.plist" in the data folder. The launch makes the list once from the files in
/// Documents; the audio controller puts each finished recording at its top; renames keep it
/// in step; a name whose file has gone is dropped on the next read. One per process
/// (`sharedLibrary`); main thread.
class QBRecordingLibrary final : public platform::Object {
    QB_OBJECT(QBRecordingLibrary)
public:
    static inline const platform::Key kRecordings{"recordings"};
    /// The extensions a recording may have, compared in lower case.
    static const std::vector<std::string>& recordingExtensions();

    static inline const std::string kRecordingsPlistName = "Recordings.plist";

    /// Over the application container's Documents and data folders, as they stand at each call.
    static platform::Ref<QBRecordingLibrary> sharedLibrary();
    /// A library over the recordings in `documentsFolder`, listed in `listPath`; empty texts
    /// stand for the container's Documents and its "Recordings.plist".
    explicit QBRecordingLibrary(std::string documentsFolder = {}, std::string listPath = {});

    /// The recordings in the list's order; read on first use. Observable.
    const std::vector<platform::Ref<QBRecording>>& recordings();
    /// Drops the read list (observers are told); the next read builds it again.
    void refresh();
    /// When there is no list, makes it from the recordings in Documents, newest first,
    /// leaving out `inProgressPath` (the file being recorded or processed now).
    void createRecordingsPlistIfNecessary(const std::string& inProgressPath = {});
    /// Puts an existing file at the top of the list.
    void addRecordingWithPath(const std::string& path);
    /// Renames a listed recording; true also when nothing is at `to` (nothing to follow).
    bool renameRecordingFromPathToPath(const std::string& from, const std::string& to);

    /// The recordings in Documents, newest first, but `inProgressPath`.
    std::vector<platform::Ref<QBRecording>> recordingsFromRecordingsFolder(const std::string& inProgressPath = {}) const;
    /// The listed recordings whose files exist; the list is written back without the others.
    std::vector<platform::Ref<QBRecording>> recordingsFromRecordingsPlist() const;
    /// Where the list is kept.
    std::string listPath() const;
    /// The folder of the recordings.
    std::string documentsFolder() const;

private:
    std::vector<std::string> readNames() const;
    bool writeNames(const std::vector<std::string>& names) const;

    std::string m_documentsFolder;
    std::string m_listPath;

    std::optional<std::vector<platform::Ref<QBRecording>>> m_cachedRecordings;
};
