/*
 * Fills a window with the kinds of view a DJ screen uses and draws it once. The cell function lays
 * out each kind in a band of its own, with tops at 8, 120, 216, 360, 450 and 560; the upright
 * sliders and the gradients share the band at 640. Views enter the window through the add lambda,
 * which keeps the count, and the sliders are also kept in a list for the test to move.
 */
#include "Support/DJScreenScene.h"

#include "Classes/iOS/kit/DJTButton.h"
#include "Classes/iOS/kit/DJTSlider.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/iOS/kit/QBTGradientView.h"
#include "Classes/iOS/kit/QBTStyledLabel.h"
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

#include <string>

namespace qbtest {

namespace {

using platform::Color;
using platform::make;
using platform::Rect;
using platform::Ref;

/// Where the `index`th view of one kind goes: each kind fills rows from `top` down.
Rect cell(double top, int index, int perRow, double width, double height)
{
    // Index 17 with 15 per row, size 48 × 48 and top 8 is column 2 of row 1: x = 8 + 2 * 56 = 120
    // and y = 8 + 1 * 54 = 62. The integer division gives the row.
    const double x = 8.0 + (index % perRow) * (width + 8.0);
    const double y = top + (index / perRow) * (height + 6.0);
    return {x, y, width, height};
}

// Made on the first call and then shared by the panels and the buttons. The caps leave a middle of
// 2 × 2 to cover whatever a larger frame needs.
Ref<platform::Image> panelImage()
{
    // A 12 × 12 frame with 5-point caps, as the skins' panels are.
    static const Ref<platform::Image> image =
        platform::Image::filled(12, 12, 0xFF303438u)->resizableImageWithCapInsets({5, 5, 5, 5});
    return image;
}

}  // namespace

DJScreenScene::DJScreenScene(double scale) : window(make<platform::Window>(Rect{0, 0, 1280, 800}))
{
    window->setScale(scale);
    window->setBackgroundColor(Color::white(0.1));
    // Adding and counting stay together so that viewCount can be held against kViewCount: 30 + 20
    // + 60 + 20 + 40 + 20 + 10 = 200.
    const auto add = [&](const Ref<platform::View>& view) {
        window->addSubview(view);
        ++viewCount;
    };

    for (int index = 0; index < 30; ++index) {   // artwork and deck images
        // Each step adds 8, 6 and 4 to the three colour channels. The last index, 29, gives 232,
        // 174 and 116, so no channel overflows into its neighbour.
        auto image = make<platform::ImageView>(platform::Image::filled(48, 48, 0xFF000000u | (index * 0x080604u)));
        image->setFrame(cell(8, index, 15, 48, 48));
        add(image);
    }
    for (int index = 0; index < 20; ++index) {   // nine-slice panel backgrounds
        auto panel = make<platform::ImageView>(panelImage());
        panel->setFrame(cell(120, index, 10, 110, 40));
        add(panel);
    }
    for (int index = 0; index < 60; ++index) {   // buttons on stretched backgrounds
        auto button = make<DJTButton>(cell(216, index, 15, 72, 28));
        button->setBackgroundImage(panelImage(), platform::ControlState::normal);
        button->setTitle("CUE " + std::to_string(index));
        add(button);
    }
    for (int index = 0; index < 20; ++index) {   // views that cast shadows
        auto card = make<platform::View>(cell(360, index, 10, 110, 36));
        card->setBackgroundColor(Color::rgb(0.2, 0.25, 0.3));
        card->layer()->setCornerRadius(4);
        card->layer()->setShadowOpacity(0.6f);
        card->layer()->setShadowRadius(3);
        add(card);
    }
    const platform::ValueDictionary textLooks{
        {platform::AttributedString::kFontAttribute, platform::Value(platform::Font::systemFont(14))},
        {platform::AttributedString::kForegroundColorAttribute, platform::Value(Color::white(0.9))}};
    for (int index = 0; index < 40; ++index) {   // BPM, time and title displays
        auto label = make<QBTStyledLabel>(cell(450, index, 10, 110, 20));
        label->setDefaultAttributes(textLooks);
        label->setTextContentMode(platform::ContentMode::center);
        // Index 7 reads 128.07 and index 39 reads 128.039, so no two labels have the same text.
        label->setText(platform::Value("128.0" + std::to_string(index)));
        add(label);
    }
    const auto knob = platform::Image::filled(14, 24, 0xFFE0E0E0u);
    for (int index = 0; index < 20; ++index) {   // faders: half flat, half upright
        auto slider = make<DJTSlider>(Rect{});
        const bool upright = index >= 10;
        // The first ten lie in two rows of five. The others stand side by side 60 points apart:
        // index 12 has x = 40 + 2 * 60 = 160.
        slider->setFrame(upright ? Rect{40.0 + (index - 10) * 60.0, 640, 30, 150} : cell(560, index, 5, 200, 30));
        // The size is given lying down, 150 long and 30 thick, while the frame is 30 wide and 150
        // high.
        if (upright) DJTSliderConfiguration::configureVerticalWithSize(*slider, {150, 30});
        slider->setThumbImage(knob, platform::ControlState::normal);
        slider->setValue(0.3f + 0.02f * index);
        add(slider);
        sliders.push_back(slider);
    }
    for (int index = 0; index < 10; ++index) {   // gradient strips
        // The strips start right of the last upright slider, which ends at 610, and the tenth ends
        // at 700 + 9 * 58 + 50 = 1272, still inside the window.
        auto gradient = make<QBTGradientView>(Rect{700.0 + index * 58.0, 640, 50, 150});
        gradient->setColors({Color::rgb(0.9, 0.2, 0.1), Color::rgb(0.1, 0.1, 0.3)});
        add(gradient);
    }
    // Comes after the last view is added, so the full first draw is over before a test starts to
    // change things.
    window->drawFrame();
}

}  // namespace qbtest
