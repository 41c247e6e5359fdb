/*
 * Makes a row of six buttons whose tag, 1 to 6, is the one link between a button, its title and
 * its control-model key. loadView creates them bare but for colours and borders, viewDidLoad adds
 * the style and the titles, and bindControls ties each to its key.
 */
#include "Classes/iOS/screens/DJTEffectsInstantToolViewController.h"

#include "Classes/iOS/screens/DJTInstantEffectButton.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"

namespace {
// Both arrays are indexed by tag - 1, so an entry moved in one must move in the other too;
// otherwise a button would start a different effect than it names.
constexpr const char* kTitles[] = {"Absorb", "Drift", "Sway", "Crush", "Punch", "Twist"};
constexpr const char* kKeys[] = {"fxBounceLowPassEcho", "fxBounceHighPassEcho", "fxBounceFlanger",
                                 "fxBounceBitCrusher",  "fxBounceEchoExtreme",  "fxBounceEchoCensor"};
}  // namespace

const platform::ClassInfo& DJTEffectsInstantToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTEffectsInstantToolViewController>(
        "DJTEffectsInstantToolViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTEffectsInstantToolViewController);

const char* DJTEffectsInstantToolViewController::titleForTag(std::int64_t tag)
{
    // A tag outside 1 to 6 gives null instead of reading past the array, so callers have to check
    // the result.
    return tag >= 1 && tag <= 6 ? kTitles[tag - 1] : nullptr;
}

const char* DJTEffectsInstantToolViewController::keyForTag(std::int64_t tag)
{
    return tag >= 1 && tag <= 6 ? kKeys[tag - 1] : nullptr;
}

void DJTEffectsInstantToolViewController::loadView()
{
    auto root = DJTToolPageStyle::panel({0, 0, 500, 140});
    root->addSubview(DJTToolPageStyle::panel({6, 4, 488, 130}));
    for (std::int64_t tag = 1; tag <= 6; ++tag) {
        // The buttons start 80 apart and are 72 wide, which leaves gaps of 8. Tag 1 starts at 14
        // and tag 6 ends at 414 + 72 = 486, so the row keeps 8 points to either edge of the panel
        // behind it.
        auto button = platform::make<DJTInstantEffectButton>(platform::Rect{14.0 + 80.0 * static_cast<double>(tag - 1), 20, 72, 100});
        button->setTag(tag);
        button->setTitleColor(platform::Color::white(0.85), platform::ControlState::normal);
        button->setTitleColor(platform::Color::whiteColor(), platform::ControlState::highlighted);
        button->titleLabel()->setFont(platform::Font::boldSystemFont(12));
        button->layer()->setCornerRadius(4);
        button->layer()->setBorderColor(platform::Color::white(1.0, 0.14));
        button->layer()->setBorderWidth(1);
        root->addSubview(button);
    }
    setView(root);
}

void DJTEffectsInstantToolViewController::viewDidLoad()
{
    // Styled buttons are tested for first; of the rest only plain views, such as the backing
    // panel, take the panel colour.
    for (const auto& subview : view()->subviews()) {
        if (auto* button = dynamic_cast<DJTStyledStateButton*>(subview.get())) DJTToolPageStyle::styleButton(*button);
        else if (DJTToolPageStyle::isPlainView(*subview)) subview->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
    }
    for (std::int64_t tag = 1; tag <= 6; ++tag)
        if (auto* button = dynamic_cast<platform::Button*>(view()->viewWithTag(tag).get())) button->setTitle(kTitles[tag - 1], platform::ControlState::normal);
    DJTAbstractDeckToolViewController::viewDidLoad();
}

void DJTEffectsInstantToolViewController::bindControls()
{
    // A tag with no view is passed over. The key array is read directly, as the loop cannot leave
    // its range.
    for (std::int64_t tag = 1; tag <= 6; ++tag)
        if (const auto button = view()->viewWithTag(tag)) bindMidiModel(*button, std::nullopt, kKeys[tag - 1], false);
}
