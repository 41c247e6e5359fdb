/*
 * Draws the page in two steps: loadView places groove pictures and captions for the upright
 * sliders and the whole filter section, and viewDidLoad then lays a real slider over each groove.
 * Tags tie the steps together, as groove 11 gets slider 1 and so on up to 14 and 4. bindControls
 * finds the finished controls by the same tags and ties them to the control model, so it needs the
 * sliders to exist.
 */
#include "Classes/iOS/screens/DJTEQToolViewController.h"

#include "Classes/core/QBPlatformResources.h"
#include "Classes/iOS/kit/DJTResettingSlider.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"

namespace {
// Entry i belongs to groove tag 11 + i and slider tag i + 1. The order here and in the titles
// below must therefore stay that of kLowTag to kGainTag, or a slider would move another one's
// value.
constexpr const char* kSliderKeys[] = {"lowEQ", "midEQ", "highEQ", "gain"};
constexpr const char* kSliderTitles[] = {"LOW", "MID", "HIGH", "GAIN"};
}  // namespace

const platform::ClassInfo& DJTEQToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTEQToolViewController>(
        "DJTEQToolViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTEQToolViewController);

void DJTEQToolViewController::loadView()
{
    auto root = DJTToolPageStyle::panel({0, 0, 500, 185});
    root->addSubview(DJTToolPageStyle::panel({6, 6, 488, 173}, 102));
    const auto groove = QBPlatformResources::platformImageNamed("eq-slider-groove.png");
    for (std::int64_t i = 0; i < 4; ++i) {
        // x is the column's centre line: 34, 96 and 158 for the three bands, then 220 + 24 = 244
        // for gain, which the extra 24 points set apart. The groove (30 wide) and the caption (60
        // wide) are both centred on it.
        const double x = 34.0 + 62.0 * static_cast<double>(i) + (i == 3 ? 24.0 : 0.0);
        auto placeholder = platform::make<platform::ImageView>(groove);
        placeholder->setFrame({x - 15, 14, 30, 136});
        placeholder->setTag(11 + i);
        root->addSubview(placeholder);
        root->addSubview(DJTToolPageStyle::label({x - 30, 156, 60, 18}, kSliderTitles[i]));
    }
    // The filter's groove, its middle marked: the knob runs on it.
    auto filterGroove = DJTToolPageStyle::panel({308, 70, 168, 4});
    filterGroove->setBackgroundColor(platform::Color::white(0.02));
    filterGroove->layer()->setCornerRadius(2);
    root->addSubview(filterGroove);
    // The slider reaches 8 points past the groove at either end (300 to 484 against 308 to 476),
    // and both have their middle at a height of 72, so the knob runs along the groove.
    auto filter = platform::make<DJTSlider>(platform::Rect{300, 52, 184, 40});
    filter->setTag(kFilterTag);
    filter->setValue(0.5f);
    root->addSubview(filter);
    root->addSubview(DJTToolPageStyle::label({300, 26, 184, 18}, "FILTER"));
    auto centre = platform::make<platform::ImageView>(platform::Rect{390, 60, 2, 24});
    centre->setBackgroundColor(platform::Color::white(1.0, 0.3));
    centre->setTag(21);
    root->addSubview(centre);
    root->addSubview(DJTToolPageStyle::button({304, 110, 84, 40}, kLowPassTag, "LP ECHO"));
    root->addSubview(DJTToolPageStyle::button({396, 110, 84, 40}, kHighPassTag, "HP ECHO"));
    setView(root);
}

void DJTEQToolViewController::viewDidLoad()
{
    platform::View& root = *view();
    const platform::Ref<platform::Image> knob = QBPlatformResources::platformImageNamed("slider-knob.png");
    for (std::int64_t tag = 11; tag <= 14; ++tag) {
        const auto placeholder = platform::dynamicRefCast<platform::ImageView>(root.viewWithTag(tag));
        // A missing groove means no slider for that tag; bindControls and slider() cope with the
        // gap.
        if (!placeholder) continue;
        auto slider = platform::make<DJTResettingSlider>(placeholder->frame());
        slider->setTag(tag - 10);
        slider->setValue(0.5f);
        slider->setResetValue(0.5f);
        root.addSubview(slider);
        // The groove picture's own size is preferred, with the placeholder's frame as the fallback
        // when no picture was found.
        const platform::Size size = placeholder->image() ? placeholder->image()->size() : placeholder->frame().size();
        DJTSliderConfiguration::configureVerticalWithSizeAndKnobImages(*slider, size, knob, nullptr);
        // Centred again after the configuration, because the size passed to it can differ from the
        // placeholder's frame.
        slider->setCenter(placeholder->center());
    }
    if (viewMode() == 1)
        if (const auto centre = platform::dynamicRefCast<platform::ImageView>(root.viewWithTag(21)))
            centre->setImage(QBPlatformResources::platformImageNamed("slider-center-landscape.png"));
    if (const auto filter = platform::dynamicRefCast<platform::Slider>(root.viewWithTag(kFilterTag)))
        DJTSliderConfiguration::configureWithKnobImages(*filter, QBPlatformResources::platformImageNamed("slider-knob-filter.png"),
                                                        QBPlatformResources::platformImageNamed("slider-knob-filter-active.png"), true);
    // Looks at the root's direct children only, which is enough because loadView adds every
    // caption and button straight to the root. The backing panel is neither, so it gets its colour
    // by tag below.
    for (const auto& subview : root.subviews()) {
        if (auto* label = dynamic_cast<platform::Label*>(subview.get())) label->setTextColor(DJTToolPageStyle::labelText());
        else if (auto* button = dynamic_cast<DJTStyledStateButton*>(subview.get())) DJTToolPageStyle::styleButton(*button);
    }
    if (const auto panel = root.viewWithTag(102)) panel->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
    // Called last, when the sliders that bindControls looks up are already in the tree.
    DJTAbstractDeckToolViewController::viewDidLoad();
}

void DJTEQToolViewController::bindControls()
{
    platform::View& root = *view();
    for (std::int64_t tag = kLowTag; tag <= kGainTag; ++tag)
        if (const auto control = root.viewWithTag(tag)) bindMidiModel(*control, "value", kSliderKeys[tag - 1], true);
    if (const auto filter = root.viewWithTag(kFilterTag)) bindMidiModel(*filter, "value", "filter", true);
    if (const auto lowPass = root.viewWithTag(kLowPassTag)) bindMidiModel(*lowPass, std::nullopt, "fxBounceLowPass", false);
    if (const auto highPass = root.viewWithTag(kHighPassTag)) bindMidiModel(*highPass, std::nullopt, "fxBounceHighPass", false);
}

platform::Ref<DJTResettingSlider> DJTEQToolViewController::slider(std::int64_t tag) const
{
    // The loaded check comes first so that a mere query does not bring the view into being. The
    // range check keeps the grooves and the filter out, for which callers get null.
    if (!isViewLoaded() || tag < kLowTag || tag > kGainTag) return nullptr;
    return platform::dynamicRefCast<DJTResettingSlider>(const_cast<DJTEQToolViewController*>(this)->view()->viewWithTag(tag));
}
