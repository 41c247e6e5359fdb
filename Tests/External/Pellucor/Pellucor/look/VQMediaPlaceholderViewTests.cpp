/*
 * Checks where an empty list's placeholder puts its picture, texts and button, and how a message
 * view centres its text and answers a tap. The placeholder tests swap the current device profile,
 * and some the shared theme; their fixture restores the one and clears the other after each test,
 * so nothing leaks into the next. Contents are set first, then layoutSubviews or drawFrame runs,
 * and only then are frames read. Two looks are compared with stored pictures, and pictures are
 * also written to disk when a folder is named for them.
 */
#include "Pellucor/look/VQMediaPlaceholderView.h"
#include "Pellucor/look/VQMessageView.h"
#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Pellucor/look/VQPellucorThemeManager.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

/// Where the pictures drawn for a look by eye go, when QUIB_SHOTS names a folder.
void keepShot(const Image& image, const std::string& name)
{
    // An unset variable ends the function here, so an ordinary run writes no files. A file that
    // cannot be opened is passed over just as quietly: a missing picture never fails a test by
    // itself.
    const char* folder = std::getenv("QUIB_SHOTS");
    if (!folder) return;
    std::filesystem::create_directories(folder);
    const Data bytes = image.pngData();
    FILE* file = std::fopen((std::string(folder) + "/" + name + ".png").c_str(), "wb");
    if (!file) return;
    std::fwrite(bytes.bytes(), 1, bytes.length(), file);
    std::fclose(file);
}

// Saves the device profile before each test and restores it afterwards, since both the profile and
// the theme manager are shared by the whole process. A test that changes either needs this fixture
// or the same care of its own.
class VQMediaPlaceholderViewTest : public qbtest::GuiApplicationSuite {
protected:
    void SetUp() override { _saved = DeviceProfile::current(); }
    void TearDown() override
    {
        DeviceProfile::setCurrent(_saved);
        VQPellucorThemeManager::sharedManager().setTheme(nullptr);
    }

    // Starts from the saved profile, not the current one, so a second call in the same test would
    // not build on the first. The scale is fixed at 1.0 to keep the saved profile's own scale out
    // of the numbers checked. Call it before the layout whose idiom matters.
    void useIdiom(DeviceProfile::Idiom idiom)
    {
        DeviceProfile profile = _saved;
        profile.idiom = idiom;
        profile.screenScale = 1.0;
        DeviceProfile::setCurrent(profile);
    }

    /// A placeholder of `size` in a window of that size, laid out.
    Ref<VQMediaPlaceholderView> placeholderIn(Size size, Ref<Window>& window)
    {
        // The window goes out through the parameter so that the test holds it for as long as it
        // uses the view. Nothing is laid out here: the tests fill the view and then call
        // layoutSubviews themselves.
        window = make<Window>(Rect{0, 0, size.width, size.height});
        auto view = make<VQMediaPlaceholderView>(Rect{0, 0, size.width, size.height});
        window->addSubview(view);
        return view;
    }

    DeviceProfile _saved;
};

TEST_F(VQMediaPlaceholderViewTest, StacksTheTextBelowThePictureInPortrait)
{
    useIdiom(DeviceProfile::Idiom::phone);
    Ref<Window> window;
    const auto view = placeholderIn({320, 480}, window);
    view->setImage(Image::filled(64, 64, 0xFF808080));
    view->label()->setText("No Songs");
    view->layoutSubviews();
    const Rect picture = view->imageView()->frame();
    // Centred, a 64-point picture in 320 by 480 sits at x (320 - 64) / 2 = 128 and y (480 - 64) /
    // 2 = 208. With text to show it moves up by 38, to y 170, so its lower edge is at 234 and the
    // label starts at 244.
    EXPECT_EQ(picture, (Rect{128, 208 - 38, 64, 64}));
    EXPECT_EQ(view->label()->frame().y, picture.maxY() + 10);
    EXPECT_FALSE(view->imageView()->isHidden());
}

