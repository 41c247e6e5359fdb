/*
 * Finds the path for a saved copy: an installed chooser decides alone, else the first usable
 * default folder is joined with a name not yet taken there. Nothing is created; the caller gets
 * only a path, or none when no folder is found.
 */
#include "Platform/Services/SavePanel.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"

#include <QStandardPaths>

namespace platform {
namespace {

SavePanel::Chooser& installedChooser()
{
    static SavePanel::Chooser chooser;
    return chooser;
}

std::string defaultFolder()
{
    // Downloads comes first, and a location counts only if its folder exists.
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::HomeLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && FileManager::isFolder(folder.toStdString())) return folder.toStdString();
    }
    return {};
}

}  // namespace

std::string SavePanel::freePathIn(const std::string& folder, const std::string& fileName)
{
    const std::string extension = paths::extension(fileName);
    const std::string stem = paths::deletingExtension(fileName);
    std::string path = paths::join(folder, fileName);
    // Numbering starts at 2: with "a.mp3" and "a 2.mp3" taken, the result is "a 3.mp3". Without an
    // extension, no dot is added.
    for (int number = 2; FileManager::exists(path); ++number)
        path = paths::join(folder, stem + " " + std::to_string(number) + (extension.empty() ? "" : "." + extension));
    return path;
}

std::optional<std::string> SavePanel::choosePath(const std::string& suggestedName)
{
    if (const Chooser& chooser = installedChooser()) return chooser(suggestedName);
    const std::string folder = defaultFolder();
    if (folder.empty()) return std::nullopt;
    return freePathIn(folder, suggestedName);
}

SavePanel::Chooser SavePanel::setChooser(Chooser chooser)
{
    Chooser previous = std::move(installedChooser());
    installedChooser() = std::move(chooser);
    return previous;
}

}  // namespace platform
