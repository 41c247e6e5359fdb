/*
 * Routes a request for a file to the installed chooser, which answers at once, or else to the
 * desktop's dialog. When neither can ask, the completion still runs, with no path.
 */
#include "Platform/Services/OpenPanel.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Services/DesktopFileChooser.h"

#include <utility>

namespace platform {
namespace {

OpenPanel::Chooser& installedChooser()
{
    static OpenPanel::Chooser chooser;
    return chooser;
}

}  // namespace

void OpenPanel::chooseFile(const std::string& title, const std::vector<std::string>& extensions, Completion completion)
{
    if (const Chooser& chooser = installedChooser()) {
        std::optional<std::string> picked = chooser(extensions);
        if (completion) completion(std::move(picked));
        return;
    }
    // The completion is passed without being moved, because the lines below still need it when
    // this returns false.
    if (DesktopFileChooser::chooseFile(title, extensions, std::string(), completion)) return;
    log("No file dialog on this desktop: open files from the command line or drop them on the window");
    if (completion) completion(std::nullopt);
}

OpenPanel::Chooser OpenPanel::setChooser(Chooser chooser)
{
    return std::exchange(installedChooser(), std::move(chooser));
}

}  // namespace platform