TEST_F(VQMediaPlaceholderViewTest, APhoneInLandscapeHidesThePictureUnlessAsked)
{
    useIdiom(DeviceProfile::Idiom::phone);
    Ref<Window> window;
    const auto view = placeholderIn({480, 320}, window);
    view->setImage(Image::filled(64, 64, 0xFF808080));
    view->label()->setText("No Songs");
    view->layoutSubviews();
    // The flag is still at its default here, so the picture shows. Its centred y is (320 - 64) / 2
    // = 128, and a phone in landscape lifts it by 44, to 84, where portrait and the tablet lift it
    // by 38.
    EXPECT_EQ(view->imageView()->frame().y, 128 - 44);
    view->setShowImageIniPhoneLandscape(false);
    view->layoutSubviews();
    EXPECT_TRUE(view->imageView()->isHidden());
    const Rect label = view->label()->frame();
    // With the picture hidden the label takes the middle for itself, its centre 20 above the
    // window's: 160 - 20 = 140. The tolerance of 1 leaves room for rounding of the text's height.
    EXPECT_NEAR(label.y + label.height / 2, 160 - 20, 1);
    // A picture alone stays in the middle, the flag notwithstanding.
    view->label()->setText("");
    view->layoutSubviews();
    EXPECT_EQ(view->imageView()->frame(), (Rect{208, 128, 64, 64}));
}

TEST_F(VQMediaPlaceholderViewTest, ATabletInLandscapeKeepsThePicture)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    Ref<Window> window;
    const auto view = placeholderIn({480, 320}, window);
    // The same window size and the same flag as in the phone's test, so the idiom alone makes the
    // difference: the flag has no say on a tablet.
    view->setShowImageIniPhoneLandscape(false);
    view->setImage(Image::filled(64, 64, 0xFF808080));
    view->label()->setText("No Songs");
    view->layoutSubviews();
    EXPECT_FALSE(view->imageView()->isHidden());
    EXPECT_EQ(view->imageView()->frame().y, 128 - 38);
}

TEST_F(VQMediaPlaceholderViewTest, TheButtonFollowsTheLastTextAndOnlyWithATitle)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
    Ref<Window> window;
    const auto view = placeholderIn({320, 240}, window);
    // An unlikely frame, set by hand, shows whether layout touched the button. While it has no
    // title the frame must come through unchanged; once it has one, layout must replace it.
    view->actionButton()->setFrame({1, 2, 3, 4});
    view->label()->setText("Not Loaded");
    view->layoutSubviews();
    EXPECT_EQ(view->actionButton()->frame(), (Rect{1, 2, 3, 4}));  // no title: left alone
    view->subLabel()->setText("The network is offline.");
    view->actionButton()->setTitle("Try Again", ControlState::normal);
    view->layoutSubviews();
    // The three are stacked by each one's lower edge: 15 points from label to second text, 30 from
    // there to the button. The expectations use the frames found, not fixed numbers, because the
    // texts' heights depend on the font.
    EXPECT_EQ(view->subLabel()->frame().y, view->label()->frame().maxY() + 15);
    EXPECT_EQ(view->actionButton()->frame().y, view->subLabel()->frame().maxY() + 30);
    EXPECT_NEAR(view->actionButton()->frame().midX(), 160, 1);
}

TEST_F(VQMediaPlaceholderViewTest, ANullImageInTheSetLeavesNoPicture)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    VQPellucorThemeManager::sharedManager().setTheme(make<VQPellucorIOS7LightTheme>());
    const auto view = make<VQMediaPlaceholderView>(Rect{0, 0, 320, 240});
    // A picture is put in first, so that a null afterwards can only come from the style set. The
    // text colour checked below shows that the rest of the set was applied as well.
    view->setImage(Image::filled(8, 8, 0xFF000000));
    view->setThemeStyleName(Value("searchPlaceholderViewStyles"));
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(view->label()->textColor()->argb(), 0xFF808080u);
}

// Adds a bool parameter to the placeholder fixture, true for the dark theme, and keeps its
// restoring of profile and theme.
class VQMediaPlaceholderLookTest : public VQMediaPlaceholderViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VQMediaPlaceholderLookTest, LooksAsItsReference)
{
    useIdiom(DeviceProfile::Idiom::tablet);
    const bool dark = GetParam();
    // The two makes give different Ref types, so both arms are turned into Ref<VQTTheme> to give
    // the conditional one common type.
    const Ref<VQTTheme> theme = dark ? Ref<VQTTheme>(make<VQPellucorIOS7DarkTheme>()) : Ref<VQTTheme>(make<VQPellucorIOS7LightTheme>());
    VQPellucorThemeManager::sharedManager().setTheme(theme);
    const std::string look = dark ? "dark" : "light";

