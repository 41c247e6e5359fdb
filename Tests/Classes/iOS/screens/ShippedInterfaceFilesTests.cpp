#include "Classes/core/QBTWebNotificationViewController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/effects/FX.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJTWaveformViewController.h"
#include "Classes/iOS/screens/DJTEffectsPanelBuiltInSectionHeaderView.h"
#include "Classes/iOS/screens/DJTEffectsPanelController.h"
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/model/DJModel.h"
#include "Pellucor/screens/VQTiTunesLibraryAuthorizationViewController.h"
#include "Support/GuiApplicationSuite.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceLoader.h"
#include "Platform/UI/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::make;
using platform::Ref;

/// What a shipped interface file must give its owner: the owner made as the program makes it
/// (none: the file's root owns itself, as a reusable header's does), the tags code finds views
/// by, and a check of the outlets once the file is wired.
struct Owner {
    std::function<Ref<platform::Object>()> make;
    std::vector<std::int64_t> tags;
    std::function<bool(platform::Object&)> outletsFilled;
    /// "Left" or "Right": what every control's accessibility label begins with; empty where
    /// controls of both decks and of neither share the file, each only named.
    std::string side;
    /// False for a file that makes no controls (a header, say).
    bool hasControls = true;
};

/// The controls in `view`'s tree (itself included).
void collectControls(const Ref<platform::View>& view, std::vector<Ref<platform::Control>>& into)
{
    if (const auto control = platform::dynamicRefCast<platform::Control>(view)) into.push_back(control);
    for (const auto& subview : view->subviews()) collectControls(subview, into);
}

const std::map<std::string, Owner>& owners()
{
    const auto turntableDeck = [](std::int32_t deck) {
        return Owner{[deck] { return Ref<platform::Object>(make<DJTTurntableViewController>(deck, 0)); },
                     {400, 401, 403, 406, 407, 410, 411, 412, 414},
                     [](platform::Object& owner) { return static_cast<bool>(static_cast<DJTTurntableViewController&>(owner).turntableView()); },
                     deck == 2 ? "Right" : "Left"};
    };
    const auto waveformDeck = [](std::int32_t deck) {
        return Owner{[deck] { return Ref<platform::Object>(make<DJTWaveformViewController>(deck, 0)); },
                     {500, 501, 502, 503, 505, 506, 507, 508, 509, 511, 512, 513, 514, 515, 516},
                     [](platform::Object& owner) {
                         const auto& deck = static_cast<DJTWaveformViewController&>(owner);
                         return deck.waveformView() && deck.turntableMeetering() && deck.transitionView();
                     },
                     deck == 2 ? "Right" : "Left"};
    };
    // The landscape screen: its outlets, and the tags its code and the docking bar look for.
    const Owner landscape{[] { return Ref<platform::Object>(make<DJTLandscapeViewController>()); },
                          {101, 201, 113, 213, 159, 259, 300, 301, 302, 303, 304, 305, 308, 310, 311, 312, 313, 314, 315, 120, 220,
                           102, 103, 104, 105, 106, 202, 203, 204, 205, 206, 112, 212},
                          [](platform::Object& owner) {
                              const auto& screen = static_cast<DJTLandscapeViewController&>(owner);
                              for (const std::int32_t deck : {1, 2})
                                  if (!screen.waveForm(deck) || !screen.overview(deck) || !screen.meetering(deck)) return false;
                              return true;
                          },
                          ""};
    static const std::map<std::string, Owner> table{
        {"DJTLandscapeViewController", landscape},
        {"DJTTurntableViewController-1", turntableDeck(1)},
        {"DJTTurntableViewController-2", turntableDeck(2)},
        {"DJTWaveformViewController-1", waveformDeck(1)},
        {"DJTWaveformViewController-2", waveformDeck(2)},
        {"DJTEffectsPanelBuiltInSectionHeaderView",
         Owner{nullptr,
               {},
               [](platform::Object& owner) {
                   const auto* header = dynamic_cast<DJTEffectsPanelBuiltInSectionHeaderView*>(&owner);
                   return header && header->titleLabel() && header->iconView();
               },
               "",
               false}},
        {"DJTEffectsPanelController",
         Owner{[] {
                   const auto deck = DJModel::sharedDJModel().turntable1();
                   return Ref<platform::Object>(make<DJTEffectsPanelController>(deck->fx1(), deck));
               },
               {},
               [](platform::Object& owner) {
                   const auto& panel = static_cast<DJTEffectsPanelController&>(owner);
                   return panel.tableView() && panel.footerView() && panel.favoritesPlaceholderView() && panel.parameterSlider() &&
                          panel.wetDrySlider() && panel.fxSectionSegmentedControl();
               },
               ""}},
        {"QBTWebNotificationViewController",
         Owner{[] { return Ref<platform::Object>(make<QBTWebNotificationViewController>()); },
               {QBTWebNotificationViewController::kPanelTag},
               [](platform::Object& owner) {
                   const auto& panel = static_cast<QBTWebNotificationViewController&>(owner);
                   return panel.webView() && panel.closeButton();
               },
               ""}},
        {"VQTiTunesLibraryAuthorizationViewController",
         Owner{[] { return Ref<platform::Object>(make<VQTiTunesLibraryAuthorizationViewController>()); },
               {},
               [](platform::Object& owner) {
                   const auto& screen = static_cast<VQTiTunesLibraryAuthorizationViewController&>(owner);
                   return screen.authorizationMessageLabel() && screen.openSettingsButton();
               },
               ""}},
    };
    return table;
}

