/*
 * Tracks, sessions, the session list and the queue live in plain public containers, which a test
 * fills directly and the screens read through the interface calls or by key. Insertions, removals
 * and clearing are bracketed by will-change and did-change calls under the same key that
 * valueForKey answers, so an observer of "tracks" or "sessions" can follow them. Some calls also
 * leave a trace, such as names given, indexes removed or moves asked for, which a test can check
 * afterwards. The two builder functions make filled tracks and sessions to put into these lists.
 */
#pragma once
// Small stand-ins for the host's tracks, history sessions, history and queue, as the library
// sees them through its interfaces: enough to drive the library's screens without the program.
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/model/VQMediaHistoryDataSource.h"
#include "Pellucor/model/VQMediaHistorySession.h"
#include "Pellucor/model/VQMediaQueueDataSource.h"

#include "Platform/Foundation/Object.h"

#include <map>
#include <string>
#include <vector>

namespace qbtest {

class FakeTrack : public platform::Object, public KWTrack {
public:
    std::string title;
    std::string by;
    platform::URL url;
    platform::Value startTime;
    std::int32_t deck = 0;
    float seconds = 0.0f;
    platform::Ref<platform::Object> media;

    // Compares by address, not by isEqual. A track without a media object matches nothing, not
    // even a null argument.
    bool isMediaObjectEqualTo(const platform::Object* other) const override { return media && other == media.get(); }
    platform::Ref<platform::Object> mediaObject() const override { return media; }
    std::string name() const override { return title; }
    std::string artist() const override { return by; }
    std::string album() const override { return {}; }
    float duration() const override { return seconds; }
    platform::Ref<platform::Object> smallArtworkImage() const override { return nullptr; }
    platform::Ref<platform::Object> artworkImage() const override { return nullptr; }
    platform::URL URL() const override { return url; }
    bool isAvailable() const override { return true; }
    platform::Value historySessionEntryStartTime() const override { return startTime; }
    std::int32_t historySessionEntryTurntableNumber() const override { return deck; }
};

/// A track titled `title` by `artist` at `path` (a file URL), recorded on `deck` at `start`.
inline platform::Ref<FakeTrack> makeFakeTrack(std::string title, std::string artist, std::string path = {}, std::int32_t deck = 0,
                                              platform::Value start = {}, float seconds = 0.0f)
{
    auto track = platform::make<FakeTrack>();
    track->title = std::move(title);
    track->by = std::move(artist);
    // An empty path leaves the URL as it was default-constructed.
    if (!path.empty()) track->url = platform::URL::fileURL(path);
    track->deck = deck;
    track->startTime = std::move(start);
    track->seconds = seconds;
    return track;
}

class FakeSession : public platform::Object, public VQMediaHistorySession {
public:
    std::string title;
    platform::ValueArray entries;
    std::map<std::string, platform::Value> attributes;
    // Names passed to setName in call order, repeats included; a title written directly does not
    // show up here.
    std::vector<std::string> namesGiven;

    std::string name() const override { return title; }
    void setName(const std::string& name) override
    {
        namesGiven.push_back(name);
        // The title changes between the two calls, so an observer told of the coming change can
        // still read the old name.
        willChangeValueForKey("name");
        title = name;
        didChangeValueForKey("name");
    }
    platform::ValueArray tracks() override { return entries; }
    platform::Value attributeForKey(const std::string& key) override
    {
        const auto found = attributes.find(key);
        // A key that was never set reads as a none value, the same as one that was cleared.
        return found == attributes.end() ? platform::Value() : found->second;
    }
    void setAttributeForKey(const platform::Value& value, const std::string& key) override
    {
        // Setting none erases the key instead of storing an empty entry.
        if (value.isNone()) attributes.erase(key);
        else attributes[key] = value;
    }
    void appendTrack(platform::Ref<platform::Object> track)
    {
        // The size before the append is the new entry's index: with 2 entries both notices name
        // index 2. It is taken beforehand because the list has already grown when didChange is
        // called.
        const std::vector<std::size_t> at{entries.size()};
        willChange(platform::ChangeKind::insertion, at, "tracks");
        entries.emplace_back(std::move(track));
        didChange(platform::ChangeKind::insertion, at, "tracks");
    }
    platform::Value valueForKey(const platform::Key& key) override
    {
        if (key.name() == "name") return platform::Value(title);
        if (key.name() == "tracks") return platform::Value(entries);
        return platform::Object::valueForKey(key);
    }
};

// Fills the entries directly and without change notices, since nothing can observe a session that
// has not been returned yet.
inline platform::Ref<FakeSession> makeFakeSession(std::string name, std::vector<platform::Ref<FakeTrack>> tracks = {})
{
    auto session = platform::make<FakeSession>();
    session->title = std::move(name);
    for (platform::Ref<FakeTrack>& track : tracks) session->entries.emplace_back(std::move(track));
    return session;
}

class FakeHistory : public platform::Object, public VQMediaHistoryDataSource {
public:
    platform::ValueArray list;
    int sessionsAdded = 0;

