/*
 * Collects app-wide helpers for Info dictionary texts, main thread calls, file names and outgoing
 * links. The methods keep no shared changing state apart from a random generator per thread. File
 * helpers build on one existence check, and the dated name passes through the same cleaning as
 * other free text. Folder creation, removal and backup marking log their failures, while the
 * search for a numbered name returns an error the caller must handle. Link helpers escape their
 * variable parts, and the social link lists feed the channel descriptions.
 */
#include "Classes/core/QBAppUtilities.h"

#include "Classes/core/QBDeviceInfo.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/BackupExclusion.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/URLOpener.h"

#include <ctime>
#include <random>
#include <set>

namespace {

// The highest number tried; the search loop includes it.
constexpr int kLastSuffix = 9999;

std::string infoString(std::string_view key)
{
    const auto info = platform::Bundle::main().infoDictionary();
    // A missing dictionary and a missing key both give an empty string, which appName relies on to
    // fall back from the display name to the bundle name.
    if (!info) return {};
    const auto found = info->find(key);
    return found == info->end() ? std::string() : found->second.toString();
}

// The length of a UTF-8 line break or control character starting at `i`, else 0:
// C0 controls and DEL, C1 controls (U+0080-U+009F), and the line and paragraph separators.
std::size_t removableLength(std::string_view text, std::size_t i) noexcept
{
    // Where char is signed, a byte such as 0xC3 would be negative and pass the test for less than
    // 0x20, so accented letters would be dropped as control characters.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return 1;
    // Past the end this yields 0, which fits none of the ranges below, so a sequence cut short at
    // the end of the text is not read beyond it.
    const auto next = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return 2;
    if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) return 3;
    return 0;
}

std::string replacingAll(std::string text, std::string_view placeholder, std::string_view replacement)
{
    // The search resumes behind the inserted text, so a replacement that contains the placeholder
    // is not expanded again. The placeholder must not be empty, since an empty one matches at
    // every position and the loop would not end.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size()))
        text.replace(at, placeholder.size(), replacement);
    return text;
}

// The schemes under "CFBundleURLTypes" / "CFBundleURLSchemes" of the Info dictionary.
std::set<std::string> declaredURLSchemes(const platform::ValueDictionary& info)
{
    std::set<std::string> schemes;
    const auto types = info.find("CFBundleURLTypes");
    if (types == info.end()) return schemes;
    for (const platform::Value& type : types->second.asArray()) {
        const platform::Value declared = type["CFBundleURLSchemes"];   // held: the loop borrows its array
        for (const platform::Value& scheme : declared.asArray())
            if (scheme.isString()) schemes.insert(scheme.asString());
    }
    return schemes;
}

platform::ValueArray valuesOf(const std::vector<std::string>& texts)
{
    return platform::ValueArray(texts.begin(), texts.end());
}

}  // namespace

std::string QBAppUtilities::appName()
{
    const std::string display = infoString("CFBundleDisplayName");
    return display.empty() ? infoString("CFBundleName") : display;
}

