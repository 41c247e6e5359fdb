#include "Classes/iOS/app/DJTQuickActionsController.h"

#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Bundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The desktop entry's groups ("Desktop Entry", "Desktop Action X") with their keys.
std::map<std::string, std::map<std::string, std::string>> readDesktopEntry(const std::string& path)
{
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::ifstream file(path);
    std::string group;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        if (const auto equals = line.find('='); equals != std::string::npos)
            groups[group][line.substr(0, equals)] = line.substr(equals + 1);
    }
    return groups;
}

TEST(DJTQuickActionsDesktopEntryTest, TheEntrysTwoActionsAreQuickActionsTheControllerHandles)
{
    const auto path = platform::Bundle::main().pathForExactResource("com.corvandine.quib", "desktop");
    ASSERT_TRUE(path);
    const auto entry = readDesktopEntry(*path);
    ASSERT_TRUE(entry.contains("Desktop Entry"));
    EXPECT_EQ(entry.at("Desktop Entry").at("Exec"), "quib %F");
    EXPECT_EQ(entry.at("Desktop Entry").at("Actions"), "DJTQuickActionLoadSong;DJTQuickActionAutomix;");

    const auto model = platform::make<DJModel>();
    model->init();
    const auto midiModel = platform::make<QBMidiModel>(*model);
    const auto controller = platform::make<DJTQuickActionsController>(*model, *midiModel);
    for (const auto& [type, name] : std::map<std::string, std::string>{{DJTQuickActionsController::kLoadSong, "Load Song"},
                                                                      {DJTQuickActionsController::kAutomix, "Start Automix"}}) {
        const auto action = entry.find("Desktop Action " + type);
        ASSERT_NE(action, entry.end()) << type;
        EXPECT_EQ(action->second.at("Name"), name);
        // The program started with it keeps it for its first activation, or hands it over.
        EXPECT_EQ(action->second.at("Exec"), "quib --quick-action " + type);
        EXPECT_TRUE(controller->handleShortcutItem(type)) << type;
    }
    EXPECT_TRUE(model->automix());   // "Start Automix" did
}

}  // namespace
