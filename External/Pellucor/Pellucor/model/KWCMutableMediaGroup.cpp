/*
 * Holds a group's child groups, media objects and loading state, and wraps changes to them in a
 * ChangeNotice for the property's key; the two lists also post notifications. Adding and removing
 * by object only work out indexes and hand them to the index-based methods, which check them and
 * edit the list. The media-object mutators update _lookupSet together with _mediaObjects, because
 * the set points at the list's objects without holding them and containsMediaObject asks only the
 * set. Loading is not stored but derived from the open tasks and an optional progress object.
 */
#include "Pellucor/model/KWCMutableMediaGroup.h"

#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/model/KWCMediaSource.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <random>

using platform::Ref;
using platform::Value;

namespace {

// Consecutive indexes from `start`: 3 and 2 give {3, 4}; a count of 0 gives an empty set.
KWCIndexSet indexRange(std::size_t start, std::size_t count)
{
    KWCIndexSet indexes(count);
    for (std::size_t i = 0; i < count; ++i) indexes[i] = start + i;
    return indexes;
}

Value indexesValue(const KWCIndexSet& indexes)
{
    platform::ValueArray numbers;
    numbers.reserve(indexes.size());
    for (const std::size_t index : indexes) numbers.emplace_back(static_cast<std::int64_t>(index));
    return Value(std::move(numbers));
}

template <class T>
Value objectsValue(const std::vector<Ref<T>>& objects)
{
    platform::ValueArray array;
    array.reserve(objects.size());
    for (const Ref<T>& object : objects) array.emplace_back(object);
    return Value(std::move(array));
}

// Searches for a neighbouring pair whose left index is not smaller than its right: {2, 2} and {3,
// 1} fail, while an empty set and a single index pass.
bool isAscendingWithoutRepeats(const KWCIndexSet& indexes)
{
    return std::adjacent_find(indexes.begin(), indexes.end(), std::greater_equal<>()) == indexes.end();
}

/// Whether `indexes` can place `count` new elements in a list of `oldCount`: as many
/// indexes as elements, ascending, each inside the list after the insertion.
bool fitsInsertion(const KWCIndexSet& indexes, std::size_t count, std::size_t oldCount)
{
    // Checking the last index covers the others: distinct ascending indexes ending below oldCount
    // + count leave each one within the list as it stands at its turn. For 2 elements and an old
    // count of 3, {1, 4} fits and {1, 5} does not.
    return indexes.size() == count && isAscendingWithoutRepeats(indexes) && (indexes.empty() || indexes.back() < oldCount + count);
}

// Requires indexes that fitsInsertion accepts, since nothing is checked here. They are positions
// in the finished list: X and Y at {1, 4} turn A B C into A X B C, then A X B C Y.
template <class T>
void insertAt(std::vector<Ref<T>>& list, const std::vector<Ref<T>>& elements, const KWCIndexSet& indexes)
{
    // Ascending indexes: each element lands at its index once the ones before it are in.
    for (std::size_t i = 0; i < elements.size(); ++i)
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(indexes[i]), elements[i]);
}

// Takes the elements at `indexes` out in one pass and returns them in list order. Indexes are
// positions before the removal: {1, 3} on A B C D returns B D and leaves A C. They must ascend
// without repeats, because `next` advances only on a match and an index already passed would block
// all after it.
template <class T>
std::vector<Ref<T>> removeAt(std::vector<Ref<T>>& list, const KWCIndexSet& indexes)
{
    std::vector<Ref<T>> removed;
    removed.reserve(indexes.size());
    std::size_t next = 0, kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (next < indexes.size() && indexes[next] == i) {
            removed.push_back(std::move(list[i]));
            ++next;
        } else {
            list[kept++] = std::move(list[i]);
        }
    }
    list.resize(kept);
    return removed;
}

std::string uniqueTaskIdentifier()
{
    // Drawn once per process; the counter then tells apart the identifiers made within it, on
    // whichever thread.
    static const std::uint64_t processPart = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    static std::atomic<std::uint64_t> counter{0};
    // Room for 16 hex digits, a dash, at most 20 decimal digits and the terminator, 38 characters
    // in all.
    char text[48];
    std::snprintf(text, sizeof text, "%016" PRIx64 "-%" PRIu64, processPart, counter.fetch_add(1) + 1);
    return text;
}

}  // namespace

