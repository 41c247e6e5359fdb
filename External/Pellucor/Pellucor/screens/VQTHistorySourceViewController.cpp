#include "Pellucor/screens/VQTHistorySourceViewController.h"

const platform::ClassInfo& VQTHistorySourceViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTHistorySourceViewController>("VQTHistorySourceViewController", VQMediaSourceViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistorySourceViewController);

std::vector<VQMediaSourceViewController::Tab> VQTHistorySourceViewController::makeTabs()
{
    static constexpr PlaceholderTab kTabs[] = {
        {40, "History", "No sets played yet"}};
    return placeholderTabs(kTabs);
}
