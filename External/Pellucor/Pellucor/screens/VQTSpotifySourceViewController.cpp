/*
 * Supplies a fixed set of four tabs to the media source screen it extends, by passing a constant
 * table to placeholderTabs.
 */
#include "Pellucor/screens/VQTSpotifySourceViewController.h"

const platform::ClassInfo& VQTSpotifySourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTSpotifySourceViewController>("VQTSpotifySourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTSpotifySourceViewController);

std::vector<VQMediaSourceViewController::Tab> VQTSpotifySourceViewController::makeTabs()
{
    // The Queue row's tag, 24, must stay equal to what queueTabTag answers, or the two would name
    // different tabs.
    static constexpr PlaceholderTab kTabs[] = {
        {20, "Playlists", "Not signed in", "playlists", "playlists-active"},
        {21, "Charts", "Not signed in", "charts", "charts-active"},
        {22, "Browse", "Not signed in", "browse", "browse-active"},
        {24, "Queue", "The queue is empty", "queue", "queue"}};
    return placeholderTabs(kTabs);
}
