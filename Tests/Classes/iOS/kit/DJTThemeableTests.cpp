/*
 * Checks that buttons, sliders, labels, image views and plain views take their look from a named
 * style set and follow the skin. Setting a style name applies the current skin's set through
 * key-value coding, and a skin change applies it again. A set may reach into subviews by key path,
 * which the deck view here is built to receive. The shared manager lives on between tests, so the
 * fixture sets the default skin on both sides of a test.
 */
#include "Classes/iOS/kit/DJTThemeableButton.h"
#include "Classes/iOS/kit/DJTThemeableImageView.h"
#include "Classes/iOS/kit/DJTThemeableLabel.h"
#include "Classes/iOS/kit/DJTThemeableSlider.h"
#include "Classes/iOS/kit/DJTThemeableView.h"

#include "Support/PixelProbe.h"

#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::Image;
using platform::Key;
using platform::make;
using platform::Value;
namespace State = platform::ControlState;

/// A styled button that counts its applications.
class CountingButton final : public DJTThemeableButton {
public:
    int applied = 0;
    void applyThemeStyle() override
    {
        // Counts the call and passes it on, so the button is still styled as usual.
        ++applied;
        DJTThemeableButton::applyThemeStyle();
    }
};

/// A deck's turntable view as the turntable style set sees it: five images, a light and two
/// styled buttons reached by key paths.
class DeckView final : public DJTThemeableView {
    QB_OBJECT(DeckView)
public:
    DeckView()
    {
        addSubview(libraryButton);
        addSubview(powerButton);
        addSubview(powerLight);
    }
    platform::Ref<DJTThemeableButton> library() const { return libraryButton; }
    platform::Ref<DJTThemeableButton> power() const { return powerButton; }
    platform::Ref<DJTThemeableImageView> light() const { return powerLight; }
    // The index matches the order of the names in the class description below: 0 is the turntable,
    // 4 the needle mount.
    platform::Ref<Image> images[5];
    platform::Ref<DJTThemeableButton> libraryButton = make<DJTThemeableButton>();
    platform::Ref<DJTThemeableButton> powerButton = make<DJTThemeableButton>();
    platform::Ref<DJTThemeableImageView> powerLight = make<DJTThemeableImageView>();
};

// Describes the view's keys at run time, which is what lets a style set address it by text. The
// description is built once, on the first call, and kept in a static.
const platform::ClassInfo& DeckView::staticClassInfo()
{
    static const auto info = [] {
        auto description = platform::ClassInfo::describe<DeckView>("DeckView", DJTThemeableView::staticClassInfo());
        const char* names[] = {"turntableImage", "pinImage", "needleImage", "needleUpImage", "needleMountImage"};
        for (int index = 0; index < 5; ++index) {
            description = std::move(description).property(
                names[index], platform::ValueKind::object,
                [index](platform::Object& view) { return Value(static_cast<DeckView&>(view).images[index]); },
                [index](platform::Object& view, const Value& value) {
                    // The value yields a bare pointer, so it is retained to let the view hold the
                    // image as an owner.
                    static_cast<DeckView&>(view).images[index] = platform::retained(value.as<Image>());
                });
        }
        return std::move(description)
            .readOnly("libraryButton", &DeckView::library)
            .readOnly("powerButton", &DeckView::power)
            .readOnly("powerLight", &DeckView::light);
    }();
    return info;
}

class DJTThemeableTest : public ::testing::Test {
protected:
    DJTThemeableTest()
    {
        // Restores a skin if none is current yet. The saved one may be any, so the default is then
        // chosen explicitly.
        if (!manager.theme()) manager.restoreTheme();
        manager.setTheme(manager.defaultTheme());
    }
    ~DJTThemeableTest() override { manager.setTheme(manager.defaultTheme()); }

    static platform::Ref<Image> skinImage(const std::string& skin, const std::string& file)
    {
        return Image::named(skin + ".bundle/" + file);
    }

    DJTThemeManager& manager = DJTThemeManager::sharedManager();
};

