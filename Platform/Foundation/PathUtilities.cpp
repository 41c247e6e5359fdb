/*
 * Splits and joins slash-separated paths purely as text, without touching the file system or
 * resolving "." and "..". Trailing slashes are dropped before a path is taken apart, while a lone
 * "/" stays as the root. The extension functions look only at the last component, so a dot in a
 * parent folder's name does not count.
 */
#include "Platform/Foundation/PathUtilities.h"

namespace platform::paths {
namespace {

std::string_view trimTrailingSlashes(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

std::string join(std::string_view folder, std::string_view component)
{
    std::string result(trimTrailingSlashes(folder));
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    // An empty folder gives a relative result: "" and "/a" make "a".
    if (result.empty()) return std::string(component);
    if (result.back() != '/') result += '/';
    result += component;
    return result;
}

std::string lastComponent(std::string_view path)
{
    path = trimTrailingSlashes(path);
    if (path == "/") return "/";
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string deletingLastComponent(std::string_view path)
{
    path = trimTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // The root is kept as the parent: "/a" gives "/", while plain "a" gives an empty string.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string extension(std::string_view path)
{
    const std::string last = lastComponent(path);
    const std::size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

std::string deletingExtension(std::string_view path)
{
    const std::string ext = extension(path);
    std::string_view trimmed = trimTrailingSlashes(path);
    if (ext.empty()) return std::string(trimmed);
    // The extra 1 is the dot: "/x/b.mp3" has 8 characters, less 3 and 1 leaves "/x/b".
    return std::string(trimmed.substr(0, trimmed.size() - ext.size() - 1));
}

}  // namespace platform::paths
