/*
 * Builds the status text of the videos presentations from the rows in the content at the time of
 * the call, so a text fetched earlier goes stale when the content changes.
 */
#include "Pellucor/sources/KWTVideosGroupPresentation.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"

const platform::ClassInfo& KWTVideosGroupPresentation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTVideosGroupPresentation>(
        "KWTVideosGroupPresentation", KWCMediaGroupMediaObjectsPresentation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTVideosGroupPresentation);

std::string KWTVideosGroupPresentation::userInterfaceStatusString() const
{
    const std::size_t rows = content() ? content()->size() : 0;
    if (rows == 0) return {};
    // Translations must keep the %d, which the next line fills with the count.
    const std::string text = platform::LocalizedStrings::main().localizedString(rows == 1 ? "%d Video" : "%d Videos");
    return platform::format(text, static_cast<int>(rows));
}
