#pragma once
#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaObjectLookupSet.h"
#include "Platform/Foundation/ClassInfo.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Result.h"

#include <optional>
#include <string>
#include <vector>

/// The working base of every concrete group: it keeps the lists, announces every change to
/// them (to observers of "childGroups" and "mediaObjects", and with the group notifications),
/// keeps a lookup set of its media objects for membership tests, and counts the loading tasks
/// in flight. Concrete groups only fill the lists and start and finish tasks. Lists, tasks
/// and flags change on the main thread only; a loading progress may report on any thread.
class KWCMutableMediaGroup : public KWCMediaGroup {
    QB_OBJECT(KWCMutableMediaGroup)
public:
    static inline const platform::Key kLoadingChildGroups{"loadingChildGroups"};
    static inline const platform::Key kLoadingMediaObjects{"loadingMediaObjects"};

    KWCMutableMediaGroup();
    explicit KWCMutableMediaGroup(const platform::Ref<KWCMediaSource>& source);
    ~KWCMutableMediaGroup() override;

    void setSource(const platform::Ref<KWCMediaSource>& source);
    void setIdentifier(std::string identifier);
    void setName(std::string name);
    void setTypeIdentifier(std::string typeIdentifier);
    void setAttributes(platform::ValueDictionary attributes);
    void setParent(const platform::Ref<KWCMediaGroup>& parent);
    void setAvailable(bool available);
    void setLoaded(bool loaded);
    void setError(std::optional<platform::Error> error);

    // Child groups.
    /// Announces the removal of the whole old list and the insertion of the whole new one;
    /// nothing when both are empty.
    void setChildGroups(std::optional<KWCMediaGroupArray> groups);
    /// Puts each group at its index of the list after the insertion; a first index at or past
    /// the end appends them in order. Refused, changing nothing, when the indexes do not fit.
    platform::VoidResult insertChildGroupsAtIndexes(const KWCMediaGroupArray& groups, const KWCIndexSet& indexes);
    /// Nothing for no indexes or an index past the end.
    void removeChildGroupsAtIndexes(const KWCIndexSet& indexes);
    void addChildGroups(const KWCMediaGroupArray& groups);
    void addChildGroup(const platform::Ref<KWCMediaGroup>& group);
    /// Removes the first equal group; nothing when there is none.
    void removeChildGroup(const KWCMediaGroup& group);
    void removeAllChildGroups();

    // Media objects.
    void setMediaObjects(std::optional<KWCMediaObjectArray> objects);
    /// Puts each object at its index of the list after the insertion. Refused, changing
    /// nothing, when an index lies outside that list or the counts differ.
    platform::VoidResult insertMediaObjectsAtIndexes(const KWCMediaObjectArray& objects, const KWCIndexSet& indexes);
    /// Nothing for no indexes or an index past the end.
    void removeMediaObjectsAtIndexes(const KWCIndexSet& indexes);
    void addMediaObjects(const KWCMediaObjectArray& objects);
    void addMediaObject(const platform::Ref<KWCMediaObject>& object);
    /// Removes, for each object, the first equal one in the list.
    void removeMediaObjects(const KWCMediaObjectArray& objects);
    void removeMediaObject(const platform::Ref<KWCMediaObject>& object);
    void removeAllMediaObjects();
    /// Rebuilds the lookup set from the list.
    void updateMediaObjectsLookupSet();
    const KWCMediaObjectLookupSet& mediaObjectsLookupSet() const noexcept { return _lookupSet; }
    bool containsMediaObject(const KWCMediaObject& object) const override;

    // Loading.
    /// Registers a new, process-wide unique task identifier and gives it back.
    std::string startTask();
    void startTask(const std::string& task);
    /// Removes every occurrence of `task`; an unknown one changes nothing.
    void finishTask(const std::string& task);
    void finishAllTasks();
    const std::vector<std::string>& tasks() const noexcept { return _tasks; }
    /// Follows `progress` (or none): its changes, from any thread, reach observers of
    /// "loading" on the main queue.
    void setLoadingProgress(platform::Ref<platform::Progress> progress);
    /// Yes with a task in flight, or with a progress that is indeterminate or between 0 and 1.
    bool isLoading() const override;

    /// The presentation class to build, or null for a media-objects presentation.
    const platform::ClassInfo* presentationClass() const noexcept { return _presentationClass; }
    void setPresentationClass(const platform::ClassInfo* presentationClass) { _presentationClass = presentationClass; }
    platform::Ref<KWCMediaGroupPresentation> presentation() override;

private:
    void postChildGroupsChange(KWCMediaGroupChange change, const KWCIndexSet& indexes, bool will);
    void postMediaObjectsChange(const platform::ValueDictionary& userInfo);
    /// Runs `change` between the announcements of the task list's effect on "loading".
    template <class Change>
    void changeTasks(Change change);

    KWCMediaObjectLookupSet _lookupSet;
    std::vector<std::string> _tasks;
    platform::Observation _progressFraction;
    platform::Observation _progressIndeterminate;
    const platform::ClassInfo* _presentationClass = nullptr;
};
