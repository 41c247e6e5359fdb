#include "Pellucor/screens/VQTHistorySourceViewController.h"

#include "Pellucor/screens/VQMediaTabPlaceholderViewController.h"

#include "Platform/Foundation/LocalizedStrings.h"

const platform::ClassInfo& VQTHistorySourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTHistorySourceViewController>("VQTHistorySourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistorySourceViewController);

std::vector<VQMediaSourceViewController::Tab> VQTHistorySourceViewController::makeTabs()
{
    struct Entry {
        std::int64_t tag;
        const char* title;
        const char* text;
    };
    static constexpr Entry kTabs[] = {
        {40, "History", "No sets played yet"}};
    const std::string style = sourceItem()->themePrefix() + "PlaceholderViewStyles";
    std::vector<Tab> tabs;
    for (const Entry& entry : kTabs) {
        const std::string title = platform::LocalizedStrings::main().localizedString(entry.title);
        tabs.push_back({entry.tag, entry.title,
                        platform::make<VQMediaTabPlaceholderViewController>(title, platform::LocalizedStrings::main().localizedString(entry.text), style)});
    }
    return tabs;
}
