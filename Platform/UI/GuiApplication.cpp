#include "Platform/UI/GuiApplication.h"

#include <QGuiApplication>

namespace platform {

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
