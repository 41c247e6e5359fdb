/*
 * Builds a row of six bounce-loop buttons and binds each to its own control key. A button's tag,
 * from 1 to 6, is the link between the steps: tag minus 1 indexes both the titles in loadView and
 * the keys in bindControls.
 */
#include "Classes/iOS/screens/DJTLoopingBounceToolViewController.h"

#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"

namespace {
// Runs parallel to kTitles, so entries must be added, removed or reordered in both; the loops and
// keyForTag also hold the count of six.
constexpr const char* kKeys[] = {"bounceLoop2BeatInterval",  "bounceLoop1BeatInterval",   "bounceLoop05BeatInterval",
                                 "bounceLoop025BeatInterval", "bounceLoop0125BeatInterval", "bounceLoop00625BeatInterval"};
constexpr const char* kTitles[] = {"2", "1", "1/2", "1/4", "1/8", "1/16"};
}  // namespace

const platform::ClassInfo& DJTLoopingBounceToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLoopingBounceToolViewController>(
        "DJTLoopingBounceToolViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTLoopingBounceToolViewController);

const char* DJTLoopingBounceToolViewController::keyForTag(std::int64_t tag)
{
    // Tag 1 gives the first key and tag 6 the last; other tags give null, so the array is not read
    // outside its bounds.
    return tag >= 1 && tag <= 6 ? kKeys[tag - 1] : nullptr;
}

void DJTLoopingBounceToolViewController::loadView()
{
    auto root = DJTToolPageStyle::panel({0, 0, 500, 140});
    root->addSubview(DJTToolPageStyle::panel({6, 4, 488, 130}));
    // Buttons of 72 with gaps of 8 start every 80 points: tag 1 at x 14, tag 6 at 414, ending at
    // 486.
    for (std::int64_t tag = 1; tag <= 6; ++tag)
        root->addSubview(DJTToolPageStyle::button({14.0 + 80.0 * static_cast<double>(tag - 1), 20, 72, 100}, tag, kTitles[tag - 1]));
    setView(root);
}

void DJTLoopingBounceToolViewController::viewDidLoad()
{
    for (const auto& subview : view()->subviews()) {
        if (auto* button = dynamic_cast<DJTStyledStateButton*>(subview.get())) DJTToolPageStyle::styleButton(*button);
        else if (DJTToolPageStyle::isPlainView(*subview)) subview->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
    }
    DJTAbstractDeckToolViewController::viewDidLoad();
}

void DJTLoopingBounceToolViewController::bindControls()
{
    for (std::int64_t tag = 1; tag <= 6; ++tag)
        if (const auto button = view()->viewWithTag(tag)) bindMidiModel(*button, "selected", kKeys[tag - 1], false);
}
