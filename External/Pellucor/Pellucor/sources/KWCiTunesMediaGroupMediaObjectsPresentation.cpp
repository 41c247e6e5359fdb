/*
 * Filters and sorts the media objects of a group and publishes them as the presentation's content.
 * setupContent() filters the group's objects into _mediaObjects and hands them to
 * applySortOption(), which reads the compared values on the main thread, sorts on a worker and
 * sends the order back to the main queue. Changes of the sort option, its direction or the key
 * order setting sort the filtered list again without filtering it. _contentGeneration rises with
 * every rebuild, so a late result of an earlier sort is dropped.
 */
#include "Pellucor/sources/KWCiTunesMediaGroupMediaObjectsPresentation.h"

#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"
#include "Pellucor/model/VQCSortExtensions.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/Collator.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <array>

using platform::Ref;
using platform::Value;

namespace {

// Scheduling and cancelling the delayed rebuild must use the same tag, or pending rebuilds would
// pile up and outlive the presentation.
constexpr const char* kSetupTag = "setupContent";
constexpr std::string_view kKeyOrderSetting = "DJSortKeysInCircleOfFifth";

/// How the values of an attribute are compared.
enum class Comparison : std::uint8_t { text, plain, bpm, key };

// The name is the key looked up in the localized texts. The attribute ties a row to its getter in
// valueFor() and to its comparison in comparisonFor().
struct SortOptionRow {
    const char* name;
    const char* attribute;
    Comparison comparison;
};

// Sort options are offered in the order of these rows. A new row needs a larger array size and a
// branch in valueFor(); without the branch its values are all empty, compare equal and leave the
// list unsorted.
constexpr std::array<SortOptionRow, 19> kSortOptions{{
    {"Name", "sortName", Comparison::text},
    {"Artist", "artist", Comparison::text},
    {"Album", "album", Comparison::text},
    {"Genre", "genre", Comparison::text},
    {"Time", "duration", Comparison::plain},
    {"BPM", "bpm", Comparison::bpm},
    {"Key", "key", Comparison::key},
    {"Rating", "rating", Comparison::plain},
    {"Year", "year", Comparison::plain},
    {"Composer", "composer", Comparison::text},
    {"Grouping", "grouping", Comparison::text},
    {"Comments", "comments", Comparison::text},
    {"Date Added", "addedDate", Comparison::plain},
    {"Release", "releasedDate", Comparison::plain},
    {"Date Modified", "modificationDate", Comparison::plain},
    {"Track #", "trackNumber", Comparison::plain},
    {"Kind", "kind", Comparison::text},
    {"Bit Rate", "bitRate", Comparison::plain},
    {"Sample Rate", "sampleRate", Comparison::plain},
}};

Comparison comparisonFor(std::string_view attribute)
{
    for (const SortOptionRow& row : kSortOptions)
        if (attribute == row.attribute) return row.comparison;
    // An attribute without a row is compared plainly.
    return Comparison::plain;
}

// A missing date becomes an empty value, which plainCompare() treats as missing and not as some
// early date.
Value dateValue(const std::optional<platform::Date>& date) { return date ? Value(*date) : Value(); }

/// The value the sort compares, read through the object's getter for the attribute.
Value valueFor(KWCMediaObject& object, std::string_view attribute)
{
    if (attribute == "sortName") return Value(object.sortName());
    if (attribute == "artist") return Value(object.artist());
    if (attribute == "album") return Value(object.album());
    if (attribute == "genre") return Value(object.genre());
    if (attribute == "duration") return object.duration();
    if (attribute == "bpm") return object.bpm();
    if (attribute == "key") return object.key();
    if (attribute == "rating") return object.rating();
    if (attribute == "year") return object.year();
    if (attribute == "composer") return Value(object.composer());
    if (attribute == "grouping") return Value(object.grouping());
    if (attribute == "comments") return Value(object.comments());
    if (attribute == "addedDate") return dateValue(object.addedDate());
    if (attribute == "releasedDate") return dateValue(object.releaseDate());
    if (attribute == "modificationDate") return dateValue(object.modificationDate());
    if (attribute == "trackNumber") return object.trackNumber();
    if (attribute == "kind") return Value(object.kind());
    if (attribute == "bitRate") return object.bitRate();
    if (attribute == "sampleRate") return object.sampleRate();
    // With an unknown attribute every object gets this empty value, so the stable sort keeps the
    // group's order.
    return {};
}

/// The plain comparison: numbers by value, dates by time, texts by their bytes; a missing
/// value sorts before any present one.
int plainCompare(const Value& a, const Value& b)
{
    // None and null count as equal to each other, which keeps the ordering consistent for the
    // sort. Descending order swaps the operands, so missing values then come last: none, 3, 7
    // turns into 7, 3, none.
    const bool aMissing = a.isNone() || a.isNull(), bMissing = b.isNone() || b.isNull();
    if (aMissing || bMissing) return aMissing == bMissing ? 0 : (aMissing ? -1 : 1);
    double x = 0.0, y = 0.0;
    if (a.isNumber() && b.isNumber()) {
        x = a.toDouble();
        y = b.toDouble();
    } else if (a.kind() == platform::ValueKind::date && b.kind() == platform::ValueKind::date) {
        x = a.asDate().timeIntervalSinceReferenceDate();
        y = b.asDate().timeIntervalSinceReferenceDate();
    } else {
        // Values of two different kinds, such as a number and a date, are also compared here by
        // their text.
        const int order = a.toString().compare(b.toString());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Holds all that the worker needs to compare, so it calls no getter of a media object. The text
// key stays empty for the other comparisons.
struct SortEntry {
    Ref<KWCMediaObject> object;
    Value value;
    std::string textKey;  // for text comparisons: the collation key of the value
};

}  // namespace

const platform::ClassInfo& KWCiTunesMediaGroupMediaObjectsPresentation::staticClassInfo()
{
    using Self = KWCiTunesMediaGroupMediaObjectsPresentation;
    // Loading is derived from the group's loading and the own sorting; the declared dependencies
    // let its observers hear of a change in either, with no notice for loading in setSorting().
    static const auto info = platform::ClassInfo::describe<Self>("KWCiTunesMediaGroupMediaObjectsPresentation",
                                                                 KWCMediaGroupMediaObjectsPresentation::staticClassInfo())
                                 .readOnly(kSorting, &Self::isSorting)
                                 .readOnly(kLoading, &Self::isLoading)
                                 .dependsOn(kLoading, {platform::KeyPath("mediaGroup.loading"), platform::KeyPath("sorting")});
    return info;
}

QB_REGISTER_CLASS(KWCiTunesMediaGroupMediaObjectsPresentation);

KWCiTunesMediaGroupMediaObjectsPresentation::KWCiTunesMediaGroupMediaObjectsPresentation() = default;

KWCiTunesMediaGroupMediaObjectsPresentation::~KWCiTunesMediaGroupMediaObjectsPresentation()
{
    // The delayed rebuild and the two observation blocks refer to this object directly, so they
    // have to be taken back here. A running sort holds only a weak reference; cancelling it merely
    // saves its work.
    platform::RunLoop::main().cancelPerforms(*this, kSetupTag);
    _ascendingObservation.reset();
    _keyOrderObservation.reset();
    _sortOption = nullptr;
    if (const Ref<platform::Operation> operation = sortOperation()) operation->cancel();
}

Ref<platform::OperationQueue> KWCiTunesMediaGroupMediaObjectsPresentation::queue()
{
    // Shared by all presentations and able to run several sorts at once, so the order in which
    // they finish says nothing about which is newest.
    static const Ref<platform::OperationQueue> queue =
        platform::OperationQueue::named("KWCiTunesMediaGroupMediaObjectsPresentation", platform::OperationQueue::kDefaultMaxConcurrentOperationCount);
    return queue;
}

void KWCiTunesMediaGroupMediaObjectsPresentation::initWithMediaGroup(const Ref<KWCMediaGroup>& group)
{
    setMediaGroup(group);
    const platform::Weak<KWCiTunesMediaGroupMediaObjectsPresentation> weak(this);
    // No sender is named, so the block hears the attribute changes of every media object;
    // mediaObjectAttributesDidChange() picks out those of this group.
    _attributeChanges = platform::NotificationCenter::defaultCenter().addObserver(
        KWCMediaObjectAttributesDidChangeNotification, nullptr, [weak](const platform::Notification& notification) {
            if (const auto presentation = weak.lock()) presentation->mediaObjectAttributesDidChange(notification);
        });
    // Only a sort by key is repeated when the setting changes. The block may capture this because
    // the destructor drops the observation.
    _keyOrderObservation = platform::Defaults::standard().observe(platform::KeyPath(kKeyOrderSetting), platform::Observe::none,
                                                                  [this](const platform::Change&) {
                                                                      if (_sortOption && _sortOption->mediaObjectAttributeName() == "key")
                                                                          applySortOption(_mediaObjects);
                                                                  });
}

Ref<platform::Operation> KWCiTunesMediaGroupMediaObjectsPresentation::sortOperation() const
{
    // The lock covers only the copying of the reference. Callers cancel through their own copy,
    // after the lock is released.
    const std::lock_guard<std::mutex> held(_operationLock);
    return _sortOperation;
}

bool KWCiTunesMediaGroupMediaObjectsPresentation::isLoading() const
{
    if (_sorting) return true;
    const Ref<KWCMediaGroup> group = mediaGroup();
    return group && group->isLoading();
}

void KWCiTunesMediaGroupMediaObjectsPresentation::setSorting(bool sorting)
{
    const platform::ChangeNotice notice(*this, kSorting);
    _sorting = sorting;
}

std::vector<Ref<KWCMediaGroupPresentationSortOption>> KWCiTunesMediaGroupMediaObjectsPresentation::availableSortOptions()
{
    // Made on the first asking and kept, so callers get the same option objects each time, and a
    // direction changed on one of them is still there at the next asking.
    if (_availableSortOptions.empty()) {
        for (const SortOptionRow& row : kSortOptions)
            _availableSortOptions.push_back(presentationSortOptionWithName(platform::LocalizedStrings::main().localizedString(row.name), row.attribute));
    }
    return _availableSortOptions;
}

std::vector<std::string> KWCiTunesMediaGroupMediaObjectsPresentation::filterableMediaObjectAttributes() const
{
    static const std::vector<std::string> attributes{"name", "artist", "album", "genre", "comments", "grouping"};
    return attributes;
}

void KWCiTunesMediaGroupMediaObjectsPresentation::setFilterPredicate(std::optional<platform::Predicate> predicate)
{
    // Predicates are compared by identity: an equal one made separately filters again. The
    // presence test comes first, so the stored predicate is read only when both exist.
    const bool same = predicate.has_value() == _filterPredicate.has_value() && (!predicate || predicate->isSameObject(*_filterPredicate));
    if (same) return;
    _filterPredicate = std::move(predicate);
    setupContent();
}

void KWCiTunesMediaGroupMediaObjectsPresentation::setSortOption(Ref<KWCMediaGroupPresentationSortOption> option)
{
    // Dropped before the option is replaced, so a later change of direction on the old option no
    // longer sorts this presentation.
    _ascendingObservation.reset();
    _sortOption = std::move(option);
    observeSortOption();
    applySortOption(_mediaObjects);
}

void KWCiTunesMediaGroupMediaObjectsPresentation::observeSortOption()
{
    if (!_sortOption) return;
    _ascendingObservation = _sortOption->observe(platform::KeyPath(KWCMediaGroupPresentationSortOption::kAscending.name()), platform::Observe::none,
                                                 [this](const platform::Change&) { applySortOption(_mediaObjects); });
}

std::string KWCiTunesMediaGroupMediaObjectsPresentation::userInterfaceStatusString() const
{
    // While a sort runs the content is none, which counts as no rows and gives an empty status.
    const std::size_t rows = content() ? content()->size() : 0;
    if (rows == 0) return {};
    // The number is put in after the lookup, so the translated text decides where it stands: 1
    // gives "1 Song" and 12 gives "12 Songs" in English.
    const std::string text = platform::LocalizedStrings::main().localizedString(rows == 1 ? "%d Song" : "%d Songs");
    return platform::format(text, static_cast<int>(rows));
}

void KWCiTunesMediaGroupMediaObjectsPresentation::setupContent()
{
    // A running sort works on the old list. It is cancelled and outdated before the list is
    // rebuilt, which also matters when no sort option is set and the content is published directly
    // below.
    if (const Ref<platform::Operation> operation = sortOperation()) operation->cancel();
    ++_contentGeneration;
    const Ref<KWCMediaGroup> group = mediaGroup();
    _mediaObjects.clear();
    // A group whose files are not listed yet answers none, and the content is then built from an
    // empty list.
    if (group && group->mediaObjects()) {
        for (const Ref<KWCMediaObject>& object : *group->mediaObjects())
            if (!_filterPredicate || _filterPredicate->evaluate(Value(object))) _mediaObjects.push_back(object);
    }
    if (_sortOption) {
        applySortOption(_mediaObjects);
        return;
    }
    setContent(KWCPresentationContent(_mediaObjects.begin(), _mediaObjects.end()));
}

void KWCiTunesMediaGroupMediaObjectsPresentation::applySortOption(const KWCMediaObjectArray& objects)
{
    if (const Ref<platform::Operation> operation = sortOperation()) operation->cancel();
    ++_contentGeneration;
    // Content goes in before sorting ends, so observers of the sorting flag find the rows in
    // place.
    if (!_sortOption) {
        setContent(KWCPresentationContent(objects.begin(), objects.end()));
        setSorting(false);
        return;
    }
    // The old rows are taken away at once, so a list in the former order is not shown while the
    // new sort runs.
    setContent(std::nullopt);
    setSorting(true);
    // Direction and comparison are fixed here, so the worker does not touch the option, which may
    // change on the main thread meanwhile.
    const std::string attribute = _sortOption->mediaObjectAttributeName();
    const bool ascending = _sortOption->ascending();
    const Comparison comparison = comparisonFor(attribute);
    // Media objects keep their tempo and key for the main thread: the values are read here.
    std::vector<SortEntry> entries;
    entries.reserve(objects.size());
    for (const Ref<KWCMediaObject>& object : objects) entries.push_back({object, valueFor(*object, attribute), {}});

    const platform::Weak<KWCiTunesMediaGroupMediaObjectsPresentation> weak(this);
    const std::uint64_t generation = _contentGeneration;
    const auto operation = platform::make<platform::BlockOperation>(
        [weak, generation, entries = std::move(entries), comparison, ascending](const platform::Operation& self) mutable {
            if (self.isCancelled()) return;
            if (comparison == Comparison::text) {
                // Keys are made once for each entry, not at every comparison, and then compared
                // byte by byte. The numeric option puts "Track 2" before "Track 10", and case
                // makes no difference.
                const platform::Collator collator(platform::Collator::currentLocale(), {.ignoreCase = true, .numeric = true});
                for (SortEntry& entry : entries) entry.textKey = collator.sortKey(entry.value.toString());
            }
            // The direction is passed on only to the key and tempo comparisons; text and plain
            // values ignore it and rely on the swapped operands below.
            const auto order = [comparison](const SortEntry& a, const SortEntry& b, bool up) {
                switch (comparison) {
                case Comparison::key: return keyCompare(a.value, b.value, up);
                case Comparison::bpm: return bpmCompare(a.value, b.value, up);
                case Comparison::text: {
                    const int order = a.textKey.compare(b.textKey);
                    return order < 0 ? -1 : (order > 0 ? 1 : 0);
                }
                case Comparison::plain: break;
                }
                return plainCompare(a.value, b.value);
            };
            // Descending order swaps the operands and does not reverse the result, so equal
            // entries keep their order both ways. For ratings A 3, B 5, C 3, ascending gives A, C,
            // B and descending gives B, A, C; a reversal would give B, C, A.
            std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
                return ascending ? order(a, b, true) < 0 : order(b, a, false) < 0;
            });
            // Checked again because sorting a long list takes time in which a newer request may
            // have cancelled this one.
            if (self.isCancelled()) return;
            KWCPresentationContent sorted;
            sorted.reserve(entries.size());
            for (SortEntry& entry : entries) sorted.push_back(std::move(entry.object));
            // Handed over, never waited for: a sort still running when the main thread stops
            // turning (a window closed, the program ending) must not hold its worker. The
            // objects are let go on the main thread, where they belong.
            platform::DispatchQueue::main().async([weak, generation, sorted = std::move(sorted)]() mutable {
                // Cancelling cannot stop a result already waiting on the main queue, so the
                // generation is compared too. If this sort began at 4 and setupContent() has since
                // run with a sort option, the count is 6, because it and applySortOption() each
                // add one, and the result is dropped.
                const auto presentation = weak.lock();
                if (!presentation || presentation->_contentGeneration != generation) return;
                presentation->setContent(std::move(sorted));
                presentation->setSorting(false);
            });
        });
    {
        // Stored before it is queued, so the next rebuild or the destructor can find and cancel
        // it.
        const std::lock_guard<std::mutex> held(_operationLock);
        _sortOperation = operation;
    }
    queue()->addOperation(operation);
}

void KWCiTunesMediaGroupMediaObjectsPresentation::mediaObjectAttributesDidChange(const platform::Notification& notification)
{
    const Ref<KWCMediaGroup> group = mediaGroup();
    const auto* object = dynamic_cast<const KWCMediaObject*>(notification.object.get());
    if (!group || !object || !group->containsMediaObject(*object)) return;
    platform::RunLoop& loop = platform::RunLoop::main();
    // Each further change restarts the delay, so a folder whose tags arrive in a quick burst is
    // rebuilt once, after the last of them. Cancelling before the next test also drops a rebuild
    // left over from a filter or sort option that has since been removed.
    loop.cancelPerforms(*this, kSetupTag);
    if (!_filterPredicate && !_sortOption) return;
    // The whole of setupContent() runs, not just the sort, because changed attributes can also
    // make an object pass or fail the filter.
    loop.performAfterDelay<KWCiTunesMediaGroupMediaObjectsPresentation>(
        *this, platform::secondsToDuration(kAttributeChangeDelaySeconds), [](KWCiTunesMediaGroupMediaObjectsPresentation& self) { self.setupContent(); },
        kSetupTag);
}
