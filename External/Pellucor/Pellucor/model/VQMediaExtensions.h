#pragma once
#include <optional>
#include <string>

/// The program's own folder for files it keeps: "Library/Application Support/<executable
/// name>" in the container, made when missing. None, and one log line, when it cannot be
/// made or something that is no folder stands there. Any thread but the render thread.
std::optional<std::string> vq_applicationSupportFolderPath();
