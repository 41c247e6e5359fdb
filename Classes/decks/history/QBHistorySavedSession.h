#pragma once
#include "Classes/core/QBTrack.h"
#include "Classes/decks/history/QBHistorySession.h"

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

/// A stored DJ set: its name is its file's, its tracks and dates are read from the file on
/// first request, its attributes on every access. Read as outside input: whatever the file
/// holds, what can be read is. Owned by the history controller. Main thread.
class QBHistorySavedSession : public platform::Object, public QBHistorySession {
    QB_OBJECT(QBHistorySavedSession)
public:
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kTracks{"tracks"};

    /// The session of the file `fileName` in `folder`, with `tracks` when they are known; null
    /// (logged) when the file is missing or `fileName` is not a plain file name.
    static platform::Ref<QBHistorySavedSession> withName(const std::string& folder, const std::string& fileName,
                                                         std::optional<std::vector<platform::Ref<QBTrack>>> tracks = {});
    /// Use withName.
    QBHistorySavedSession(std::string folder, std::string fileName,
                          std::optional<std::vector<platform::Ref<QBTrack>>> tracks);
    ~QBHistorySavedSession() override;

    /// Reads the tracks and dates from the file.
    void load();

    std::string name() const override { return m_name; }
    void setName(const std::string& name) override;
    bool validateName(const std::string& name) const override;
    std::string fileName() const override { return m_name; }
    std::vector<platform::Ref<QBTrack>> sessionTracks() override;
    platform::ValueArray tracks() override;
    std::optional<platform::Date> startDate() override { return m_startDate; }
    void setStartDate(std::optional<platform::Date> date) { m_startDate = date; }
    std::optional<platform::Date> endDate() override { return m_endDate; }
    void setEndDate(std::optional<platform::Date> date) { m_endDate = date; }
    platform::Value attributeForKey(const std::string& key) override;
    void setAttributeForKey(const platform::Value& value, const std::string& key) override;

private:
    std::string path() const { return sessionPath(m_folder, m_name); }
    std::optional<platform::ValueDictionary> readFile() const;

    std::string m_folder;
    std::string m_name;
    std::optional<std::vector<platform::Ref<QBTrack>>> m_tracks;
    std::optional<platform::Date> m_startDate;
    std::optional<platform::Date> m_endDate;
};