const platform::ClassInfo& KWCMutableMediaGroup::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCMutableMediaGroup>("KWCMutableMediaGroup",
                                                                                 KWCMediaGroup::staticClassInfo())
                                 .dependsOn(kLoading, {platform::KeyPath(kLoadingChildGroups.name()),
                                                       platform::KeyPath(kLoadingMediaObjects.name())});
    return info;
}

QB_REGISTER_CLASS(KWCMutableMediaGroup);

KWCMutableMediaGroup::KWCMutableMediaGroup() = default;

KWCMutableMediaGroup::KWCMutableMediaGroup(const Ref<KWCMediaSource>& source) { _source = platform::Weak<KWCMediaSource>(source); }

KWCMutableMediaGroup::~KWCMutableMediaGroup() = default;

void KWCMutableMediaGroup::setSource(const Ref<KWCMediaSource>& source)
{
    const platform::ChangeNotice notice(*this, kSource);
    _source = platform::Weak<KWCMediaSource>(source);
}

void KWCMutableMediaGroup::setIdentifier(std::string identifier)
{
    const platform::ChangeNotice notice(*this, kIdentifier);
    _identifier = std::move(identifier);
}

void KWCMutableMediaGroup::setName(std::string name)
{
    const platform::ChangeNotice notice(*this, kName);
    _name = std::move(name);
}

void KWCMutableMediaGroup::setTypeIdentifier(std::string typeIdentifier)
{
    const platform::ChangeNotice notice(*this, kTypeIdentifier);
    _typeIdentifier = std::move(typeIdentifier);
}

void KWCMutableMediaGroup::setAttributes(platform::ValueDictionary attributes)
{
    const platform::ChangeNotice notice(*this, kAttributes);
    _attributes = std::move(attributes);
}

void KWCMutableMediaGroup::setParent(const Ref<KWCMediaGroup>& parent)
{
    const platform::ChangeNotice notice(*this, kParent);
    // Weak because the parent holds its children strongly in _childGroups; a strong reference back
    // would form a cycle that keeps both alive.
    _parent = platform::Weak<KWCMediaGroup>(parent);
}

void KWCMutableMediaGroup::setAvailable(bool available)
{
    const platform::ChangeNotice notice(*this, kAvailable);
    _available = available;
}

void KWCMutableMediaGroup::setLoaded(bool loaded)
{
    const platform::ChangeNotice notice(*this, kLoaded);
    _loaded = loaded;
}

void KWCMutableMediaGroup::setError(std::optional<platform::Error> error)
{
    const platform::ChangeNotice notice(*this, kError);
    _error = std::move(error);
}

// MARK: child groups

void KWCMutableMediaGroup::postChildGroupsChange(KWCMediaGroupChange change, const KWCIndexSet& indexes, bool will)
{
    // Posted in pairs around an edit, the first with the list still unchanged, the second with it
    // changed, both with the same indexes. For a removal these are positions in the old list.
    platform::NotificationCenter::defaultCenter().post(
        will ? KWCMediaGroupChildGroupsWillChangeNotification : KWCMediaGroupChildGroupsDidChangeNotification, this,
        {{std::string(KWCMediaGroupChangeKey), Value(static_cast<std::int32_t>(change))},
         {std::string(KWCMediaGroupChangeIndexesKey), indexesValue(indexes)}});
}

void KWCMutableMediaGroup::setChildGroups(std::optional<KWCMediaGroupArray> groups)
{
    // A replacement is told as a full removal and then a full insertion: going from 3 groups to 2
    // posts {0, 1, 2} as removed, then {0, 1} as inserted. Between the two there is no list at
    // all. One notice spans both steps.
    const platform::ChangeNotice notice(*this, kChildGroups);
    if (_childGroups && !_childGroups->empty()) {
        const KWCIndexSet removed = indexRange(0, _childGroups->size());
        postChildGroupsChange(KWCMediaGroupChangeRemoval, removed, true);
        _childGroups.reset();
        postChildGroupsChange(KWCMediaGroupChangeRemoval, removed, false);
    }
    if (groups && !groups->empty()) {
        const KWCIndexSet inserted = indexRange(0, groups->size());
        postChildGroupsChange(KWCMediaGroupChangeInsertion, inserted, true);
        _childGroups = std::move(groups);
        postChildGroupsChange(KWCMediaGroupChangeInsertion, inserted, false);
    } else {
        // No list and an empty list are stored as given and stay distinct; neither posts an
        // insertion.
        _childGroups = std::move(groups);
    }
}

