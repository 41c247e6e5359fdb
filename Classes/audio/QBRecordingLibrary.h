#pragma once
#include "Platform/Foundation/Object.h"

#include <string>
#include <vector>

/// The order of the user's recordings (audio files in Documents), kept in "Recordings.plist"
/// in the data folder as an array of file names, newest first. One shared instance. This is
/// the part the launch needs: the list made once from the recordings present. Main thread.
class QBRecordingLibrary : public platform::Object {
    QB_OBJECT(QBRecordingLibrary)
public:
    static inline const std::string kRecordingsPlistName = "Recordings.plist";

    /// Made on first use, over the application container's Documents and data folders.
    static QBRecordingLibrary& sharedLibrary();

    /// A library over the recordings in `documentsFolder`, listed in `listPath`.
    QBRecordingLibrary(std::string documentsFolder, std::string listPath);

    const std::string& listPath() const noexcept { return m_listPath; }
    /// Nothing when the list exists; otherwise writes it from the recordings found in
    /// Documents, newest first, and logs "Created Recordings.plist".
    void createRecordingsPlistIfNecessary();
    /// The full paths of the files in Documents with a recording's extension, newest first by
    /// modification time.
    std::vector<std::string> recordingsFromRecordingsFolder() const;

private:
    std::string m_documentsFolder;
    std::string m_listPath;
};
