/*
 * Shows an alert whose buttons are a fixed save choice and then the options callers add, and
 * carries out the one tapped. `present` copies the titles into the alert, so options must be added
 * before it, and the menu then waits as the alert's delegate. The answer maps the button index
 * back to `saveCopy` or to an option's handler. `saveCopy` can also be called directly; it takes
 * its path from a chooser shared by the whole program or, with none set, from a free name in the
 * documents folder.
 */
#include "Platform/UI/DocumentMenu.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"

namespace platform {

namespace {

// Built on first use, so a chooser can be set from another file's static initialiser. Empty until
// then.
DocumentMenu::DestinationChooser& chooserSlot()
{
    static DocumentMenu::DestinationChooser chooser;
    return chooser;
}

// "a/Set.csv" gives "Set.csv"; a path without a slash comes back whole.
std::string lastComponent(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const ClassInfo& DocumentMenu::staticClassInfo()
{
    static const auto info = ClassInfo::describe<DocumentMenu>("DocumentMenu", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DocumentMenu);

DocumentMenu::DocumentMenu(std::string filePath) : _filePath(std::move(filePath)) {}

void DocumentMenu::addOption(std::string title, std::function<void()> handler) { _options.push_back({std::move(title), std::move(handler)}); }

std::vector<std::string> DocumentMenu::optionTitles() const
{
    std::vector<std::string> titles{LocalizedStrings::main().localizedString("Save to Documents")};
    for (const Option& option : _options) titles.push_back(option.title);
    return titles;
}

void DocumentMenu::present()
{
    _alert = make<AlertView>(lastComponent(_filePath), std::string(), LocalizedStrings::main().localizedString("Cancel"), optionTitles());
    _alert->setDelegate(WeakInterface<AlertViewDelegate>(this));
    // The menu holds itself, so the caller may drop its own reference once the sheet is up.
    _keptWhileShown = retained(this);
    _alert->show();
}

void DocumentMenu::setDestinationChooser(DestinationChooser chooser) { chooserSlot() = std::move(chooser); }

std::string DocumentMenu::freePathInFolder(const std::string& folder, const std::string& fileName)
{
    std::string path = folder + "/" + fileName;
    const std::size_t dot = fileName.find_last_of('.');
    // Only the last dot splits the name, and a leading dot counts as part of the stem: ".profile"
    // becomes ".profile 2".
    const std::string stem = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : fileName.substr(dot);
    for (int number = 2; FileManager::exists(path); ++number) path = folder + "/" + stem + " " + std::to_string(number) + extension;
    return path;
}

bool DocumentMenu::saveCopy()
{
    const std::string name = lastComponent(_filePath);
    const std::optional<std::string> destination =
        chooserSlot() ? chooserSlot()(name) : std::optional<std::string>(freePathInFolder(ApplicationContainer::documentsFolder(), name));
    // Choosing no path is not an error: nothing is logged and `_savedPath` keeps the earlier save.
    if (!destination) return false;
    const VoidResult copied = FileManager::copy(_filePath, *destination);
    if (!copied) {
        log("\"%@\" could not be saved as \"%@\": %@", name, *destination, copied.error().description());
        return false;
    }
    _savedPath = destination;
    log("Saved \"%@\" as \"%@\"", name, *destination);
    return true;
}

void DocumentMenu::alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index)
{
    // Taken into a local first, so the self-reference ends with this call on each path, yet the
    // menu outlives the handler.
    const Ref<DocumentMenu> keep = std::move(_keptWhileShown);
    if (index == alert.cancelButtonIndex()) return;
    // With a first other index of 1, button 1 is the save and button 3 is option 2, `_options[1]`.
    const std::int64_t option = index - alert.firstOtherButtonIndex();
    if (option == 0) saveCopy();
    else if (option > 0 && static_cast<std::size_t>(option) <= _options.size()) {
        // Called through a copy, so a handler that adds options cannot destroy itself while
        // running.
        if (const std::function<void()> handler = _options[static_cast<std::size_t>(option) - 1].handler) handler();
    }
}

}  // namespace platform
