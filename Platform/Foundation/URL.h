#pragma once
#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>

namespace platform {

/// A URL kept as its absolute string. File URLs are made from paths; an invalid text gives
/// an invalid (empty) URL rather than a guess. The scheme keeps the case it was written in,
/// and everything after it keeps its colons ("videos:photos:…").
class PLATFORM_API URL {
public:
    URL() = default;
    /// Parses an absolute URL ("file:///a/b.mp3", "spotify:track:…", "https://…").
    static URL fromString(std::string_view text);
    /// A file URL for an absolute path; a relative path is taken from the working folder.
    static URL fileURL(std::string_view path);

    bool isValid() const noexcept { return !_string.empty(); }
    bool isFileURL() const;
    const std::string& absoluteString() const noexcept { return _string; }
    /// The text before the first colon, as written ("com.apple.iTunes").
    std::string scheme() const;
    std::string host() const;
    std::string query() const;
    /// The decoded path ("/a/b c.mp3" for "file:///a/b%20c.mp3").
    std::string path() const;
    std::string lastPathComponent() const;
    std::string pathExtension() const;
    URL appendingPathComponent(std::string_view component) const;
    URL deletingLastPathComponent() const;
    URL deletingPathExtension() const;
    URL appendingPathExtension(std::string_view extension) const;

    friend bool operator==(const URL& a, const URL& b) noexcept { return a._string == b._string; }
    friend bool operator<(const URL& a, const URL& b) noexcept { return a._string < b._string; }

private:
    explicit URL(std::string text) : _string(std::move(text)) {}
    std::string _string;
};

}  // namespace platform
