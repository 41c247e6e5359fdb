/*
 * Presents the notice shown while the music folder cannot be read, and keeps its bar usable.
 * viewDidLoad() fills the outlets from the interface file, applies the theme and builds the bar;
 * later theme notices rerun applyTheme(), and a new display mode rebuilds the bar. The source
 * button and the "switchSource:" action both end in switchSource(), which finds the library
 * through the container if there is one. The container is held weakly, so each use locks it and
 * copes with null.
 */
#include "Pellucor/screens/VQTiTunesLibraryAuthorizationViewController.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Services/FileOpener.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"

using platform::Ref;

namespace {

// This class does not handle "cancel:" itself: Cancel carries the name without a target, and
// performAction() passes it on to the base.
constexpr std::string_view kCancelAction = "cancel:";
// The source button calls switchSource() directly; this name serves callers that go through
// performAction().
constexpr std::string_view kSwitchSourceAction = "switchSource:";

// Gives an empty string when the bundle has no info dictionary or no display name, so the message
// is still formatted, just without a name.
std::string displayName()
{
    const auto info = platform::Bundle::main().infoDictionary();
    if (!info) return {};
    const auto found = info.value().find("CFBundleDisplayName");
    return found == info.value().end() ? std::string() : found->second.toString();
}

}  // namespace

const platform::ClassInfo& VQTiTunesLibraryAuthorizationViewController::staticClassInfo()
{
    // The property names and the action name are strings that the interface file is matched
    // against, so renaming one here means renaming it there too.
    static const auto info =
        platform::ClassInfo::describe<VQTiTunesLibraryAuthorizationViewController>("VQTiTunesLibraryAuthorizationViewController",
                                                                                   VQMediaSectionViewController::staticClassInfo())
            .property(platform::Key("authorizationMessageLabel"), &VQTiTunesLibraryAuthorizationViewController::authorizationMessageLabel,
                      &VQTiTunesLibraryAuthorizationViewController::setAuthorizationMessageLabel)
            .property(platform::Key("openSettingsButton"), &VQTiTunesLibraryAuthorizationViewController::openSettingsButton,
                      &VQTiTunesLibraryAuthorizationViewController::setOpenSettingsButton)
            .action("a_openSettings", &VQTiTunesLibraryAuthorizationViewController::openSettingsAction);
    return info;
}

QB_REGISTER_CLASS(VQTiTunesLibraryAuthorizationViewController);

VQTiTunesLibraryAuthorizationViewController::VQTiTunesLibraryAuthorizationViewController()
{
    initWithPlatformNibName("VQTiTunesLibraryAuthorizationViewController");
}

VQTiTunesLibraryAuthorizationViewController::~VQTiTunesLibraryAuthorizationViewController() = default;

Ref<VQMediaSourceViewController> VQTiTunesLibraryAuthorizationViewController::sourceViewController() const { return _source.lock(); }

void VQTiTunesLibraryAuthorizationViewController::setSourceViewController(VQMediaSourceViewController* source)
{
    // A weak link, because the container owns this screen through a Ref; a strong one back would
    // keep both alive for good.
    _source = platform::Weak<VQMediaSourceViewController>(source);
}

void VQTiTunesLibraryAuthorizationViewController::viewDidLoad()
{
    VQMediaSectionViewController::viewDidLoad();
    // Themes the view at once, since the observer below hears of later changes only.
    applyTheme();
    // The lambda holds a raw this, so the registration must not outlive the screen. The token is
    // the last member declared and so the first destroyed, before the outlets that applyTheme()
    // reads.
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr,
                                                                              [this](const platform::Notification&) { applyTheme(); });
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    navigationItem()->setTitle(strings.localizedString("My Music"));
    // The outlets are weak and may be empty, so each is locked and tested before its text is set.
    if (const Ref<platform::Label> label = authorizationMessageLabel())
        label->setText(platform::format(strings.localizedString("PellucorAuthorizationDenied"), displayName()));
    if (const Ref<platform::Button> button = openSettingsButton()) {
        button->setTitle(strings.localizedString("Open Settings"), platform::ControlState::normal);
        // applyTheme() colours the ground and the message but not this button, so the blue stays
        // the same in each theme.
        button->setTitleColor(platform::Color::rgb(0.0, 0.48, 1.0), platform::ControlState::normal);
    }
    updateNavigationButtons();
}