platform::VoidResult KWCMutableMediaGroup::insertChildGroupsAtIndexes(const KWCMediaGroupArray& groups,
                                                                      const KWCIndexSet& indexes)
{
    // Returns before a list is created, so inserting nothing leaves an absent list absent.
    if (groups.empty()) return {};
    const std::size_t count = _childGroups ? _childGroups->size() : 0;
    // Indexes that begin at or past the end mean appending, whatever their number and order: with
    // 3 groups in the list, two groups given {7, 9} land at 3 and 4, the positions the notice
    // receives.
    const bool appending = !indexes.empty() && indexes.front() >= count;
    if (!appending && !fitsInsertion(indexes, groups.size(), count))
        return platform::Error("KWCMediaGroup", 1, "child-group indexes do not fit the list");
    if (!_childGroups) _childGroups.emplace();
    const platform::ChangeNotice notice(*this, kChildGroups, platform::ChangeKind::insertion,
                                        appending ? indexRange(count, groups.size()) : indexes);
    postChildGroupsChange(KWCMediaGroupChangeInsertion, indexes, true);
    if (appending) _childGroups->insert(_childGroups->end(), groups.begin(), groups.end());
    else insertAt(*_childGroups, groups, indexes);
    postChildGroupsChange(KWCMediaGroupChangeInsertion, indexes, false);
    return {};
}

void KWCMutableMediaGroup::removeChildGroupsAtIndexes(const KWCIndexSet& indexes)
{
    // Unsuitable indexes drop the whole request without a report. The last index is the largest
    // once the order holds, so comparing it alone with the size is enough.
    if (indexes.empty() || !_childGroups || indexes.back() >= _childGroups->size() || !isAscendingWithoutRepeats(indexes)) return;
    const platform::ChangeNotice notice(*this, kChildGroups, platform::ChangeKind::removal, indexes);
    postChildGroupsChange(KWCMediaGroupChangeRemoval, indexes, true);
    // Holds the removed groups until the method returns, so they outlive the second notification
    // even if the list had the last reference.
    const KWCMediaGroupArray removed = removeAt(*_childGroups, indexes);
    postChildGroupsChange(KWCMediaGroupChangeRemoval, indexes, false);
}

void KWCMutableMediaGroup::addChildGroups(const KWCMediaGroupArray& groups)
{
    // The range starts at the current size, which insertion treats as appending, so the call
    // cannot be refused and its result is dropped.
    insertChildGroupsAtIndexes(groups, indexRange(_childGroups ? _childGroups->size() : 0, groups.size()));
}

void KWCMutableMediaGroup::addChildGroup(const Ref<KWCMediaGroup>& group)
{
    if (group) addChildGroups({group});
}

void KWCMutableMediaGroup::removeChildGroup(const KWCMediaGroup& group)
{
    if (!_childGroups) return;
    // Finds the first equal child only; further equal ones stay in the list.
    const auto found = std::find_if(_childGroups->begin(), _childGroups->end(),
                                    [&](const Ref<KWCMediaGroup>& child) { return child->isEqual(group); });
    if (found != _childGroups->end()) removeChildGroupsAtIndexes({static_cast<std::size_t>(found - _childGroups->begin())});
}

void KWCMutableMediaGroup::removeAllChildGroups()
{
    // Leaves an empty list, whereas setChildGroups with no value leaves none.
    if (_childGroups && !_childGroups->empty()) removeChildGroupsAtIndexes(indexRange(0, _childGroups->size()));
}

// MARK: media objects

void KWCMutableMediaGroup::postMediaObjectsChange(const platform::ValueDictionary& userInfo)
{
    platform::NotificationCenter::defaultCenter().post(KWCMediaGroupMediaObjectsDidChangeNotification, this, userInfo);
}

