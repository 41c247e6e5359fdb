#pragma once
#include "Classes/libraries/QBLibraryItem.h"

#include <string>

/// One of the user's recordings: an audio file in Documents, named by its file name without
/// extension. Renaming moves the file and keeps the recordings list in step; deleting removes
/// the file at once, and the list follows on its next read. Made by the recordings library;
/// main thread.
class QBRecording final : public QBLibraryItem {
    QB_OBJECT(QBRecording)
public:
    explicit QBRecording(std::string path = {});

    std::string path() const override { return m_path; }
    bool canLoad() const override { return true; }
    /// Loads the file onto the inactive deck through the application's song loader, showing
    /// errors; the loader's answer (false without one).
    bool load() override;
    /// The file name without its extension.
    std::string name() const override;
    /// Moves the file to the text made safe as a file name, with the old extension, in the
    /// same folder; nothing when a file is there already. The list follows, or the file moves back.
    void setName(const std::string& text) override;
    /// False for an empty name; true when the name leads to this file or to no file.
    bool validateName(const std::string& text) const override;
    /// Removes the file for good and refreshes the library on the next pass of the main loop.
    bool deleteItem() override;
    std::string localizedKindName() const override { return localizedClassName(); }
    static std::string localizedClassName();

    /// Newer files first: -1 when this one was modified later than `other`, 1 when earlier,
    /// 0 when either cannot be inspected or both match.
    int compare(const QBRecording& other) const;
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    std::string m_path;
};
