/*
 * Fills a media group from a library query run on a shared background queue and keeps the list
 * current. A first request for the list, or a library change after loading, leads to a query that
 * works on copies of the group's settings, builds the objects off the main thread and passes them
 * to the main queue. The stored operation is both the handle for cancelling and the mark of the
 * newest query, so a superseded one publishes nothing. Each query also opens a task, which its
 * completion block closes.
 */
#include "Pellucor/sources/KWTiTunesQueryGroup.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/sources/KWTiTunesMediaObject.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MediaQuery.h"

using platform::Ref;
using platform::Weak;

namespace {

constexpr const char* kReloadTag = "executeQuery";

}  // namespace

const platform::ClassInfo& KWTiTunesQueryGroup::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTiTunesQueryGroup>("KWTiTunesQueryGroup", KWCMutableMediaGroup::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTiTunesQueryGroup);

KWTiTunesQueryGroup::KWTiTunesQueryGroup() : KWTiTunesQueryGroup(0, std::nullopt, nullptr) {}

KWTiTunesQueryGroup::KWTiTunesQueryGroup(std::int64_t groupingType, Predicates filterPredicates, const Ref<KWCMediaSource>& source)
    : KWCMutableMediaGroup(source), _groupingType(groupingType), _filterPredicates(std::move(filterPredicates))
{
    // Held weakly because the group owns the registration: a strong reference in the observer
    // could keep the group alive through its own token.
    const Weak<KWTiTunesQueryGroup> weak(this);
    _changes = platform::NotificationCenter::defaultCenter().addObserver(platform::MediaLibrary::kDidChangeNotification, nullptr,
                                                                         [weak](const platform::Notification& notification) {
                                                                             if (const auto group = weak.lock()) group->pellucorDidChange(notification);
                                                                         });
}

KWTiTunesQueryGroup::~KWTiTunesQueryGroup()
{
    // The delayed reload was scheduled for this object, so it is withdrawn before the object goes.
    platform::RunLoop::main().cancelPerforms(*this, kReloadTag);
    if (_queryOperation) _queryOperation->cancel();
}

Ref<platform::OperationQueue> KWTiTunesQueryGroup::queue()
{
    static const Ref<platform::OperationQueue> queue = platform::OperationQueue::named({}, 5);
    return queue;
}

const std::optional<KWCMediaObjectArray>& KWTiTunesQueryGroup::mediaObjects()
{
    // The loading test matters because executeQuery cancels the query under way: without it,
    // repeated reads would keep restarting the first query.
    if (!_mediaObjects && !isLoading()) executeQuery();
    return KWCMutableMediaGroup::mediaObjects();
}

void KWTiTunesQueryGroup::pellucorDidChange(const platform::Notification&)
{
    // A group that nobody has asked for its list yet would otherwise start its query here.
    if (!isLoaded()) return;
    platform::RunLoop& loop = platform::RunLoop::main();
    // Dropping the pending reload restarts the wait: changes at 0, 2 and 4 seconds lead to one
    // query, at 9 seconds.
    loop.cancelPerforms(*this, kReloadTag);
    loop.performAfterDelay<KWTiTunesQueryGroup>(*this, platform::secondsToDuration(kReloadDelaySeconds),
                                                [](KWTiTunesQueryGroup& group) { group.executeQuery(); }, kReloadTag);
}

void KWTiTunesQueryGroup::executeQuery()
{
    if (_queryOperation) _queryOperation->cancel();
    // Each run has its own task, so a cancelled query that completes late closes its own task and
    // not its successor's.
    const std::string task = startTask();
    const Weak<KWTiTunesQueryGroup> weak(this);
    // The operation works on copies, since the setters may change the fields while it runs on
    // another thread.
    const Predicates predicates = _filterPredicates;
    const std::int64_t grouping = _groupingType;
    const Ref<platform::MediaLibrary> library = _library;
    const auto operation = platform::make<platform::BlockOperation>([weak, predicates, grouping, library](const platform::Operation& self) {
        const auto query = platform::make<platform::MediaQuery>(predicates.value_or(std::vector<platform::MediaPropertyPredicate>{}), library);
        query->setGroupingType(grouping);
        if (self.isCancelled()) return;
        const Ref<KWTiTunesQueryGroup> group = weak.lock();
        if (!group) return;
        const Ref<KWCMediaSource> source = group->source();
        KWCMediaObjectArray objects;
        objects.reserve(query->items().size());
        for (const Ref<platform::MediaItem>& item : query->items()) {
            if (self.isCancelled()) return;
            objects.push_back(platform::make<KWTiTunesMediaObject>(item, source));
        }
        // The address serves only for comparison on the main queue and is not dereferenced there.
        const platform::Operation* identity = &self;
        platform::DispatchQueue::main().async([weak, identity, objects = std::move(objects)]() mutable {
            const Ref<KWTiTunesQueryGroup> group = weak.lock();
            // Only the group's newest query, still wanted, publishes.
            if (!group || group->_queryOperation.get() != identity || group->_queryOperation->isCancelled()) return;
            // The list goes in before the loaded flag, so code that reacts to the flag finds the
            // list in place.
            group->setMediaObjects(std::move(objects));
            group->setLoaded(true);
        });
    });
    // Runs whether the query ran, stopped early or never started, after what it published.
    operation->setCompletionBlock([weak, task] {
        // The main queue runs blocks in the order they were added, so this one follows the
        // publishing block queued from inside the operation.
        platform::DispatchQueue::main().async([weak, task] {
            if (const Ref<KWTiTunesQueryGroup> group = weak.lock()) group->finishTask(task);
        });
    });
    // Stored before it is queued, because the publishing block compares itself with this field.
    _queryOperation = operation;
    queue()->addOperation(operation);
}