std::string QBAppUtilities::localizedStringForKey(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

std::string QBAppUtilities::version()
{
    return infoString("CFBundleShortVersionString");
}

std::string QBAppUtilities::versionString()
{
    return platform::format("%@ %@", localizedStringForKey("Version"), version());
}

std::string QBAppUtilities::preferredUserLanguage()
{
    // Testing for the separator keeps other codes that merely begin with "en" from counting as
    // English. An empty language counts as English too.
    const std::string& language = platform::LocalizedStrings::main().language();
    if (language.empty() || language == "en" || language.starts_with("en_") || language.starts_with("en-"))
        return "English";
    return language;   // no English display name known for it: the identifier itself
}

void QBAppUtilities::performOnMainThread(std::function<void()> callback)
{
    // On the main thread the callback has finished when this returns; from another thread it may
    // not have started, so what it captures must outlive the call.
    if (platform::isMainThread()) {
        callback();
        return;
    }
    platform::mainQueue().async(std::move(callback));
}

void QBAppUtilities::performOnMainThreadWaitUntilDone(std::function<void()> callback, bool waitUntilDone)
{
    // Without waiting, the callback is queued even when the caller is on the main thread, so it
    // runs later and not inside this call as in performOnMainThread.
    if (!waitUntilDone) {
        platform::mainQueue().async(std::move(callback));
        return;
    }
    // Waiting on the main queue from the main thread would block the very thread that has to run
    // the callback, so it is called directly.
    if (platform::isMainThread()) {
        callback();
        return;
    }
    platform::mainQueue().sync(callback);
}

std::uint32_t QBAppUtilities::randomUnsignedInt(std::uint32_t n)
{
    // Without this check n - 1 would wrap around to 4294967295 and the whole range could come
    // back.
    if (n == 0) return 0;
    // One generator per thread, seeded on first use, so that concurrent callers need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive, hence n - 1: for n = 6 the results run from 0 to 5.
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(generator);
}

bool QBAppUtilities::fileExistsAtPath(const std::string& path)
{
    return !path.empty() && platform::FileManager::exists(path);
}

bool QBAppUtilities::createFolderIfItDoesNotExist(const std::string& path)
{
    if (fileExistsAtPath(path)) return true;
    const platform::VoidResult made = platform::FileManager::createFolder(path);
    if (!made) platform::log("Error: %@", made.error().description());
    return made.ok();
}

platform::Result<std::string> QBAppUtilities::fileNameWithAppenededSuffixIfItAlreadyExistsAlwaysAdd(
    const std::string& path, bool alwaysAdd)
{
    // With alwaysAdd a number is added even when the plain name is free; an empty path comes back
    // unchanged in either case.
    if (path.empty() || (!alwaysAdd && !fileExistsAtPath(path))) return path;
    const std::string extension = platform::paths::extension(path);
    // The extra 1 removes the dot. For "song.mp3" the sizes are 8 and 3, so the first 4
    // characters, "song", remain and the first candidate is "song 1.mp3".
    const std::string stem = extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
    for (int i = 1; i <= kLastSuffix; ++i) {
        std::string candidate = platform::format("%@ %d", stem, i);
        if (!extension.empty()) candidate += "." + extension;
        // The name is found but not reserved: until the caller creates the file, another call with
        // the same path returns the same name.
        if (!fileExistsAtPath(candidate)) return candidate;
    }
    return platform::Error(platform::format("%@: no free numbered name up to %d", path, kLastSuffix));
}

std::string QBAppUtilities::fileNameFromString(std::string_view text)
{
    std::string name;
    name.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Skipping the whole sequence at once avoids leaving the tail bytes of a removed character
        // in the name.
        if (const std::size_t skip = removableLength(text, i); skip > 0) {
            i += skip;
            continue;
        }
        const char c = text[i++];
        // A slash would separate folders, so it cannot stay in a name: "AC/DC: Live" becomes
        // "AC-DC. Live". Copying byte by byte is enough because the bytes of a multi-byte UTF-8
        // character are never equal to either sign.
        name += c == '/' ? '-' : (c == ':' ? '.' : c);
    }
    // Also covers "." and "..", which would name the folder itself or its parent.
    if (!name.empty() && name.front() == '.') name.front() = '_';
    // Reached for empty text and for text made up of removed characters only, so the result is
    // never empty.
    if (name.empty()) name = "_";
    return name;
}

std::string QBAppUtilities::fileNameWithDateInFolderWithPrefixPathExtension(const std::string& folder,
                                                                           std::string_view prefix,
                                                                           std::string_view extension)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Writes into the local structure, unlike localtime, whose shared buffer another thread could
    // overwrite.
    localtime_r(&now, &local);
    char stamp[64] = {};
    std::strftime(stamp, sizeof stamp, "%x, %X", &local);
    // The stamp follows the C locale settings and can contain slashes and colons, so it must be
    // cleaned before it is joined to the folder: 14:05:07 becomes 14.05.07. Two calls within the
    // same second with equal arguments give the same name.
    std::string name = fileNameFromString(platform::format("%@ %@", std::string(prefix), std::string(stamp)));
    // Added after the cleaning and therefore taken as it is; it is expected without its dot.
    if (!extension.empty()) name += "." + std::string(extension);
    return platform::paths::join(folder, name);
}

bool QBAppUtilities::moveFileToTrash(const std::string& path)
{
    const platform::VoidResult removed = platform::FileManager::remove(path);
    if (!removed) platform::log("Error: %@", removed.error().description());
    return removed.ok();
}

std::string QBAppUtilities::taggedURLForURLCampaign(std::string_view address, std::string_view campaign)
{
    // An address that already has a query is extended: "page?id=3" continues with "&utm_source=",
    // while "page" continues with "?utm_source=".
    const char* separator = address.find('?') == std::string_view::npos ? "?" : "&";
    const char* source = QBDeviceInfo::iPad() ? "quib-tablet" : "quib-phone";
    // The version, campaign and language are escaped because an "&" or a space in them would break
    // the query; a campaign "a&b" is sent as "a%26b". The source is one of two fixed words and
    // needs no escaping.
    return std::string(address) +
           platform::format("%@utm_source=%@&utm_medium=app&utm_content=%@&utm_campaign=%@&lang=%@", separator, source,
                            escapeStringForURLArgument(version()), escapeStringForURLArgument(campaign),
                            escapeStringForURLArgument(preferredUserLanguage()));
}