    // Small, for the reference: the text of an empty list on the list's background.
    auto window = make<Window>(Rect{0, 0, 128, 64});
    // The background is set on the window and taken from the theme under test, so the reference
    // shows the text against the colour it is meant for.
    window->setBackgroundColor(theme->backgroundColor());
    auto view = make<VQMediaPlaceholderView>(Rect{0, 0, 128, 64});
    view->setThemeStyleName(Value("itunesPlaceholderViewStyles"));
    view->label()->setText("No Songs");
    window->addSubview(view);
    window->drawFrame();
    EXPECT_TRUE(qbtest::matchesReference(*window->snapshot(), "look/placeholder-" + look));

    // Whole, for the eye: picture, texts and the offer to try again.
    auto screen = make<Window>(Rect{0, 0, 320, 320});
    screen->setBackgroundColor(theme->backgroundColor());
    auto whole = make<VQMediaPlaceholderView>(Rect{0, 0, 320, 320});
    whole->setThemeStyleName(Value("spotifyPlaceholderViewErrorStyles"));
    whole->label()->setText("Playlist Not Loaded");
    whole->subLabel()->setText("The network is offline.");
    whole->actionButton()->setTitle("Try Again", ControlState::normal);
    screen->addSubview(whole);
    screen->drawFrame();
    const auto shot = screen->snapshot();
    keepShot(*shot, "placeholder-error-" + look);
    // This larger picture has no reference to match, so only what must hold in any theme is
    // checked: the picture shows and ends above the label.
    EXPECT_FALSE(whole->imageView()->isHidden());
    EXPECT_LT(whole->imageView()->frame().maxY(), whole->label()->frame().y);
}

// Runs the look test once with false and once with true. The lambda names the runs Light and Dark
// in place of 0 and 1; such names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(LightAndDark, VQMediaPlaceholderLookTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

class VQMessageViewTest : public qbtest::GuiApplicationSuite {};

/// Counts the dismissals it is told of.
class DismissCounter : public Object, public VQMessageViewDelegate {
public:
    void messageViewWasDismissed(VQMessageView& view) override { ++dismissed; }
    int dismissed = 0;
};

TEST_F(VQMessageViewTest, CentresItsMessageAndLooksAsItsReference)
{
    auto window = make<Window>(Rect{0, 0, 300, 200});
    auto view = make<VQMessageView>(Rect{0, 0, 300, 200});
    view->messageLabel()->setText("The store is not available.");
    window->addSubview(view);
    window->drawFrame();
    // The label is inset by 10 on both sides, 300 - 2 * 10 = 280 wide. Its height of 123 leaves
    // (200 - 123) / 2 = 38.5 above it, and 38 is expected.
    EXPECT_EQ(view->messageLabel()->frame(), (Rect{10, 38, 280, 123}));
    const auto shot = window->snapshot();
    keepShot(*shot, "message");
    // Scaled down for a small reference; 96 by 64 keeps the 3 to 2 shape of 300 by 200, so nothing
    // is stretched.
    EXPECT_TRUE(qbtest::matchesReference(*shot->scaledToSize({96, 64}), "look/message"));
}

TEST_F(VQMessageViewTest, ATapDismissesOnlyWhenAsked)
{
    auto window = make<Window>(Rect{0, 0, 300, 200});
    auto view = make<VQMessageView>(Rect{0, 0, 300, 200});
    window->addSubview(view);
    const auto counter = make<DismissCounter>();
    view->setDelegate(counter.get());
    const TouchSet touches;
    const auto event = make<Event>();
    // The touch is handed straight to the view, with an empty set, so this covers the view's
    // answer to the end of a touch and not the window's delivery of it. Dismissing is off by
    // default, hence no call yet.
    view->touchesEnded(touches, *event);
    EXPECT_EQ(counter->dismissed, 0);
    view->setTapToDismiss(true);
    view->touchesEnded(touches, *event);
    view->touchesEnded(touches, *event);
    // Two touches give two calls: the view does not remember having been dismissed.
    EXPECT_EQ(counter->dismissed, 2);
    EXPECT_EQ(view->superview().get(), window.get());  // the delegate removes it, not the view
}

}  // namespace
