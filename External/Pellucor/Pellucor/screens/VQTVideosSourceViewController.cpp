#include "Pellucor/screens/VQTVideosSourceViewController.h"

#include "Pellucor/screens/VQMediaTabPlaceholderViewController.h"

#include "Platform/Foundation/LocalizedStrings.h"

const platform::ClassInfo& VQTVideosSourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTVideosSourceViewController>("VQTVideosSourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTVideosSourceViewController);

std::vector<VQMediaSourceViewController::Tab> VQTVideosSourceViewController::makeTabs()
{
    struct Entry {
        std::int64_t tag;
        const char* title;
        const char* text;
    };
    static constexpr Entry kTabs[] = {
        {30, "Videos", "No videos yet"},
        {31, "Queue", "The queue is empty"}};
    const std::string style = sourceItem()->themePrefix() + "PlaceholderViewStyles";
    std::vector<Tab> tabs;
    for (const Entry& entry : kTabs) {
        const std::string title = platform::LocalizedStrings::main().localizedString(entry.title);
        tabs.push_back({entry.tag, entry.title,
                        platform::make<VQMediaTabPlaceholderViewController>(title, platform::LocalizedStrings::main().localizedString(entry.text), style)});
    }
    return tabs;
}