std::string QBAppUtilities::escapeStringForURLArgument(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes of 0x80 and
        // above as well.
        const auto byte = static_cast<unsigned char>(c);
        // Spelled out as ranges because isalnum depends on the locale; the set is the unreserved
        // characters of URI syntax.
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            escaped += c;
        } else {
            // Each byte is escaped separately, so a space becomes %20 and a two-byte letter such
            // as é becomes %C3%A9.
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    return escaped;
}

bool QBAppUtilities::openWebSite(std::string_view address)
{
    return platform::URLOpener::open(platform::URL::fromString(address), platform::URLOpener::LinkKind::web);
}

void QBAppUtilities::hideFileExtensionAtPath(const std::string&)
{
    // Nothing to set on Linux: see the header.
}

void QBAppUtilities::markFileAsExcludedFromBackup(const std::string& path)
{
    // A missing file is skipped without a log entry; only a failed marking is logged.
    if (!fileExistsAtPath(path)) return;
    if (const platform::VoidResult marked = platform::BackupExclusion::exclude(path); !marked)
        platform::log("Error excluding %@ from backup: %@", platform::paths::lastComponent(path),
                      marked.error().description());
}

std::vector<std::string> QBAppUtilities::twitterAppURLsIncludingWebFallback(bool webFallback)
{
    std::vector<std::string> urls;
    for (const char* pattern : {"twitter:@USERNAME", "tweetbot:///user_profile/USERNAME",
                                "twitterrific:///profile?screen_name=USERNAME", "echofon:///user_timeline?USERNAME"})
        urls.push_back(replacingAll(pattern, "USERNAME", twitterUsername()));
    // The web address comes last, so a caller that tries the entries in order reaches it only
    // after the app addresses.
    if (webFallback) urls.push_back("https://twitter.com/" + twitterUsername());
    return urls;
}

std::vector<std::string> QBAppUtilities::facebookAppURLsIncludingWebFallback(bool webFallback)
{
    std::vector<std::string> urls{platform::format("fb://profile/%@", facebookPageID())};
    if (webFallback) urls.push_back("https://www.facebook.com/" + facebookPageName());
    return urls;
}

std::vector<std::string> QBAppUtilities::instagramAppURLsIncludingWebFallback(bool webFallback)
{
    std::vector<std::string> urls{platform::format("instagram://user?username=%@", instagramUsername())};
    if (webFallback) urls.push_back("https://www.instagram.com/" + instagramUsername() + "/");
    return urls;
}

platform::ValueArray QBAppUtilities::socialChannels()
{
    const auto channel = [](std::string name, const char* image, const std::vector<std::string>& urls) {
        return platform::Value(platform::ValueDictionary{
            {"name", std::move(name)}, {"image", image}, {"urls", valuesOf(urls)}});
    };
    // The Facebook title is itself a format that takes the short app name, whereas the other two
    // titles are used as they are. Each channel asks for the web fallback, so its list ends with
    // an address that needs no app.
    return {channel(platform::format(localizedStringForKey("FacebookTitle"), shortAppName()), "icon-popover-facebook",
                    facebookAppURLsIncludingWebFallback(true)),
            channel(localizedStringForKey("TwitterTitle"), "icon-popover-twitter", twitterAppURLsIncludingWebFallback(true)),
            channel(localizedStringForKey("InstagramTitle"), "icon-popover-instagram",
                    instagramAppURLsIncludingWebFallback(true))};
}

const std::vector<std::string>& QBAppUtilities::relatedAppURLSchemes()
{
    static const std::vector<std::string> schemes{"quib",        "quib-pro",         "quib-vj",          "quib-remote",
                                                  "quib-sampler", "corvandine-loops", "spotify"};
    return schemes;
}

platform::ValueDictionary QBAppUtilities::relatedAppsInstallStatus()
{
    const auto info = platform::Bundle::main().infoDictionary();
    // Without an Info dictionary an empty one is used, so no scheme counts as the app's own and
    // the whole list is checked.
    return relatedAppsInstallStatusForInfo(info ? *info : platform::ValueDictionary());
}

platform::ValueDictionary QBAppUtilities::relatedAppsInstallStatusForInfo(const platform::ValueDictionary& info)
{
    // Schemes the running app declares itself are left out of the result. An app that declares
    // "quib" gets no "quib" entry at all, so a missing key means the app itself and false means
    // that the scheme cannot be opened.
    const std::set<std::string> ownSchemes = declaredURLSchemes(info);
    platform::ValueDictionary status;
    for (const std::string& scheme : relatedAppURLSchemes())
        if (!ownSchemes.contains(scheme))
            status[scheme] = platform::URLOpener::canOpen(platform::URL::fromString(scheme + "://"));
    return status;
}