    platform::ValueArray sessions() override { return list; }
    void addSession() override
    {
        ++sessionsAdded;
        // The number comes from the list's size before the insertion: with 2 sessions present,
        // "Session 3" goes in at index 0, ahead of the others. After a removal the same number can
        // come up again.
        insertSession(makeFakeSession("Session " + std::to_string(list.size() + 1)), 0);
    }
    // Expects an index from 0 to list.size(); the latter appends.
    void insertSession(platform::Ref<platform::Object> session, std::size_t index)
    {
        willChange(platform::ChangeKind::insertion, {index}, "sessions");
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), platform::Value(std::move(session)));
        didChange(platform::ChangeKind::insertion, {index}, "sessions");
    }
    void removeObjectFromSessionsAtIndex(std::size_t index) override
    {
        // Returns before any notice, so observers never hear of a removal that does not happen.
        if (index >= list.size()) return;
        willChange(platform::ChangeKind::removal, {index}, "sessions");
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        didChange(platform::ChangeKind::removal, {index}, "sessions");
    }
    bool containsMediaObject(const platform::Object*) const override { return false; }
    platform::Value valueForKey(const platform::Key& key) override
    {
        if (key.name() == "sessions") return platform::Value(list);
        return platform::Object::valueForKey(key);
    }
};

class FakeQueue : public platform::Object, public VQMediaQueueDataSource {
public:
    platform::ValueArray list;
    // Indexes asked to be removed, in call order. An index past the end is recorded too, though
    // the list stays as it is.
    std::vector<std::size_t> removals;
    std::vector<std::pair<std::size_t, std::size_t>> moves;
    int clears = 0;

    platform::ValueArray tracks() override { return list; }
    void removeObjectFromTracksAtIndex(std::size_t index) override
    {
        removals.push_back(index);
        if (index >= list.size()) return;
        willChange(platform::ChangeKind::removal, {index}, "tracks");
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        didChange(platform::ChangeKind::removal, {index}, "tracks");
    }
    void moveTrackAtIndexToIndex(std::size_t from, std::size_t to) override
    {
        moves.emplace_back(from, to);
        // Both indexes must name an existing entry; otherwise the request is recorded and nothing
        // moves.
        if (from >= list.size() || to >= list.size()) return;
        platform::Value moved = list[from];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
        // The target index counts positions after the entry was taken out: moving 0 to 2 in A, B,
        // C gives B, C, A. As the target was below the old size, it is at most the end of the
        // shortened list.
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    }
    void clear() override
    {
        ++clears;
        // Announces a change of the whole key rather than a list of removed indexes.
        willChangeValueForKey("tracks");
        list.clear();
        didChangeValueForKey("tracks");
    }
    bool containsMediaObject(const platform::Object* object) override
    {
        // Entries that do not convert to a track are passed over; the others decide by their own
        // media object comparison.
        for (const platform::Value& entry : list)
            if (const KWTrack* track = KWTrack::fromValue(entry); track && track->isMediaObjectEqualTo(object)) return true;
        return false;
    }
    void append(platform::Ref<platform::Object> track)
    {
        const std::vector<std::size_t> at{list.size()};
        willChange(platform::ChangeKind::insertion, at, "tracks");
        list.emplace_back(std::move(track));
        didChange(platform::ChangeKind::insertion, at, "tracks");
    }
    platform::Value valueForKey(const platform::Key& key) override
    {
        if (key.name() == "tracks") return platform::Value(list);
        return platform::Object::valueForKey(key);
    }
};

}  // namespace qbtest
