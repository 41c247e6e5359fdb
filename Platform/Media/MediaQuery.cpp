#include "Platform/Media/MediaQuery.h"

#include "Platform/Foundation/Collator.h"
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaPlaylist.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

namespace platform {

struct MediaQuery::Answer {
    MediaItemArray items;
    std::vector<Ref<MediaItemCollection>> collections;
    std::vector<MediaQuerySection> itemSections;
    std::vector<MediaQuerySection> collectionSections;
};

namespace {

/// How one text sorts: its section ("A" to "Z", else "#", which comes after the letters) and
/// bytes that order it within.
struct SortText {
    std::string section;
    std::string key;
};

/// The first byte of the text folded for comparison. Folding works character by character, so
/// a short start of the text gives the same first byte unless it folds away entirely.
char firstFoldedByte(const std::string& text)
{
    constexpr std::size_t kStart = 16;
    std::size_t length = std::min(text.size(), kStart);
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;  // whole characters
    std::string folded = Predicate::foldedForComparison(std::string_view(text).substr(0, length));
    if (folded.empty() && length < text.size()) folded = Predicate::foldedForComparison(text);
    return folded.empty() ? '\0' : folded.front();
}

SortText sortTextOf(const Collator& collator, const std::string& text)
{
    const char first = firstFoldedByte(text);
    const bool letter = first >= 'a' && first <= 'z';
    return {letter ? std::string(1, static_cast<char>(first - 'a' + 'A')) : std::string("#"),
            (letter ? "0" : "1") + collator.sortKey(text)};
}

std::string number(std::int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(std::max<std::int64_t>(0, value)));
    return text;
}

/// What a grouping gathers items by.
std::string groupNameOf(const MediaItem& item, std::int64_t grouping)
{
    switch (grouping) {
    case MediaQuery::album: return item.albumTitle();
    case MediaQuery::artist: return item.artist();
    case MediaQuery::albumArtist: return item.albumArtist().empty() ? item.artist() : item.albumArtist();
    case MediaQuery::composer: return item.composer();
    case MediaQuery::genre: return item.genre();
    default: return item.title();
    }
}

/// One matching item on its way into the answer; the item stays in the library's contents,
/// which the answer holds for as long as it is made.
/// Below this many items a query makes its sort keys alone.
constexpr std::size_t kItemsForAHelper = 10000;

struct Row {
    SortText group;
    std::string within;
    const Ref<MediaItem>* item;
};

/// Counts one more entry under `title`: a new section when the title changes.
void extend(std::vector<MediaQuerySection>& sections, const std::string& title)
{
    const std::size_t location = sections.empty() ? 0 : sections.back().location + sections.back().length;
    if (sections.empty() || sections.back().title != title) sections.push_back({title, location, 0});
    ++sections.back().length;
}

}  // namespace

const ClassInfo& MediaQuery::staticClassInfo()
{
    static const auto info = ClassInfo::describe<MediaQuery>("MediaQuery", Object::staticClassInfo());
    return info;
}

MediaQuery::MediaQuery(std::vector<MediaPropertyPredicate> filter, Ref<MediaLibrary> library)
    : _filter(std::move(filter)), _library(library ? std::move(library) : MediaLibrary::defaultMediaLibrary())
{
}

MediaQuery::~MediaQuery() = default;

const MediaItemArray& MediaQuery::items() { return answer().items; }

const std::vector<Ref<MediaItemCollection>>& MediaQuery::collections() { return answer().collections; }

const std::vector<MediaQuerySection>& MediaQuery::itemSections() { return answer().itemSections; }

const std::vector<MediaQuerySection>& MediaQuery::collectionSections() { return answer().collectionSections; }

const MediaQuery::Answer& MediaQuery::answer()
{
    const std::lock_guard<std::mutex> held(_lock);
    if (_answer) return *_answer;
    auto answer = std::make_unique<Answer>();
    const std::shared_ptr<const MediaLibraryContents> contents = _library ? _library->contents() : nullptr;
    const auto matches = [this](const MediaItem& item) {
        return std::all_of(_filter.begin(), _filter.end(), [&](const MediaPropertyPredicate& predicate) { return predicate.matches(item); });
    };
    const Collator::Options ordering{.ignoreCase = true, .numeric = true};
    const Collator collator(Collator::currentLocale(), ordering);
    if (!contents) {
        // No library: an empty answer.
    } else if (_grouping == playlist) {
        for (const Ref<MediaPlaylist>& list : contents->playlists) {
            MediaItemArray entries;
            for (const Ref<MediaItem>& item : list->items())
                if (matches(*item)) entries.push_back(item);
            const std::string letter = sortTextOf(collator, list->name()).section;
            extend(answer->collectionSections, letter);
            for (const Ref<MediaItem>& item : entries) {
                answer->items.push_back(item);
                extend(answer->itemSections, letter);
            }
            answer->collections.push_back(make<MediaPlaylist>(list->persistentID(), list->name(), std::move(entries)));
        }
    } else {
        const MediaItemArray& items = contents->items;
        const auto rowsOf = [&](const Collator& keys, std::size_t first, std::size_t end) {
            std::vector<Row> made;
            made.reserve(end - first);
            for (std::size_t i = first; i < end; ++i) {
                const Ref<MediaItem>& item = items[i];
                if (!matches(*item)) continue;
                Row row{sortTextOf(keys, groupNameOf(*item, _grouping)), {}, &item};
                if (_grouping != title) {
                    const std::string albumKey = _grouping == MediaQuery::album ? std::string() : keys.sortKey(item->albumTitle());
                    row.within = albumKey + '\x01' + number(item->discNumber()) + number(item->albumTrackNumber()) + keys.sortKey(item->title());
                }
                made.push_back(std::move(row));
            }
            return made;
        };
        // The sort keys are most of a large query: a helper with a collator of its own makes
        // the second half's.
        const std::size_t half = items.size() >= kItemsForAHelper ? items.size() / 2 : items.size();
        std::vector<Row> rows, upper;
        {
            const std::optional<Thread> helper = half == items.size() ? std::nullopt : std::make_optional<Thread>("MediaQuery", [&] {
                upper = rowsOf(Collator(Collator::currentLocale(), ordering), half, items.size());
            });
            rows = rowsOf(collator, 0, half);
        }
        rows.insert(rows.end(), std::make_move_iterator(upper.begin()), std::make_move_iterator(upper.end()));
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            if (a.group.key != b.group.key) return a.group.key < b.group.key;
            if (a.within != b.within) return a.within < b.within;
            return (*a.item)->persistentID() < (*b.item)->persistentID();
        });
        answer->items.reserve(rows.size());
        answer->collections.reserve(_grouping == title ? rows.size() : 0);
        for (std::size_t i = 0; i < rows.size();) {
            std::size_t end = i + 1;
            // By title, every song is its own collection; otherwise equal names gather.
            if (_grouping != title)
                while (end < rows.size() && rows[end].group.key == rows[i].group.key) ++end;
            MediaItemArray members;
            members.reserve(end - i);
            for (std::size_t j = i; j < end; ++j) {
                members.push_back(*rows[j].item);
                answer->items.push_back(*rows[j].item);
                extend(answer->itemSections, rows[i].group.section);
            }
            answer->collections.push_back(make<MediaItemCollection>(std::move(members)));
            extend(answer->collectionSections, rows[i].group.section);
            i = end;
        }
    }
    _answer = std::move(answer);
    return *_answer;
}

}  // namespace platform