TEST_F(DJTThemeableTest, AStyledButtonTakesItsImagesPerStateAndFollowsSkinChanges)
{
    auto button = make<DJTThemeableButton>();
    // Applies the set at once; no drawing or window is needed before the images can be read.
    button->setThemeStyleName(Value("playButtonStyles"));
    EXPECT_EQ(button->imageForState(State::normal), skinImage("quibDefaultTheme", "button-play.png"));
    EXPECT_EQ(button->imageForState(State::highlighted), skinImage("quibDefaultTheme", "button-play-pressed.png"));
    EXPECT_EQ(button->imageForState(State::selected | State::highlighted), skinImage("quibDefaultTheme", "button-play-active-pressed.png"));
    // The play set has no entry for disabled, so nothing was stored for that state.
    EXPECT_EQ(button->imageForState(State::disabled), nullptr);
    manager.setTheme(manager.goldTheme());
    EXPECT_EQ(button->imageForState(State::selected), skinImage("quibGoldTheme", "button-play-active.png"));

    // A single image where a dictionary belongs is ignored.
    button->setValueForKey(Value(Image::filled(2, 2, 0xFFFFFFFF)), Key("image"));
    EXPECT_EQ(button->imageForState(State::normal), skinImage("quibGoldTheme", "button-play.png"));

    // Without a name it no longer follows.
    button->setThemeStyleName(Value());
    manager.setTheme(manager.redTheme());
    // Dropping the name does not undo what was applied: the gold image stays although red is now
    // current.
    EXPECT_EQ(button->imageForState(State::normal), skinImage("quibGoldTheme", "button-play.png"));
}

TEST_F(DJTThemeableTest, TheVeryNameObjectTwiceAppliesOnceAnEqualOneAgain)
{
    auto button = make<CountingButton>();
    const Value name("setCueButtonStyles");
    button->setThemeStyleName(name);
    button->setThemeStyleName(name);
    EXPECT_EQ(button->applied, 1);
    // The repeat check looks at the identity of the name object, not at its text, so this one is
    // applied again.
    button->setThemeStyleName(Value(std::string("setCueButtonStyles")));   // equal text, another object
    EXPECT_EQ(button->applied, 2);
    manager.setTheme(manager.redTheme());
    EXPECT_EQ(button->applied, 3);
    // Setting the name by key applies the style just as the setter does. The count is 4: first
    // name, equal name, skin change and this.
    button->setValueForKey(Value("jumpCueButtonStyles"), DJTThemeableButton::kThemeStyleName);
    EXPECT_EQ(button->themeStyleName().toString(), "jumpCueButtonStyles");
    EXPECT_EQ(button->applied, 4);
}

TEST_F(DJTThemeableTest, EachKindTakesItsKeys)
{
    auto slider = make<DJTThemeableSlider>();
    slider->setThemeStyleName(Value("speedSliderStyles"));
    ASSERT_TRUE(slider->thumbImageForState(State::normal));
    // One knob image serves both states, so pressing the slider doesn't change its look.
    EXPECT_EQ(slider->thumbImageForState(State::normal), slider->thumbImageForState(State::highlighted));
    EXPECT_EQ(slider->thumbImageForState(State::normal), skinImage("quibDefaultTheme", "speed-knob.png"));

    auto image = make<DJTThemeableImageView>();
    image->setThemeStyleName(Value("corvandineStyles"));
    // An image view takes a single image under its key, where a button takes a dictionary by
    // state.
    EXPECT_EQ(image->image(), skinImage("quibDefaultTheme", "corvandine.png"));

    auto label = make<DJTThemeableLabel>();
    label->setThemeStyleName(Value("samplerSamplePackLabelStyles"));
    EXPECT_EQ(label->textColor()->argb(), 0xFF535A6Cu);
    manager.setTheme(manager.goldTheme());
    EXPECT_EQ(label->textColor()->argb(), 0xFFEBEBEBu);

    auto view = make<DJTThemeableView>();
    view->setThemeStyleName(Value("toolsBackgroundStyles"));
    // Gold is still current from the label check above, hence its background colour and not the
    // default one.
    EXPECT_EQ(view->backgroundColor()->argb(), 0xFF211D17u);
    view->setThemeStyleName(Value("noSuchStyles"));   // no such set: nothing changes
    EXPECT_EQ(view->backgroundColor()->argb(), 0xFF211D17u);
}

