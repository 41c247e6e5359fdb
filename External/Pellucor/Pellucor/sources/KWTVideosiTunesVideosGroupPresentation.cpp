/*
 * Shows the group's videos in the group's order or sorted by a chosen option. Setting an option, a
 * change of its direction and a rebuild of the content with an option set all lead to
 * applySortOption, which sorts on the spot and replaces the content. Without an option, a group or
 * a list it leaves the work to the base class. The option's attribute name decides how values are
 * compared.
 */
#include "Pellucor/sources/KWTVideosiTunesVideosGroupPresentation.h"

#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/VQCSortExtensions.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/SortDescriptor.h"

#include <array>
#include <string_view>

using platform::Ref;
using platform::SortDescriptor;

namespace {

// The name is localized for display; the attribute is the key path the sort reads from each media
// object.
struct VideoSortRow {
    const char* name;
    const char* attribute;
};

// The options are offered in this order. "bpm" and "key" are also tested by name in descriptorFor;
// under another spelling they would be sorted by the values' plain order.
constexpr std::array<VideoSortRow, 5> kVideoSortOptions{{
    {"BPM", "bpm"},
    {"Title", "name"},
    {"Artist", "artist"},
    {"Time", "duration"},
    {"Key", "key"},
}};

/// The one descriptor of an option: tempi and keys by their comparators, told the direction
/// now, the rest by the values' own order; the direction reverses the comparator's order.
SortDescriptor descriptorFor(const KWCMediaGroupPresentationSortOption& option)
{
    const std::string& attribute = option.mediaObjectAttributeName();
    // Read once, so the descriptor and its comparator agree on the direction. The comparators
    // capture it by value, so a later change of direction needs a new descriptor.
    const bool ascending = option.ascending();
    const auto direction = ascending ? platform::SortDirection::ascending : platform::SortDirection::descending;
    if (attribute == "key")
        return SortDescriptor(platform::KeyPath(attribute), direction, &keyNumberOf,
                              [ascending](std::int64_t a, std::int64_t b) { return keyCompare(a, b, ascending); });
    if (attribute == "bpm")
        return SortDescriptor(platform::KeyPath(attribute), direction,
                              [ascending](const platform::Value& a, const platform::Value& b) { return bpmCompare(a, b, ascending); });
    return SortDescriptor(platform::KeyPath(attribute), direction);
}

}  // namespace

const platform::ClassInfo& KWTVideosiTunesVideosGroupPresentation::staticClassInfo()
{
    using Self = KWTVideosiTunesVideosGroupPresentation;
    // Observers of the loading state are told when either the group's loading or the sorting
    // changes, the two inputs isLoading() combines.
    static const auto info = platform::ClassInfo::describe<Self>("KWTVideosiTunesVideosGroupPresentation", KWTVideosGroupPresentation::staticClassInfo())
                                 .readOnly(kSorting, &Self::isSorting)
                                 .readOnly(kLoading, &Self::isLoading)
                                 .dependsOn(kLoading, {platform::KeyPath("mediaGroup.loading"), platform::KeyPath("sorting")});
    return info;
}

QB_REGISTER_CLASS(KWTVideosiTunesVideosGroupPresentation);

KWTVideosiTunesVideosGroupPresentation::~KWTVideosiTunesVideosGroupPresentation()
{
    // Stops following the option before letting go of it, as the callback uses `this`.
    _ascendingObservation.reset();
    _sortOption = nullptr;
}

bool KWTVideosiTunesVideosGroupPresentation::isLoading() const
{
    if (_sorting) return true;
    const Ref<KWCMediaGroup> group = mediaGroup();
    return group && group->isLoading();
}

std::vector<Ref<KWCMediaGroupPresentationSortOption>> KWTVideosiTunesVideosGroupPresentation::availableSortOptions()
{
    // Made on the first request and kept, so later calls hand out the same option objects, with
    // the direction each was left in.
    if (_availableSortOptions.empty()) {
        for (const VideoSortRow& row : kVideoSortOptions)
            _availableSortOptions.push_back(presentationSortOptionWithName(platform::LocalizedStrings::main().localizedString(row.name), row.attribute));
    }
    return _availableSortOptions;
}

void KWTVideosiTunesVideosGroupPresentation::setSortOption(Ref<KWCMediaGroupPresentationSortOption> option)
{
    // Ends the old option's observation first; otherwise a change of its direction would still
    // trigger a sort after it had been replaced.
    _ascendingObservation.reset();
    _sortOption = std::move(option);
    if (_sortOption)
        _ascendingObservation = _sortOption->observe(platform::KeyPath(KWCMediaGroupPresentationSortOption::kAscending.name()),
                                                     platform::Observe::none, [this](const platform::Change&) { applySortOption(); });
    // Runs for a null option too, which brings back the group's order.
    applySortOption();
}

void KWTVideosiTunesVideosGroupPresentation::setupContent()
{
    // A rebuild goes through the sort as well, so new rows do not fall back to the group's order
    // while an option is set.
    if (_sortOption) {
        applySortOption();
        return;
    }
    KWTVideosGroupPresentation::setupContent();
}

void KWTVideosiTunesVideosGroupPresentation::applySortOption()
{
    const Ref<KWCMediaGroup> group = mediaGroup();
    if (!_sortOption || !group || !group->mediaObjects()) {
        // The call names the base class on purpose: a plain setupContent() would reach the
        // override above, which comes back here while an option is set, and without a list the two
        // would call each other endlessly.
        KWTVideosGroupPresentation::setupContent();
        return;
    }
    // The result is a separate list, so the group's own order stays intact for when the option is
    // cleared.
    const KWCMediaObjectArray sorted = SortDescriptor::sorted(*group->mediaObjects(), {descriptorFor(*_sortOption)});
    setContent(KWCPresentationContent(sorted.begin(), sorted.end()));
}