void KWCMutableMediaGroup::setMediaObjects(std::optional<KWCMediaObjectArray> objects)
{
    {
        const platform::ChangeNotice notice(*this, kMediaObjects);
        _mediaObjects = std::move(objects);
        // Must follow the assignment at once: the old list has just let go of its objects, and the
        // set's slots still point at them.
        if (_mediaObjects) _lookupSet.rebuild(*_mediaObjects);
        else _lookupSet.clear();
    }
    // Reports the whole new list as inserted and does not name the objects it replaced; with no
    // list the user info is empty. Posted after the inner scope, so the notice has ended and list
    // and set agree.
    if (_mediaObjects) postMediaObjectsChange({{std::string(KWCMediaGroupInsertedMediaObjectsKey), objectsValue(*_mediaObjects)}});
    else postMediaObjectsChange({});
}

platform::VoidResult KWCMutableMediaGroup::insertMediaObjectsAtIndexes(const KWCMediaObjectArray& objects,
                                                                       const KWCIndexSet& indexes)
{
    if (objects.empty()) return {};
    // Stricter than for child groups, with no shortcut for appending: in a list of 3, one object
    // at index 3 is accepted and at index 7 refused, before anything changes.
    if (!fitsInsertion(indexes, objects.size(), _mediaObjects ? _mediaObjects->size() : 0))
        return platform::Error("KWCMediaGroup", 2, "media-object indexes do not fit the list");
    {
        const platform::ChangeNotice notice(*this, kMediaObjects, platform::ChangeKind::insertion, indexes);
        if (!_mediaObjects) {
            _mediaObjects.emplace();
            _lookupSet.clear();
        }
        insertAt(*_mediaObjects, objects, indexes);
        // The set stores the addresses of the objects, not of the list's references, so it stays
        // valid when the vector moves its elements to make room.
        _lookupSet.addAll(objects);
    }
    postMediaObjectsChange({{std::string(KWCMediaGroupInsertedMediaObjectsKey), objectsValue(objects)}});
    return {};
}

void KWCMutableMediaGroup::removeMediaObjectsAtIndexes(const KWCIndexSet& indexes)
{
    if (indexes.empty() || !_mediaObjects || indexes.back() >= _mediaObjects->size() || !isAscendingWithoutRepeats(indexes))
        return;
    // Declared outside the inner scope for two reasons: the notification needs the objects
    // afterwards, and these references keep them alive while the lookup set hashes and compares
    // them.
    KWCMediaObjectArray removed;
    {
        const platform::ChangeNotice notice(*this, kMediaObjects, platform::ChangeKind::removal, indexes);
        // The list is shortened before the set is told, because the set may look in it for an
        // equal object to stand in for a removed one.
        removed = removeAt(*_mediaObjects, indexes);
        for (const Ref<KWCMediaObject>& object : removed)
            if (object) _lookupSet.remove(*object, *_mediaObjects);
    }
    postMediaObjectsChange({{std::string(KWCMediaGroupRemovedMediaObjectsKey), objectsValue(removed)}});
}

void KWCMutableMediaGroup::addMediaObjects(const KWCMediaObjectArray& objects)
{
    // Indexes from the current size up to size + count - 1 pass the insertion check by
    // construction, so the result is dropped.
    insertMediaObjectsAtIndexes(objects, indexRange(_mediaObjects ? _mediaObjects->size() : 0, objects.size()));
}

void KWCMutableMediaGroup::addMediaObject(const Ref<KWCMediaObject>& object)
{
    if (object) addMediaObjects({object});
}

void KWCMutableMediaGroup::removeMediaObjects(const KWCMediaObjectArray& objects)
{
    if (!_mediaObjects) return;
    KWCIndexSet indexes;
    for (const Ref<KWCMediaObject>& object : objects) {
        if (!object) continue;
        // Takes the first equal member, searching the list before anything is removed, so all
        // positions refer to the same state. An object with no equal in the list is passed over.
        const auto found = std::find_if(_mediaObjects->begin(), _mediaObjects->end(),
                                        [&](const Ref<KWCMediaObject>& member) { return member->isEqualToMediaObject(*object); });
        if (found != _mediaObjects->end()) indexes.push_back(static_cast<std::size_t>(found - _mediaObjects->begin()));
    }
    // Puts the positions in the form removal by index demands. Equal requests find the same first
    // position and collapse into one: asking twice for A in A A B gives {0} and removes a single
    // A.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    removeMediaObjectsAtIndexes(indexes);
}

void KWCMutableMediaGroup::removeMediaObject(const Ref<KWCMediaObject>& object)
{
    if (object) removeMediaObjects({object});
}

