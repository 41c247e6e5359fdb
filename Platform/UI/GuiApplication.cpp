#include "Platform/UI/GuiApplication.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PathUtilities.h"

#include <QGuiApplication>
#include <QIcon>

#include <filesystem>

namespace platform {

namespace {

// The program's icon on every window: the icon theme's (the installed hicolor one, or the
// user's theme's), else the bundle's own copy in the same layout. Its name is the bundle's
// identifier, which names the desktop entry too; on Wayland the entry names the icon.
void setApplicationIcon()
{
    const auto info = Bundle::main().infoDictionary();
    if (!info) return;
    const auto found = info->find("CFBundleIdentifier");
    if (found == info->end() || !found->second.isString()) return;
    const std::string identifier = found->second.asString();
    QIcon bundled;
    std::error_code error;
    const std::string themes = paths::join(Bundle::main().resourcePath(), "icons/hicolor");
    for (const auto& size : std::filesystem::directory_iterator(themes, error)) {
        const std::string file = paths::join(size.path().string(), "apps/" + identifier + ".png");
        if (std::filesystem::exists(file, error)) bundled.addFile(QString::fromStdString(file));
    }
    QGuiApplication::setDesktopFileName(QString::fromStdString(identifier));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QString::fromStdString(identifier), bundled));
}

}  // namespace

struct GuiApplication::Impl {
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    int argc = 0;
    std::unique_ptr<QGuiApplication> application;
};

GuiApplication::GuiApplication(std::vector<std::string> arguments) : _impl(std::make_unique<Impl>())
{
    if (QCoreApplication::instance() != nullptr) return;
    _impl->arguments = std::move(arguments);
    if (_impl->arguments.empty()) _impl->arguments.emplace_back("quib");
    for (std::string& argument : _impl->arguments) _impl->argv.push_back(argument.data());
    _impl->argv.push_back(nullptr);
    _impl->argc = static_cast<int>(_impl->arguments.size());
    _impl->application = std::make_unique<QGuiApplication>(_impl->argc, _impl->argv.data());
    setApplicationIcon();
}

GuiApplication::~GuiApplication() = default;

bool GuiApplication::exists()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

std::string GuiApplication::platformName()
{
    return exists() ? QGuiApplication::platformName().toStdString() : std::string();
}

}  // namespace platform
