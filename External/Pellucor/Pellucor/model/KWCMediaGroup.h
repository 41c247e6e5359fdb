#pragma once
#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/MemoryCache.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/Progress.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Image.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KWCMediaGroup;
class KWCMediaGroupPresentation;
class KWCMediaSource;

using KWCMediaGroupArray = std::vector<platform::Ref<KWCMediaGroup>>;
/// Ascending positions in a list, without repeats.
using KWCIndexSet = std::vector<std::size_t>;

/// Posted by a group, as its object, around each change of its child groups and after each
/// change of its media objects.
inline constexpr std::string_view KWCMediaGroupChildGroupsWillChangeNotification =
    "KWCMediaGroupChildGroupsWillChangeNotification";
inline constexpr std::string_view KWCMediaGroupChildGroupsDidChangeNotification =
    "KWCMediaGroupChildGroupsDidChangeNotification";
inline constexpr std::string_view KWCMediaGroupMediaObjectsDidChangeNotification =
    "KWCMediaGroupMediaObjectsDidChangeNotification";
/// User-info keys: the kind of child-group change (a number), its indexes (an array of
/// ascending numbers), and the inserted or removed media objects (arrays).
inline constexpr std::string_view KWCMediaGroupChangeKey = "KWCMediaGroupChange";
inline constexpr std::string_view KWCMediaGroupChangeIndexesKey = "KWCMediaGroupChangeIndexes";
inline constexpr std::string_view KWCMediaGroupInsertedMediaObjectsKey = "inserted";
inline constexpr std::string_view KWCMediaGroupRemovedMediaObjectsKey = "removed";

/// The kinds of child-group change under `KWCMediaGroupChangeKey`.
enum KWCMediaGroupChange : std::int32_t { KWCMediaGroupChangeInsertion = 0, KWCMediaGroupChangeRemoval = 1 };

/// A node of a source's tree: a playlist, an album, a folder, a chart, a search result. The
/// read-only face that screens and the host see: child groups and media objects in display
/// order (none until a list is set), the loading state, the last error, and a new
/// presentation for each screen that asks. `KWCMutableMediaGroup` is the working base of
/// every concrete group. Main thread.
class KWCMediaGroup : public platform::Object {
    QB_OBJECT(KWCMediaGroup)
public:
    static inline const platform::Key kSource{"source"};
    static inline const platform::Key kIdentifier{"identifier"};
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kTypeIdentifier{"typeIdentifier"};
    static inline const platform::Key kAttributes{"attributes"};
    static inline const platform::Key kParent{"parent"};
    static inline const platform::Key kChildGroups{"childGroups"};
    static inline const platform::Key kMediaObjects{"mediaObjects"};
    static inline const platform::Key kAvailable{"available"};
    static inline const platform::Key kLoading{"loading"};
    static inline const platform::Key kLoadingProgress{"loadingProgress"};
    static inline const platform::Key kLoaded{"loaded"};
    static inline const platform::Key kError{"error"};
    static inline const platform::Key kSmallImage{"smallImage"};

    KWCMediaGroup();
    ~KWCMediaGroup() override;

    /// Not retained: null once the source is gone.
    platform::Ref<KWCMediaSource> source() const;
    virtual std::string identifier() const { return _identifier; }
    virtual std::string name() const { return _name; }
    /// The kind of group, e.g. "com.apple.iTunes.Playlists".
    virtual std::string typeIdentifier() const { return _typeIdentifier; }
    virtual platform::ValueDictionary attributes() const { return _attributes; }
    /// Not retained; set only by groups that build a real hierarchy.
    platform::Ref<KWCMediaGroup> parent() const { return _parent.lock(); }
    /// None until a list is set; the list itself, valid until the next change.
    virtual const std::optional<KWCMediaGroupArray>& childGroups();
    virtual const std::optional<KWCMediaObjectArray>& mediaObjects();
    virtual bool isAvailable() const { return _available; }
    virtual bool isLoading() const { return false; }
    platform::Ref<platform::Progress> loadingProgress() const { return _loadingProgress; }
    bool isLoaded() const { return _loaded; }
    const std::optional<platform::Error>& error() const { return _error; }

    /// The first child group, in order, of that type; null when none.
    platform::Ref<KWCMediaGroup> childGroupWithTypeIdentifier(std::string_view typeIdentifier);
    /// Depth first, each child before its own children; the group itself is not compared.
    platform::Ref<KWCMediaGroup> childGroupWithIdentifier(std::string_view identifier);
    /// The group the index path leads to from here; null for an empty path or one that
    /// leaves the tree.
    platform::Ref<KWCMediaGroup> decendantChildGroupAtIndexPath(const std::vector<std::size_t>& indexPath);
    /// Whether `group` is this group or one of its parents.
    bool isDescendantOf(const KWCMediaGroup& group) const;
    /// No in the base.
    virtual bool containsMediaObject(const KWCMediaObject& object) const { return false; }
    /// A new view-model for this group: a media-objects presentation in the base.
    virtual platform::Ref<KWCMediaGroupPresentation> presentation();

    /// The same class and equal identifiers.
    bool isEqualToMediaGroup(const KWCMediaGroup& other) const;
    bool isEqual(const platform::Object& other) const override;
    /// Made of the class and the identifier, so equal groups hash alike.
    std::size_t hash() const override;

    /// "<source identifier>:<identifier>" as a URL; invalid without a source.
    platform::URL pellucorURI() const;
    /// The group's small image; none in the base.
    virtual platform::Ref<platform::Image> smallImage();
    /// The process-wide cache of group images and the queue for group image work (three at
    /// a time). Any thread.
    static platform::Ref<platform::MemoryCache> imageCache();
    static platform::Ref<platform::OperationQueue> imageQueue();

protected:
    platform::Weak<KWCMediaSource> _source;
    std::string _identifier;
    std::string _name;
    std::string _typeIdentifier;
    platform::ValueDictionary _attributes;
    platform::Weak<KWCMediaGroup> _parent;
    std::optional<KWCMediaGroupArray> _childGroups;
    std::optional<KWCMediaObjectArray> _mediaObjects;
    bool _available = true;
    platform::Ref<platform::Progress> _loadingProgress;
    bool _loaded = false;
    std::optional<platform::Error> _error;
};
