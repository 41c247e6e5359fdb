/*
 * Cuts the featured videos into titled sections without reordering them. One pass over the list
 * compares each video's folder name with that of the current run and closes a section when it
 * changes. Sections are row ranges, so the content set at the end must hold the same objects in
 * the same order.
 */
#include "Pellucor/sources/KWTVideosFeaturedVideosGroupPresentation.h"

#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaGroupPresentationSection.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/PathUtilities.h"

#include <string_view>

const platform::ClassInfo& KWTVideosFeaturedVideosGroupPresentation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTVideosFeaturedVideosGroupPresentation>(
        "KWTVideosFeaturedVideosGroupPresentation", KWTVideosGroupPresentation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTVideosFeaturedVideosGroupPresentation);

std::string KWTVideosFeaturedVideosGroupPresentation::displayNameOfFolder(const std::string& folder)
{
    constexpr std::string_view kLocalized = ".localized";
    std::string name = platform::paths::lastComponent(folder);
    // "Demo Content.localized" has 22 characters and loses 10, leaving "Demo Content". The strict
    // size test keeps a folder called just ".localized" from ending up nameless.
    if (name.size() > kLocalized.size() && name.ends_with(kLocalized)) name.resize(name.size() - kLocalized.size());
    return name;
}

void KWTVideosFeaturedVideosGroupPresentation::setupContent()
{
    const platform::Ref<KWCMediaGroup> group = mediaGroup();
    if (!group || !group->mediaObjects()) {
        setSections(std::nullopt);
        setContent(std::nullopt);
        return;
    }
    const KWCMediaObjectArray& objects = *group->mediaObjects();
    KWCPresentationSections sections;
    std::string runName;
    std::uint64_t runStart = 0;
    // Reads runName and runStart by reference, so it must run before they move on to the next run.
    // An empty run adds no section, which covers the call at row 0 and an empty list.
    const auto endRun = [&](std::uint64_t end) {
        if (end > runStart)
            sections.push_back(platform::make<KWCMediaGroupPresentationSection>(
                platform::LocalizedStrings::main().localizedString(runName), KWCRange{runStart, end - runStart}));
    };
    for (std::uint64_t row = 0; row < objects.size(); ++row) {
        const std::string name = displayNameOfFolder(platform::paths::deletingLastComponent(objects[row]->URL().path()));
        // Folders A, A, B, A give the ranges {0, 2}, {2, 1} and {3, 1}: equal names that are not
        // adjacent stay separate sections. Row 0 always opens a run, even if its name is empty
        // like the initial runName.
        if (row > 0 && name == runName) continue;
        endRun(row);
        runName = name;
        runStart = row;
    }
    // No change of name follows the last run, so it is closed here.
    endRun(objects.size());
    setSections(std::move(sections));
    setContent(KWCPresentationContent(objects.begin(), objects.end()));
}