void KWCMutableMediaGroup::removeAllMediaObjects()
{
    if (_mediaObjects && !_mediaObjects->empty()) removeMediaObjectsAtIndexes(indexRange(0, _mediaObjects->size()));
}

void KWCMutableMediaGroup::updateMediaObjectsLookupSet()
{
    // Makes no notice and posts nothing. Slots keep the hash taken when an object was added, so if
    // an object's hash changes while it is listed, membership tests can miss it until the set is
    // rebuilt.
    if (_mediaObjects) _lookupSet.rebuild(*_mediaObjects);
    else _lookupSet.clear();
}

bool KWCMutableMediaGroup::containsMediaObject(const KWCMediaObject& object) const { return _lookupSet.contains(object); }

// MARK: loading

template <class Change>
void KWCMutableMediaGroup::changeTasks(Change change)
{
    // Spans the edit of _tasks, so isLoading() may differ between its start and end. It is made
    // for each task change, even when another task keeps the group loading.
    const platform::ChangeNotice notice(*this, kLoading);
    change(_tasks);
}

std::string KWCMutableMediaGroup::startTask()
{
    std::string task = uniqueTaskIdentifier();
    startTask(task);
    return task;
}

void KWCMutableMediaGroup::startTask(const std::string& task)
{
    changeTasks([&](std::vector<std::string>& tasks) { tasks.push_back(task); });
}

void KWCMutableMediaGroup::finishTask(const std::string& task)
{
    // Erases every entry equal to `task`, so one finish ends a task started twice under the same
    // identifier; an unknown identifier changes no entry.
    changeTasks([&](std::vector<std::string>& tasks) { std::erase(tasks, task); });
}

void KWCMutableMediaGroup::finishAllTasks()
{
    // Leaves the progress object alone, so the group can still count as loading afterwards.
    changeTasks([](std::vector<std::string>& tasks) { tasks.clear(); });
}

void KWCMutableMediaGroup::setLoadingProgress(Ref<platform::Progress> progress)
{
    // The observations belong to the old progress and are dropped before the assignment may
    // release it.
    _progressFraction.reset();
    _progressIndeterminate.reset();
    {
        const platform::ChangeNotice notice(*this, kLoadingProgress);
        _loadingProgress = std::move(progress);
    }
    if (!_loadingProgress) return;
    // The progress may report on any thread; the group tells its observers on the main queue.
    const auto announce = [group = platform::Weak<KWCMutableMediaGroup>(this)](const platform::Change&) {
        // Captures the group weakly, so neither the observation nor a waiting block keeps it
        // alive; if it is gone when the block runs, nothing happens.
        platform::mainQueue().async([group] {
            if (const auto strong = group.lock()) {
                // Assigns nothing: beginning and ending the notice tells observers to read
                // isLoading() again, which uses whatever progress is set by then.
                const platform::ChangeNotice notice(*strong, kLoading);
            }
        });
    };
    _progressFraction = _loadingProgress->observe(platform::Progress::kFractionCompleted.name(), platform::Observe::none, announce);
    _progressIndeterminate = _loadingProgress->observe(platform::Progress::kIndeterminate.name(), platform::Observe::none, announce);
}

bool KWCMutableMediaGroup::isLoading() const
{
    // Open tasks decide first, so the group counts as loading whatever the progress says.
    if (!_tasks.empty()) return true;
    if (!_loadingProgress) return false;
    if (_loadingProgress->isIndeterminate()) return true;
    const double fraction = _loadingProgress->fractionCompleted();
    // Both ends are excluded: 0.0 and 1.0 count as not loading, 0.4 as loading. A progress that
    // has not moved from zero needs a task or the indeterminate state to show as loading.
    return fraction > 0.0 && fraction < 1.0;
}

Ref<KWCMediaGroupPresentation> KWCMutableMediaGroup::presentation()
{
    // A class set on the group takes precedence. If it creates something that is not a
    // KWCMediaGroupPresentation, the cast yields null and the base's presentation is returned, as
    // when no class is set.
    if (_presentationClass) {
        if (const auto made = platform::dynamicRefCast<KWCMediaGroupPresentation>(_presentationClass->create())) {
            made->initWithMediaGroup(platform::retained(this));
            return made;
        }
    }
    return KWCMediaGroup::presentation();
}
