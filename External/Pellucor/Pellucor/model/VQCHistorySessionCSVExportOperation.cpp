/*
 * Turns a played set into CSV text in memory, then writes it to the export path in one step. Each
 * session entry is cast to a track, becomes five quoted fields and moves the progress on by one.
 * The description follows the track at hand under its own lock, so another thread may read it
 * during the run. Each way out of the run calls setExecuting(false), and the outcome of a write is
 * stored before that.
 */
#include "Pellucor/model/VQCHistorySessionCSVExportOperation.h"

#include "Pellucor/model/KWTrack.h"
#include "Pellucor/model/VQCDateExtensions.h"
#include "Pellucor/model/VQMediaHistorySession.h"

#include "Platform/Foundation/FileManager.h"


const platform::ClassInfo& VQCHistorySessionCSVExportOperation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQCHistorySessionCSVExportOperation>(
        "VQCHistorySessionCSVExportOperation", VQCHistorySessionExportOperation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQCHistorySessionCSVExportOperation);

VQCHistorySessionCSVExportOperation::VQCHistorySessionCSVExportOperation(platform::Ref<platform::Object> sessionObject,
                                                                         std::string exportFilePath)
    : VQCHistorySessionExportOperation(std::move(sessionObject)), _exportFilePath(std::move(exportFilePath))
{
}

// Doubles the quotes inside the value, so a"b becomes "a""b", while =1+1 becomes "'=1+1". An empty
// value gives a bare pair of quotes.
std::string VQCHistorySessionCSVExportOperation::quotedField(std::string_view value)
{
    std::string field = "\"";
    // A spreadsheet runs a cell that begins so as a formula; the apostrophe makes it text.
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@' || value[0] == '\t' || value[0] == '\r'))
        field += '\'';
    for (const char c : value) {
        if (c == '\0') continue;  // no CSV reader takes a NUL
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string VQCHistorySessionCSVExportOperation::progressDescription() const
{
    const std::lock_guard lock(_descriptionLock);
    return _progressDescription;
}

void VQCHistorySessionCSVExportOperation::setProgressDescription(std::string text)
{
    const std::lock_guard lock(_descriptionLock);
    _progressDescription = std::move(text);
}

void VQCHistorySessionCSVExportOperation::exportSession()
{
    setExecuting(true);
    std::string text = kHeaderLine;
    VQMediaHistorySession* const session = this->session();
    // With no session the list is empty, and the file gets the header line alone.
    const platform::ValueArray tracks = session ? session->tracks() : platform::ValueArray();
    progress()->setTotalUnitCount(static_cast<std::int64_t>(tracks.size()));
    for (const platform::Value& entry : tracks) {
        if (isCancelled()) {
            setExecuting(false);
            return;
        }
        // An entry that is no track still gets a line, of five empty fields, and still counts as
        // progress.
        const KWTrack* const track = KWTrack::fromValue(entry);
        const std::string name = track ? track->name() : std::string();
        const std::string artist = track ? track->artist() : std::string();
        // Without a name the description is empty, even when the artist is known.
        setProgressDescription(!name.empty() && !artist.empty() ? name + " - " + artist : name);
        const platform::URL url = track ? track->URL() : platform::URL();
        const platform::Value start = track ? track->historySessionEntryStartTime() : platform::Value();
        const std::int32_t deck = track ? track->historySessionEntryTurntableNumber() : 0;
        // A deck of 0 or a start that is no date gives an empty quoted field, so the columns stay
        // aligned.
        text += quotedField(name) + ',' + quotedField(artist) + ',' + quotedField(url.isValid() ? url.absoluteString() : std::string()) +
                ',' + quotedField(start.kind() == platform::ValueKind::date ? vq_iso8601String(start.asDate()) : std::string()) + ',' +
                quotedField(deck > 0 ? std::to_string(deck) : std::string()) + '\n';
        progress()->setCompletedUnitCount(progress()->completedUnitCount() + 1);
    }
    // Catches a cancel that came during the last track, before the file is written.
    if (isCancelled()) {
        setExecuting(false);
        return;
    }
    const platform::VoidResult written = platform::FileManager::writeAtomically(platform::Data(text.data(), text.size()), _exportFilePath);
    // Set before executing ends, so code that reacts to the end finds this run's result; success
    // clears an older error.
    setError(written.ok() ? std::nullopt : std::optional<platform::Error>(written.error()));
    setExecuting(false);
}
