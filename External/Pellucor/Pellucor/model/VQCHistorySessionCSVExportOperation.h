#pragma once
#include "Pellucor/model/VQCHistorySessionExportOperation.h"

#include "Platform/Foundation/Date.h"

#include <string>
#include <string_view>

/// A played set as a CSV file: a header line "Name","Artist","URL","Start Time","Deck" and one
/// line per track in play order, UTF-8, every field in double quotes with its quotes doubled,
/// lines ended by a line feed. A field a spreadsheet would take for a formula (one that begins
/// with "=", "+", "-", "@", a tab or a carriage return) is written with a leading apostrophe.
/// The file is written in one atomic write, or not at all when the run is cancelled.
class VQCHistorySessionCSVExportOperation : public VQCHistorySessionExportOperation {
    QB_OBJECT(VQCHistorySessionCSVExportOperation)
public:
    static inline const std::string kHeaderLine = "\"Name\",\"Artist\",\"URL\",\"Start Time\",\"Deck\"\n";

    VQCHistorySessionCSVExportOperation() = default;
    VQCHistorySessionCSVExportOperation(platform::Ref<platform::Object> sessionObject, std::string exportFilePath);

    const std::string& exportFilePath() const noexcept { return _exportFilePath; }
    /// What the progress says now: the track being written, "name - artist" or the name alone.
    std::string progressDescription() const;

    /// Builds the text and writes it; the file system's error is kept in `error`.
    void exportSession() override;

    /// `value` as one quoted CSV field.
    static std::string quotedField(std::string_view value);

private:
    void setProgressDescription(std::string text);

    std::string _exportFilePath;
    mutable std::mutex _descriptionLock;
    std::string _progressDescription;
};
