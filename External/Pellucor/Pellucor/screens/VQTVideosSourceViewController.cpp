#include "Pellucor/screens/VQTVideosSourceViewController.h"

const platform::ClassInfo& VQTVideosSourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTVideosSourceViewController>("VQTVideosSourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTVideosSourceViewController);

std::vector<VQMediaSourceViewController::Tab> VQTVideosSourceViewController::makeTabs()
{
    static constexpr PlaceholderTab kTabs[] = {
        {30, "Videos", "No videos yet"},
        {31, "Queue", "The queue is empty"}};
    return placeholderTabs(kTabs);
}
