/*
 * Ties one media group to the rows, sections, loading state and error of a list screen. Attaching
 * a group replaces the four observations, takes over its current loading and error state and then
 * builds the content. Later, a change of either list runs the subclass's setupContent, while a
 * started load or an error clears the rows. The setters make their changes under a change notice,
 * through which the screen can follow by key.
 */
#include "Pellucor/model/KWCMediaGroupPresentation.h"

#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaGroupPresentationPlaceholder.h"
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"
#include "Pellucor/model/KWCModelValues.h"

using platform::Ref;
using platform::Value;

const platform::ClassInfo& KWCMediaGroupPresentation::staticClassInfo()
{
    using Self = KWCMediaGroupPresentation;
    // The loading property joins the presentation's own flag with the group's, so it is declared
    // dependent on the group's; otherwise observers would miss changes made without setLoading.
    static const auto info =
        platform::ClassInfo::describe<Self>("KWCMediaGroupPresentation", Object::staticClassInfo())
            .property(kMediaGroup, platform::ValueKind::object,
                      [](Object& o) { return Value(static_cast<Self&>(o).mediaGroup()); },
                      [](Object& o, const Value& v) {
                          static_cast<Self&>(o).setMediaGroup(Ref<KWCMediaGroup>(v.as<KWCMediaGroup>()));
                      })
            .property(kContent, platform::ValueKind::array, [](Object& o) { return arrayValue(static_cast<Self&>(o).content()); })
            .property(kSections, platform::ValueKind::array, [](Object& o) { return arrayValue(static_cast<Self&>(o).sections()); })
            .readOnly(kLoading, &Self::isLoading)
            .property(kError, platform::ValueKind::dictionary, [](Object& o) { return errorValue(static_cast<Self&>(o).error()); })
            .dependsOn(kLoading, {platform::KeyPath("mediaGroup.loading")});
    return info;
}

QB_REGISTER_CLASS(KWCMediaGroupPresentation);

KWCMediaGroupPresentation::KWCMediaGroupPresentation() = default;

// Let go of the group without announcing anything: nobody can observe a dying object.
KWCMediaGroupPresentation::~KWCMediaGroupPresentation() = default;

void KWCMediaGroupPresentation::setMediaGroup(const Ref<KWCMediaGroup>& group)
{
    // The callbacks read the current group, not the sender, so the old observations must end
    // before the group is replaced.
    _mediaObjectsObservation.reset();
    _childGroupsObservation.reset();
    _loadingObservation.reset();
    _errorObservation.reset();
    {
        // The inner scope ends the notice right after the assignment, before the new group is
        // observed and the rows are built.
        const platform::ChangeNotice notice(*this, kMediaGroup);
        _mediaGroup = group;
    }
    if (!_mediaGroup) return;
    // Capturing a bare this works because the observations are members and are destroyed with the
    // presentation.
    const auto rebuild = [this](const platform::Change&) { setupContent(); };
    _mediaObjectsObservation = _mediaGroup->observe(KWCMediaGroup::kMediaObjects.name(), platform::Observe::none, rebuild);
    _childGroupsObservation = _mediaGroup->observe(KWCMediaGroup::kChildGroups.name(), platform::Observe::none, rebuild);
    // Asks for an initial report because the group may already be loading or have failed when it
    // is attached.
    _loadingObservation = _mediaGroup->observe(KWCMediaGroup::kLoading.name(), platform::Observe::initial,
                                               [this](const platform::Change&) { groupLoadingReported(); });
    _errorObservation = _mediaGroup->observe(KWCMediaGroup::kError.name(), platform::Observe::initial,
                                             [this](const platform::Change&) { groupErrorReported(); });
    // Must follow the initial reports, which clear the rows: a group that is loading but already
    // has a list then still shows it.
    setupContent();
}

void KWCMediaGroupPresentation::groupLoadingReported()
{
    // Only the start of a load clears anything; its end leaves the rows as they are.
    if (!_mediaGroup || !_mediaGroup->isLoading()) return;  // the content arrives with the lists
    setError(std::nullopt);
    // Sections go before the content, since their ranges refer to its rows.
    setSections(std::nullopt);
    setContent(std::nullopt);
}

void KWCMediaGroupPresentation::groupErrorReported()
{
    // A group dropping its error changes nothing here; the shown error goes when the next load
    // starts.
    if (!_mediaGroup || !_mediaGroup->error()) return;
    setError(_mediaGroup->error());
    setSections(std::nullopt);
    setContent(std::nullopt);
}

void KWCMediaGroupPresentation::setContent(std::optional<KWCPresentationContent> content)
{
    const platform::ChangeNotice notice(*this, kContent);
    _content = std::move(content);
}

void KWCMediaGroupPresentation::setSections(std::optional<KWCPresentationSections> sections)
{
    const platform::ChangeNotice notice(*this, kSections);
    _sections = std::move(sections);
}

// While the group is loading this stays true, even after setLoading(false).
bool KWCMediaGroupPresentation::isLoading() const { return _loading || (_mediaGroup && _mediaGroup->isLoading()); }

void KWCMediaGroupPresentation::setLoading(bool loading)
{
    // The notice is made without comparing values, so setting the same flag again is announced
    // too.
    const platform::ChangeNotice notice(*this, kLoading);
    _loading = loading;
}

void KWCMediaGroupPresentation::setError(std::optional<platform::Error> error)
{
    const platform::ChangeNotice notice(*this, kError);
    _error = std::move(error);
}

Ref<KWCMediaGroupPresentationSection> KWCMediaGroupPresentation::presentationSectionWithName(std::string name, KWCRange range)
{
    // This and the two makers below only create objects; a section takes effect once it is passed
    // to setSections.
    return platform::make<KWCMediaGroupPresentationSection>(std::move(name), range);
}

Ref<KWCMediaGroupPresentationSortOption> KWCMediaGroupPresentation::presentationSortOptionWithName(std::string name,
                                                                                                  std::string attributeName)
{
    return platform::make<KWCMediaGroupPresentationSortOption>(std::move(name), std::move(attributeName));
}

Ref<KWCMediaGroupPresentationPlaceholder> KWCMediaGroupPresentation::presentationPlaceholderWithName(
    std::string name, const Ref<KWCMediaGroup>& group)
{
    return platform::make<KWCMediaGroupPresentationPlaceholder>(std::move(name), group);
}