void VQTiTunesLibraryAuthorizationViewController::applyTheme()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // A theme change can arrive before there is a view or a theme; viewDidLoad() calls this again
    // once the view exists. A colour the theme lacks leaves the present one in place.
    if (!theme || !isViewLoaded()) return;
    if (const Ref<platform::Color> ground = theme->viewBackgroundColor()) view()->setBackgroundColor(ground);
    if (const Ref<platform::Label> label = authorizationMessageLabel(); label && theme->primaryTextColor()) label->setTextColor(theme->primaryTextColor());
}

void VQTiTunesLibraryAuthorizationViewController::setDisplayMode(std::int32_t mode)
{
    // The mode is stored even without a view, and viewDidLoad() then builds the bar from it.
    _displayMode = mode;
    if (isViewLoaded()) updateNavigationButtons();
}

void VQTiTunesLibraryAuthorizationViewController::updateNavigationButtons()
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    // The items are collected afresh on each call, Cancel first. On a tablet, mode 0 gives the
    // source button alone and mode 1 gives Cancel and the source button; on a phone both modes
    // give the two.
    platform::NavigationItem::Items left;
    // The screen lies over the tabs in a navigation controller of its own, never in the More list.
    if (_displayMode == 1 || !platform::DeviceProfile::current().isTablet())
        left.push_back(platform::make<platform::BarButtonItem>(strings.localizedString("Cancel"), platform::BarButtonItem::Style::plain,
                                                               nullptr, std::string(kCancelAction)));
    const Ref<VQMediaSourceViewController> source = sourceViewController();
    // Made on the first call and reused after that, since switchSource() needs the same button to
    // present from; its accessibility label is renewed each time below.
    if (!_sourceButton) {
        // A compact mark beside Cancel, so that the bar's title keeps its room on a phone.
        _sourceButton = platform::make<platform::Button>();
        _sourceButton->setTitle(std::string("\u21C4"), platform::ControlState::normal);
        _sourceButton->setTitleColor(platform::Color::rgb(0.0, 0.48, 1.0), platform::ControlState::normal);
        _sourceButton->setFrame({0, 0, 30, 30});
        // The lambda captures nothing and gets its target as an argument. That target is the *this
        // registered here, which is why the cast to this class holds.
        _sourceButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
            static_cast<VQTiTunesLibraryAuthorizationViewController&>(target).switchSource();
        }, platform::ControlEvent::touchUpInside);
    }
    const Ref<VQPellucorViewController> library = source ? source->libraryViewController() : libraryViewController();
    const std::string shown = source ? VQMediaSourceSwitchPresenter::titleForSource(library.get(), source->sourceItem()->tag()) : std::string();
    // With a source titled "My Music" the label reads "Choose Library: My Music" in English;
    // without a container or a title it is just "Choose Library".
    _sourceButton->setAccessibilityLabel(strings.localizedString("Choose Library") + (shown.empty() ? "" : ": " + shown));
    left.push_back(platform::make<platform::BarButtonItem>(_sourceButton));
    navigationItem()->setLeftBarButtonItems(std::move(left));
    navigationItem()->setRightBarButtonItems({});
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

void VQTiTunesLibraryAuthorizationViewController::openSettings()
{
    const std::string file = platform::MediaLibrary::userDirectoriesFile();
    platform::log("Open the folder settings in '%@'", file);
    (void)platform::FileOpener::openWith(file);
}

// The form a control's action must have, registered as "a_openSettings"; the control itself is not
// needed.
void VQTiTunesLibraryAuthorizationViewController::openSettingsAction(platform::Control&) { openSettings(); }

void VQTiTunesLibraryAuthorizationViewController::switchSource()
{
    const Ref<VQMediaSourceViewController> source = sourceViewController();
    const Ref<VQPellucorViewController> library = source ? source->libraryViewController() : libraryViewController();
    // The button does not exist until updateNavigationButtons() has run, and without it the
    // chooser has nothing to be presented from.
    if (_sourceButton) _switcher->present(library.get(), *_sourceButton);
}

bool VQTiTunesLibraryAuthorizationViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    // This must accept the same name that performAction() handles; a name added to one belongs in
    // the other too.
    return action == kSwitchSourceAction || VQMediaSectionViewController::canPerformAction(action, sender);
}

void VQTiTunesLibraryAuthorizationViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == kSwitchSourceAction) switchSource();
    else VQMediaSectionViewController::performAction(action, sender);
}
