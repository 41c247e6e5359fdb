/*
 * Implements the read side of a media tree: its properties for access by key, searches through the
 * children, identity, and the shared image cache and queue. The searches go through the virtual
 * childGroups(), so a subclass that overrides it changes what they find, and a list that is not
 * set ends a search with null. Source and parent are held weakly and locked at each use, so code
 * that climbs the tree must expect null.
 */
#include "Pellucor/model/KWCMediaGroup.h"

#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/model/KWCModelValues.h"

using platform::Ref;
using platform::Value;

namespace {

constexpr int kImageQueueWidth = 3;

}  // namespace

const platform::ClassInfo& KWCMediaGroup::staticClassInfo()
{
    using Self = KWCMediaGroup;
    // Lists and the error are optionals that must be turned into values, and the list and image
    // getters are not const, so these go through lambdas rather than readOnly.
    static const auto info =
        platform::ClassInfo::describe<Self>("KWCMediaGroup", Object::staticClassInfo())
            .readOnly(kSource, &Self::source)
            .readOnly(kIdentifier, &Self::identifier)
            .readOnly(kName, &Self::name)
            .readOnly(kTypeIdentifier, &Self::typeIdentifier)
            .readOnly(kAttributes, &Self::attributes)
            .readOnly(kParent, &Self::parent)
            .property(kChildGroups, platform::ValueKind::array,
                      [](Object& o) { return arrayValue(static_cast<Self&>(o).childGroups()); })
            .property(kMediaObjects, platform::ValueKind::array,
                      [](Object& o) { return arrayValue(static_cast<Self&>(o).mediaObjects()); })
            .readOnly(kAvailable, &Self::isAvailable)
            .readOnly(kLoading, &Self::isLoading)
            .readOnly(kLoadingProgress, &Self::loadingProgress)
            .readOnly(kLoaded, &Self::isLoaded)
            .property(kError, platform::ValueKind::dictionary, [](Object& o) { return errorValue(static_cast<Self&>(o).error()); })
            .property(kSmallImage, platform::ValueKind::object, [](Object& o) { return Value(static_cast<Self&>(o).smallImage()); });
    return info;
}

QB_REGISTER_CLASS(KWCMediaGroup);

KWCMediaGroup::KWCMediaGroup() = default;

KWCMediaGroup::~KWCMediaGroup() = default;

Ref<KWCMediaSource> KWCMediaGroup::source() const { return _source.lock(); }

// Returns the stored list itself, so a caller that may trigger a change while looping must copy it
// first.
const std::optional<KWCMediaGroupArray>& KWCMediaGroup::childGroups() { return _childGroups; }

const std::optional<KWCMediaObjectArray>& KWCMediaGroup::mediaObjects() { return _mediaObjects; }

Ref<KWCMediaGroup> KWCMediaGroup::childGroupWithTypeIdentifier(std::string_view typeIdentifier)
{
    const auto& children = childGroups();
    if (!children) return nullptr;
    // Looks at direct children only, unlike the search by identifier, which goes down the whole
    // tree.
    for (const Ref<KWCMediaGroup>& child : *children)
        if (child->typeIdentifier() == typeIdentifier) return child;
    return nullptr;
}

Ref<KWCMediaGroup> KWCMediaGroup::childGroupWithIdentifier(std::string_view identifier)
{
    const auto& children = childGroups();
    if (!children) return nullptr;
    // A copy: a child asked for its own children may change this list.
    const KWCMediaGroupArray snapshot = *children;
    for (const Ref<KWCMediaGroup>& child : snapshot) {
        if (child->identifier() == identifier) return child;
        // With children A and B, where A holds A1, the order is A, A1, B; if A1 and B share an
        // identifier, A1 is returned.
        if (Ref<KWCMediaGroup> found = child->childGroupWithIdentifier(identifier)) return found;
    }
    return nullptr;
}

Ref<KWCMediaGroup> KWCMediaGroup::decendantChildGroupAtIndexPath(const std::vector<std::size_t>& indexPath)
{
    if (indexPath.empty()) return nullptr;
    Ref<KWCMediaGroup> current = platform::retained(this);
    for (const std::size_t index : indexPath) {
        const auto& children = current->childGroups();
        // Each index is checked against the list of its own level: {1, 0} gives the first child of
        // the second child, and {2} gives null where there are two children.
        if (!children || index >= children->size()) return nullptr;
        current = (*children)[index];
    }
    return current;
}

bool KWCMediaGroup::isDescendantOf(const KWCMediaGroup& group) const
{
    // Compares by address, not by isEqual, and counts a group as its own descendant. The climb
    // ends with false at a group without a living parent.
    if (this == &group) return true;
    const Ref<KWCMediaGroup> up = parent();
    return up && up->isDescendantOf(group);
}

Ref<KWCMediaGroupPresentation> KWCMediaGroup::presentation()
{
    const auto made = platform::make<KWCMediaGroupMediaObjectsPresentation>();
    // Attaching also builds the content, so the caller gets a filled presentation if the list is
    // set. The presentation holds the group strongly and the group keeps no reference back, so no
    // cycle arises.
    made->initWithMediaGroup(platform::retained(this));
    return made;
}

bool KWCMediaGroup::isEqualToMediaGroup(const KWCMediaGroup& other) const
{
    // Class infos can be compared by address because each class has one static instance. Equal
    // identifiers in different classes do not make groups equal.
    return this == &other || (&classInfo() == &other.classInfo() && identifier() == other.identifier());
}

bool KWCMediaGroup::isEqual(const platform::Object& other) const
{
    const auto* group = dynamic_cast<const KWCMediaGroup*>(&other);
    return group && isEqualToMediaGroup(*group);
}

std::size_t KWCMediaGroup::hash() const
{
    // Must use the same inputs as isEqualToMediaGroup. A group whose identifier changes while it
    // is in a hash container can no longer be found there.
    return std::hash<std::string>{}(identifier()) ^ std::hash<const void*>{}(&classInfo());
}

platform::URL KWCMediaGroup::pellucorURI() const
{
    const Ref<KWCMediaSource> owner = source();
    if (!owner) return {};
    // A source "lib" and a group "42" give "lib:42", so the source's identifier takes the place of
    // the URL scheme.
    return platform::URL::fromString(owner->identifier() + ":" + identifier());
}

Ref<platform::Image> KWCMediaGroup::smallImage() { return nullptr; }

Ref<platform::MemoryCache> KWCMediaGroup::imageCache()
{
    // A local static is created on the first call, and the language makes that safe when several
    // threads call at once.
    static const Ref<platform::MemoryCache> cache = platform::make<platform::MemoryCache>();
    return cache;
}

Ref<platform::OperationQueue> KWCMediaGroup::imageQueue()
{
    static const Ref<platform::OperationQueue> queue =
        platform::OperationQueue::named("com.corvandine.KWCMediaGroup.images", kImageQueueWidth);
    return queue;
}
