#include "Platform/Services/OpenPanel.h"

#include "Platform/Foundation/Log.h"

#include <utility>

namespace platform {
namespace {

OpenPanel::Chooser& installedChooser()
{
    static OpenPanel::Chooser chooser;
    return chooser;
}

}  // namespace

std::optional<std::string> OpenPanel::chooseFile(const std::vector<std::string>& extensions)
{
    if (const Chooser& chooser = installedChooser()) return chooser(extensions);
    log("No file dialog on this desktop: open files from the command line or drop them on the window");
    return std::nullopt;
}

OpenPanel::Chooser OpenPanel::setChooser(Chooser chooser)
{
    return std::exchange(installedChooser(), std::move(chooser));
}

}  // namespace platform
