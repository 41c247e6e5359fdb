/*
 * Collects the tracks of the running set, stamps each with the clock's time and turns the whole
 * into one property list. Edits made here go through changed(), which raises the dirty flag and
 * tells m_file; the writer later calls contents() on the main thread to learn what to write and
 * where. The path is worked out anew from the folder and fileName() each time, so a rename has to
 * settle pending writes before the name changes. save() forces the write at once, and
 * discardUnsavedChanges() drops it.
 */
#include "Classes/decks/history/QBHistoryCurrentSession.h"

#include "Classes/core/QBListFile.h"
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/QBTrackArchiver.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

#include <array>
#include <string_view>

namespace {

using platform::Ref;

// The keys sessionData() fills itself. An attribute stored under one of them stays readable
// through attributeForKey() but is left out of the file, where it would replace the set's dates or
// tracks.
const std::array<std::string, 3> kOwnKeys{"startDate", "endDate", "tracks"};

// The spaces a date format may hold (ICU puts a narrow one before "PM") as plain ones: a file's
// name is typed, searched for and read in a terminal, where they look alike and differ.
std::string withPlainSpaces(std::string text)
{
    // These spaces take several bytes each in UTF-8, so the replacement covers space.size() bytes
    // and shortens the text. The search goes on at at + 1, just behind the plain space written.
    for (const std::string_view space : {"\u202F", "\u00A0", "\u2009"})
        for (std::size_t at = text.find(space); at != std::string::npos; at = text.find(space, at + 1))
            text.replace(at, space.size(), " ");
    return text;
}

}  // namespace

const platform::ClassInfo& QBHistoryCurrentSession::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBHistoryCurrentSession>(
                                 "QBHistoryCurrentSession", QBAbstractTrackList::staticClassInfo())
                                 .property(kName, &QBHistoryCurrentSession::name, &QBHistoryCurrentSession::setName)
                                 .readOnly("fileName", &QBHistoryCurrentSession::fileName);
    return info;
}

// m_startDate calls the member m_clock, not the parameter, which has been moved from by then;
// m_clock must therefore stay declared before m_startDate. The clock must be callable.
QBHistoryCurrentSession::QBHistoryCurrentSession(std::string folder, Clock clock)
    : m_folder(std::move(folder)), m_clock(std::move(clock)), m_startDate(m_clock()),
      m_file("the DJ set", platform::CoalescedFileWriter::ContentsThread::main, [this] { return contents(); })
{
    // The undecorated name is kept apart so that counters do not pile up: with two files present
    // the third set becomes "X (3)", not "X (2) (3)".
    const std::string base = defaultFileName();
    m_defaultFileName = base;
    // Two sets started in the same minute would share a name: the later one counts on.
    for (int n = 2; platform::FileManager::exists(sessionPath(m_folder, m_defaultFileName)); ++n)
        m_defaultFileName = platform::format("%@ (%d)", base, n);
}

QBHistoryCurrentSession::~QBHistoryCurrentSession() = default;

std::string QBHistoryCurrentSession::defaultFileName() const
{
    const platform::DateFormatter formatter(platform::DateFormatter::Style::medium, platform::DateFormatter::Style::shortStyle);
    const std::string format = platform::LocalizedStrings::main().localizedString("DJ Set - %@");
    // The spaces are made plain first because safeFileName() strips just ASCII white space from
    // the front. It also turns a "/" coming from the localized format or date into "-".
    return safeFileName(withPlainSpaces(platform::format(format, formatter.stringFromDate(m_startDate))));
}

void QBHistoryCurrentSession::addTrack(const QBTrack& track, std::int32_t deckNumber)
{
    const std::size_t before = countOfTracks();
    QBAbstractTrackList::addTrack(track);
    // The base list may take nothing. back() would then be an earlier track, or not exist in an
    // empty list, so the stamps below must not be reached.
    if (countOfTracks() == before) return;
    const Ref<QBTrack>& copy = trackObjects().back();
    copy->setObjectForKey(platform::Value(m_clock()), QBTrack::kPlaybackStartTimeKey);
    if (deckNumber > 0) copy->setObjectForKey(platform::Value(deckNumber), QBTrack::kPlaybackDeckNumberKey);
    changed();
}

void QBHistoryCurrentSession::changed()
{
    // The flag is lowered by save(), discardUnsavedChanges() or setIsDirty(); a write the writer
    // makes on its own leaves it raised.
    m_isDirty = true;
    m_file.noteChange();
}

