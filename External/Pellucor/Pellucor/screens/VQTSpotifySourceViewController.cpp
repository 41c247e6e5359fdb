#include "Pellucor/screens/VQTSpotifySourceViewController.h"

#include "Pellucor/screens/VQMediaTabPlaceholderViewController.h"

#include "Platform/Foundation/LocalizedStrings.h"

const platform::ClassInfo& VQTSpotifySourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTSpotifySourceViewController>("VQTSpotifySourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTSpotifySourceViewController);

std::vector<VQMediaSourceViewController::Tab> VQTSpotifySourceViewController::makeTabs()
{
    struct Entry {
        std::int64_t tag;
        const char* title;
        const char* text;
    };
    static constexpr Entry kTabs[] = {
        {20, "Playlists", "Not signed in"},
        {21, "Charts", "Not signed in"},
        {22, "Browse", "Not signed in"},
        {24, "Queue", "The queue is empty"}};
    const std::string style = sourceItem()->themePrefix() + "PlaceholderViewStyles";
    std::vector<Tab> tabs;
    for (const Entry& entry : kTabs) {
        const std::string title = platform::LocalizedStrings::main().localizedString(entry.title);
        tabs.push_back({entry.tag, entry.title,
                        platform::make<VQMediaTabPlaceholderViewController>(title, platform::LocalizedStrings::main().localizedString(entry.text), style)});
    }
    return tabs;
}
