/*
 * Checks what the program accepts when files are handed to it as URIs, as words of the command
 * line or as the answer of a file dialog. An input is text cut into lines, and each line goes
 * through the platform's own acceptance code. What is accepted is then judged a second time by
 * separate means: a look at the file system, or a plain reading of the scheme and extension. A
 * refusal passes, and the first wrong acceptance ends the input.
 */
#include "Fuzz/Targets/HandOverTargets.h"

#include "Platform/Foundation/URL.h"
#include "Platform/Services/DesktopFileChooser.h"
#include "Platform/UI/ApplicationHost.h"
#include "Support/TemporaryFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace qbfuzz {
namespace {

// A regular file, a folder and a link to each, for inputs to name.
const qbtest::TemporaryFolder& workFolder()
{
    static const qbtest::TemporaryFolder folder;
    // Initialised after the folder and only once, so the first caller fills the folder and later
    // calls just return it.
    [[maybe_unused]] static const bool made = [] {
        std::ofstream(folder.pathOf("tone.wav")) << "RIFF";
        std::filesystem::create_directory(folder.pathOf("folder"));
        std::filesystem::create_symlink(folder.pathOf("tone.wav"), folder.pathOf("link.wav"));
        std::filesystem::create_symlink(folder.pathOf("folder"), folder.pathOf("link"));
        return true;
    }();
    return folder;
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// One word or URI a line.
std::vector<std::string> linesOf(std::span<const std::uint8_t> input)
{
    // Starts with one line, so an empty input still gives one empty word, and a line break at the
    // end adds another.
    std::vector<std::string> lines(1);
    for (const std::uint8_t byte : input) {
        if (byte == '\n') lines.emplace_back();
        else lines.back().push_back(static_cast<char>(byte));
    }
    return lines;
}

std::string checkOpenable(const platform::URL& url)
{
    if (!platform::ApplicationHost::isOpenableFileURL(url)) return {};
    struct stat status {};
    // stat follows links, so link.wav counts as the regular file behind it, while the link to the
    // folder does not. /dev/null exists but is a device, so it may not be accepted either.
    if (!url.isFileURL() || ::stat(url.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return "taken for opening, but not an existing regular file: " + url.absoluteString();
    return {};
}

/// What the file dialog's answer may give: none, or an absolute local path ending in one of
/// the kinds asked for.
std::string checkChosen(const std::string& uri)
{
    static const std::vector<std::string> kinds{"mp3", "m4a", "wav", "ogg"};
    const std::optional<std::string> path = platform::DesktopFileChooser::acceptedPath(uri, kinds);
    if (!path) return {};
    std::string scheme = uri.substr(0, uri.find(':') + 1);   // schemes know no case
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "file:") return "a path taken from no file URI: " + uri;
    if (path->empty() || path->front() != '/') return "a path that is not absolute: " + *path;
    // Without a dot the same wrap takes the whole path, so "/home/dj/mp3" is not mistaken for an
    // mp3 file. In "/a/b.c/d" the part after the dot is "c/d", which is no kind either.
    std::string extension = path->substr(path->rfind('.') + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::find(kinds.begin(), kinds.end(), extension) == kinds.end()) return "a path of another kind: " + *path;
    return {};
}

}  // namespace

std::vector<FuzzTarget> handOverTargets()
{
    const auto seeds = [] {
        const std::string folder = workFolder().path();
        // The first two targets share these seeds. They name the real entries of the work folder
        // directly, through links and by a way out of the folder and back, next to remote, escaped
        // and device paths.
        return std::vector<Bytes>{bytesOf("file://" + folder + "/tone.wav\nfile://" + folder + "/folder\nfile://" + folder + "/link.wav"),
                                  bytesOf("http://example.org/set.mp3\nfile://" + folder + "/link\nfile:///dev/null"),
                                  bytesOf("file://" + folder + "/../" + std::filesystem::path(folder).filename().string() +
                                          "/tone.wav\nfile:%2Fetc%2Fpasswd\nfile://host/x\n%00")};
    };
    return {
        FuzzTarget{"handover-uris", seeds,
                   [](std::span<const std::uint8_t> input) {
                       for (const std::string& line : linesOf(input))
                           if (std::string broken = checkOpenable(platform::URL::fromString(line)); !broken.empty()) return broken;
                       return std::string();
                   }},
        FuzzTarget{"command-line", seeds,
                   [](std::span<const std::uint8_t> input) {
                       // The first argument stands for the program's name, as in argv, so the
                       // lines of the input begin at index 1.
                       std::vector<std::string> arguments{"quib"};
                       for (std::string& line : linesOf(input)) arguments.push_back(std::move(line));
                       for (const platform::URL& url : platform::ApplicationHost::urlsFromArguments(arguments))
                           if (std::string broken = checkOpenable(url); !broken.empty()) return broken;
                       return std::string();
                   }},
        FuzzTarget{"file-chooser-uris",
                   [] {
                       // checkChosen never looks at the disk, so these paths need not exist. They
                       // try the edges of the extension rule: upper and mixed case, another kind,
                       // no dot, a dot in a folder's name, a name that is all extension, and a
                       // query and fragment behind the path.
                       return std::vector<Bytes>{bytesOf("file:///home/dj/Crates/Warm%20Up.MP3\nfile:///home/dj/notes.txt\nfile:///home/dj/mp3"),
                                                 bytesOf("https://example.org/set.mp3\nfile://host/x.wav\nfile:%2Fetc%2Fpasswd.ogg\n%00.m4a"),
                                                 bytesOf("file:///a/b.c/d\nfile:///x/.wav\nfile:///x/y.WaV?query#frag")};
                   },
                   [](std::span<const std::uint8_t> input) {
                       for (const std::string& line : linesOf(input))
                           if (std::string broken = checkChosen(line); !broken.empty()) return broken;
                       return std::string();
                   }},
    };
}

}  // namespace qbfuzz
