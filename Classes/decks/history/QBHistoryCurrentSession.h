#pragma once
#include "Classes/decks/QBAbstractTrackList.h"
#include "Classes/decks/history/QBHistorySession.h"

#include "Platform/Foundation/CoalescedFileWriter.h"

#include <optional>
#include <string>
#include <vector>

/// The DJ set being recorded: copies of the tracks heard, each with the time it was recorded
/// and its deck, the set's dates and attributes. Written atomically to its file in the sessions
/// folder within a second of each change and when it is saved, its end date the time of that
/// write; shown as "Current Session" until it is named. Owned by the history controller. Main
/// thread.
class QBHistoryCurrentSession : public QBAbstractTrackList, public QBHistorySession {
    QB_OBJECT(QBHistoryCurrentSession)
public:
    static inline const platform::Key kName{"name"};

    /// A new set starting now, stored in `folder`; its file name is the start date's, made
    /// distinct from every file already in the folder.
    QBHistoryCurrentSession(std::string folder, Clock clock);
    ~QBHistoryCurrentSession() override;

    /// Appends a copy of `track` recorded now on the deck `deckNumber` (0: none).
    void addTrack(const QBTrack& track, std::int32_t deckNumber);

    std::string name() const override;
    void setName(const std::string& name) override;
    bool validateName(const std::string& name) const override;
    std::string fileName() const override;
    std::vector<platform::Ref<QBTrack>> sessionTracks() override { return trackObjects(); }
    platform::ValueArray tracks() override { return QBAbstractTrackList::tracks(); }
    std::optional<platform::Date> startDate() override { return m_startDate; }
    void setStartDate(platform::Date date) { m_startDate = date; }
    std::optional<platform::Date> endDate() override { return m_endDate; }
    void setEndDate(std::optional<platform::Date> date) { m_endDate = date; }
    platform::Value attributeForKey(const std::string& key) override;
    void setAttributeForKey(const platform::Value& value, const std::string& key) override;
    const platform::ValueDictionary& attributes() const noexcept { return m_attributes; }
    void setAttributes(platform::ValueDictionary attributes) { m_attributes = std::move(attributes); }

    /// What its file holds.
    std::optional<platform::ValueDictionary> sessionData() const;
    /// Writes the file now when a change is not on disk yet; false when that write failed.
    bool save();
    /// Its file was removed: what is not on disk yet is never written.
    void discardUnsavedChanges();
    bool isDirty() const noexcept { return m_isDirty; }
    void setIsDirty(bool dirty) { m_isDirty = dirty; }
    /// Whether its file exists.
    bool hasFile() const;

private:
    std::string defaultFileName() const;
    /// A change: the file is written within a second.
    void changed();
    /// The file as it stands now, with the end date set to now.
    platform::Result<std::vector<platform::FileContents>> contents();

    std::string m_folder;
    Clock m_clock;
    std::optional<std::string> m_name;
    std::string m_defaultFileName;
    platform::Date m_startDate;
    std::optional<platform::Date> m_endDate;
    platform::ValueDictionary m_attributes;
    bool m_isDirty = false;
    platform::CoalescedFileWriter m_file;  // last: its thread stops before what it reads goes
};
