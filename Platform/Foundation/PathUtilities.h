#pragma once
#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>

/// String operations on slash-separated paths, as the program's path keys name them.
namespace platform::paths {

PLATFORM_API std::string join(std::string_view folder, std::string_view component);
/// "b.mp3" for "/a/b.mp3"; a trailing slash is ignored.
PLATFORM_API std::string lastComponent(std::string_view path);
PLATFORM_API std::string deletingLastComponent(std::string_view path);
/// "mp3" for "/a/b.mp3"; empty for "/a/b" and for a hidden file's leading dot.
PLATFORM_API std::string extension(std::string_view path);
PLATFORM_API std::string deletingExtension(std::string_view path);

}  // namespace platform::paths
