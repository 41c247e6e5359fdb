#pragma once
#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaGroupPresentationSection.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"

#include <optional>
#include <string>
#include <vector>

class KWCMediaGroupPresentationPlaceholder;
class KWCMediaGroupPresentationSortOption;

/// The rows of a list screen: media objects, media groups or placeholder rows.
using KWCPresentationContent = std::vector<platform::Ref<platform::Object>>;
using KWCPresentationSections = std::vector<platform::Ref<KWCMediaGroupPresentationSection>>;

/// The view-model between one media group and the list screen that shows it: the group's
/// children as rows (`content`), optionally cut into sections, and its loading and error
/// state as the screen's. It observes the group and holds it strongly; the screen keeps the
/// presentation it asked the group for. The base builds no content; subclasses do, and add
/// sorting, filtering and paging through the optional interfaces. Main thread.
class KWCMediaGroupPresentation : public platform::Object {
    QB_OBJECT(KWCMediaGroupPresentation)
public:
    static inline const platform::Key kMediaGroup{"mediaGroup"};
    static inline const platform::Key kContent{"content"};
    static inline const platform::Key kSections{"sections"};
    static inline const platform::Key kLoading{"loading"};
    static inline const platform::Key kError{"error"};

    KWCMediaGroupPresentation();
    ~KWCMediaGroupPresentation() override;

    /// Attaches the presentation to `group` (the second step of making one).
    virtual void initWithMediaGroup(const platform::Ref<KWCMediaGroup>& group) { setMediaGroup(group); }

    platform::Ref<KWCMediaGroup> mediaGroup() const { return _mediaGroup; }
    /// Stops observing the old group, observes the new one (its loading and error reported at
    /// once) and builds the content.
    void setMediaGroup(const platform::Ref<KWCMediaGroup>& group);
    /// Builds `content` and `sections` from the group; the base does nothing.
    virtual void setupContent() {}

    const std::optional<KWCPresentationContent>& content() const noexcept { return _content; }
    void setContent(std::optional<KWCPresentationContent> content);
    /// None: one unnamed section over all rows.
    const std::optional<KWCPresentationSections>& sections() const noexcept { return _sections; }
    void setSections(std::optional<KWCPresentationSections> sections);
    /// The presentation's own flag, or the group's loading state.
    virtual bool isLoading() const;
    void setLoading(bool loading);
    const std::optional<platform::Error>& error() const noexcept { return _error; }
    void setError(std::optional<platform::Error> error);

    static platform::Ref<KWCMediaGroupPresentationSection> presentationSectionWithName(std::string name, KWCRange range);
    /// A new option, not ascending.
    static platform::Ref<KWCMediaGroupPresentationSortOption> presentationSortOptionWithName(std::string name,
                                                                                            std::string attributeName);
    static platform::Ref<KWCMediaGroupPresentationPlaceholder> presentationPlaceholderWithName(
        std::string name, const platform::Ref<KWCMediaGroup>& group);

private:
    void groupLoadingReported();
    void groupErrorReported();

    platform::Ref<KWCMediaGroup> _mediaGroup;
    platform::Observation _mediaObjectsObservation;
    platform::Observation _childGroupsObservation;
    platform::Observation _loadingObservation;
    platform::Observation _errorObservation;
    std::optional<KWCPresentationContent> _content;
    std::optional<KWCPresentationSections> _sections;
    bool _loading = false;
    std::optional<platform::Error> _error;
};