// Naming --------------------------------------------------------------------------------------

std::string QBHistoryCurrentSession::name() const
{
    // Until a name is given this is a localized label, not the file's name; paths are built from
    // fileName() instead.
    return m_name ? *m_name : platform::LocalizedStrings::main().localizedString("Current Session");
}

std::string QBHistoryCurrentSession::fileName() const { return m_name ? *m_name : m_defaultFileName; }

bool QBHistoryCurrentSession::hasFile() const { return platform::FileManager::exists(sessionPath(m_folder, fileName())); }

bool QBHistoryCurrentSession::validateName(const std::string& name) const
{
    if (!isPlainFileName(name)) return false;
    // The own name is accepted first, as a named set's file would otherwise count as a clash.
    return name == this->name() || !platform::FileManager::exists(sessionPath(m_folder, name));
}

void QBHistoryCurrentSession::setName(const std::string& name)
{
    if (name == this->name()) return;
    if (!isPlainFileName(name)) {
        platform::log("Error: %@", platform::format("\"%@\" cannot name a session file", name));
        return;
    }
    const std::string target = sessionPath(m_folder, name);
    if (platform::FileManager::exists(target)) {
        platform::log("Error: %@", platform::format("a session named \"%@\" exists already", name));
        return;
    }
    const platform::ChangeNotice notice(*this, kName);
    // A write still on its way would bring back a file under the old name.
    m_file.flush();
    // m_name is assigned after the move, since fileName() must still give the old name for the
    // source path; a failed move leaves name and file as they were.
    if (hasFile()) {
        const auto moved = platform::FileManager::move(sessionPath(m_folder, fileName()), target);
        if (!moved) {
            platform::log("Error: %@", moved.error().description());
            return;
        }
        m_name = name;
        return;
    }
    m_name = name;
    // Without a file there is nothing to move, so the change is noted to give save() something to
    // write, and the file appears under the new name at once.
    changed();
    save();
}

// Attributes and the file ---------------------------------------------------------------------

platform::Value QBHistoryCurrentSession::attributeForKey(const std::string& key)
{
    const auto found = m_attributes.find(key);
    return found == m_attributes.end() ? platform::Value() : found->second;
}

void QBHistoryCurrentSession::setAttributeForKey(const platform::Value& value, const std::string& key)
{
    if (value.isNoneOrNull()) m_attributes.erase(key);
    else m_attributes[key] = value;
    changed();
}

std::optional<platform::ValueDictionary> QBHistoryCurrentSession::sessionData() const
{
    platform::ValueArray tracks;
    for (const Ref<QBTrack>& track : const_cast<QBHistoryCurrentSession*>(this)->trackObjects()) {
        platform::ValueDictionary archive = QBTrackArchiver::archive(*track);
        // These two keys are added beside the archiver's own output; QBHistorySavedSession::load()
        // puts them back on the track in the same way.
        for (const std::string& key : {QBTrack::kPlaybackStartTimeKey, QBTrack::kPlaybackDeckNumberKey}) {
            const platform::Value value = track->objectForKey(key);
            if (!value.isNoneOrNull()) archive[key] = value;
        }
        tracks.emplace_back(std::move(archive));
    }
    platform::ValueDictionary data{{"startDate", platform::Value(m_startDate)}, {"tracks", platform::Value(std::move(tracks))}};
    if (m_endDate) data["endDate"] = platform::Value(*m_endDate);
    // Attributes lie at the top level next to the dates and tracks, where the stored session's
    // attributeForKey() looks them up.
    for (const auto& [key, value] : m_attributes)
        if (std::find(kOwnKeys.begin(), kOwnKeys.end(), key) == kOwnKeys.end()) data[key] = value;
    return data;
}

platform::Result<std::vector<platform::FileContents>> QBHistoryCurrentSession::contents()
{
    // Set before sessionData() runs so that this write already carries it; each write replaces the
    // previous end date.
    m_endDate = m_clock();
    const auto data = sessionData();
    if (!data) return platform::Error("the DJ set has no file form");
    return QBListFile::contents(platform::Value(*data), sessionPath(m_folder, fileName()));
}

bool QBHistoryCurrentSession::save()
{
    // After a failed write the flag stays raised, so isDirty() still tells of unsaved changes.
    if (!m_file.flush()) return false;
    m_isDirty = false;
    return true;
}

void QBHistoryCurrentSession::discardUnsavedChanges()
{
    m_file.discardPendingChanges();
    m_isDirty = false;
}