TEST_F(DJTThemeableTest, UnknownKeysAreIgnoredOnlyWhileStyled)
{
    auto view = make<DJTThemeableView>();
    {
        const platform::LogCapture log;
        // The plain view has no such key and no style yet, so the setter logs a warning.
        view->setValueForKey(Value(1), Key("turntableImage"));
        EXPECT_TRUE(log.contains("Warning: setting undefined key \"turntableImage\""));
    }
    view->setThemeStyleName(Value("corvandineStyles"));   // "image" is no key of a plain view
    // Starts after the style was applied, so it covers just the next call. Limited to this thread,
    // because a line logged by another would break the check for an empty log.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    view->setValueForKey(Value(1), Key("turntableImage"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DJTThemeableTest, TheTurntableSetReachesIntoSubviewsThatStyleThemselves)
{
    auto deck = make<DeckView>();
    // The set gives the deck its images and gives the two buttons style names; each button then
    // looks up its own set and styles itself.
    deck->setThemeStyleName(Value("turntableStyles"));
    EXPECT_EQ(deck->images[0], skinImage("quibDefaultTheme", "turntable.png"));
    EXPECT_EQ(deck->images[4], skinImage("quibDefaultTheme", "needle-mount.png"));
    EXPECT_EQ(deck->powerLight->image(), skinImage("quibDefaultTheme", "light.png"));
    EXPECT_EQ(deck->libraryButton->themeStyleName().toString(), "addSongButtonStyles");
    EXPECT_EQ(deck->libraryButton->imageForState(State::normal), skinImage("quibDefaultTheme", "button-addsong.png"));
    EXPECT_EQ(deck->powerButton->imageForState(State::normal), skinImage("quibDefaultTheme", "button-off.png"));
    // The button follows the change to red, and its image now comes from the red bundle.
    manager.setTheme(manager.redTheme());
    EXPECT_EQ(deck->powerButton->imageForState(State::normal), skinImage("quibRedTheme", "button-off.png"));
}

TEST_F(DJTThemeableTest, ASelectedPlayButtonShowsItsActiveFile)
{
    // Window and button have the same size and origin, so snapshot and image can be compared at
    // equal coordinates.
    auto window = make<platform::Window>(platform::Rect{0, 0, 64, 48});
    auto button = make<DJTThemeableButton>(platform::Rect{0, 0, 64, 48});
    button->setThemeStyleName(Value("playButtonStyles"));
    button->setSelected(true);
    window->addSubview(button);
    const auto active = skinImage("quibDefaultTheme", "button-play-active.png");
    ASSERT_TRUE(active);
    // The window takes the image's own scale, so no resampling blurs the comparison.
    window->setScale(active->scale());   // pixel for pixel
    window->drawFrame();
    const auto shown = window->snapshot();
    ASSERT_EQ(active->pixelWidth(), shown->pixelWidth());
    // Every third pixel in both directions is checked, about a ninth of them.
    for (int y = 0; y < active->pixelHeight(); y += 3)
        for (int x = 0; x < active->pixelWidth(); x += 3) {
            const std::uint32_t expected = active->pixelAt(x, y);
            // Over the window's black: a transparent edge shows black.
            const std::uint32_t alpha = expected >> 24;
            // Blends one colour channel over black and shifts it back into place. A channel of 200
            // at alpha 128 gives 200 * 128 / 255 = 100, rounded down.
            const auto over = [&](int shift) { return (((expected >> shift) & 0xFF) * alpha / 255) << shift; };
            // Compares with a tolerance, as the drawing may round differently from the integer
            // division above.
            ASSERT_TRUE(qbtest::pixelNear(*shown, x, y, 0xFF000000u | over(16) | over(8) | over(0)));
        }
}

}  // namespace
