#pragma once
#include "Platform/Foundation/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// The process's GUI application object (Qt's), which windows, fonts and the clipboard need.
/// Made by `main` (or by a test) once; when one exists already this one borrows it. Destroying
/// the object that made it ends it. Main thread.
class PLATFORM_API GuiApplication {
public:
    /// Makes the application object unless one exists; `arguments` are the program's.
    explicit GuiApplication(std::vector<std::string> arguments = {"quib"});
    ~GuiApplication();
    GuiApplication(const GuiApplication&) = delete;
    GuiApplication& operator=(const GuiApplication&) = delete;

    /// Whether a GUI application object exists.
    static bool exists();
    /// The name of the windowing platform in use ("xcb", "offscreen", "wayland").
    static std::string platformName();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