class ShippedInterfaceFilesTest : public qbtest::GuiApplicationSuite {};

// Every interface file in the bundle loads against the class that owns it: its classes exist,
// its outlets and actions are the owner's, and the tags code looks for are there. A file
// without a known owner fails, so a new screen's file is checked from its first day. Every
// control a deck file makes is named for assistive technology.
TEST_F(ShippedInterfaceFilesTest, EveryBundledFileLoadsAndWiresAgainstItsOwner)
{
    const std::filesystem::path folder =
        std::filesystem::path(platform::Bundle::main().resourcePath()) / std::string(platform::InterfaceLoader::kFolder);
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != "." + std::string(platform::InterfaceLoader::kExtension)) continue;
        const std::string name = entry.path().stem().string();
        seen.push_back(name);
        SCOPED_TRACE(name);
        const auto owner = owners().find(name);
        ASSERT_NE(owner, owners().end()) << "no owner known for the interface file";
        const auto file = platform::InterfaceFile::read(entry.path().string());
        ASSERT_TRUE(file) << file.error().description();
        const auto tags = file->tags();
        for (const std::int64_t tag : owner->second.tags)
            EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << "tag " << tag << " missing";
        const auto object = owner->second.make ? owner->second.make() : nullptr;
        const auto root = object ? platform::InterfaceLoader::instantiate(*file, *object) : platform::InterfaceLoader::instantiateOwnedByRoot(*file);
        ASSERT_TRUE(root) << root.error().description();
        EXPECT_TRUE(owner->second.outletsFilled(object ? *object : static_cast<platform::Object&>(**root)));
        if (!owner->second.hasControls) continue;
        // Assistive technology can name every control, with the deck's side first.
        std::vector<Ref<platform::Control>> controls;
        collectControls(*root, controls);
        EXPECT_FALSE(controls.empty());
        for (const auto& control : controls) {
            if (owner->second.side.empty())
                EXPECT_FALSE(control->accessibilityLabel().empty()) << "tag " << control->tag() << " has no name";
            else
                EXPECT_EQ(control->accessibilityLabel().rfind(owner->second.side + " ", 0), 0u)
                    << "tag " << control->tag() << ": \"" << control->accessibilityLabel() << '"';
        }
    }
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> expected;
    for (const auto& [name, owner] : owners()) expected.push_back(name);
    EXPECT_EQ(seen, expected) << "a file the program loads is not in the bundle";
}

}  // namespace
