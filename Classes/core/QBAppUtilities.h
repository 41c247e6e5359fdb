#pragma once

#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Small operations the whole program shares: the program's name and version, file and
/// folder names, backup exclusion, running work on the main thread, random numbers, tagged
/// web links, the maker's social channels and which of the maker's other programs are there.
/// Class operations only, no state. The file operations block on the file system; the rest
/// may be called from any thread but the render thread.
class QBAppUtilities {
public:
    QBAppUtilities() = delete;

    /// The bundle's display name, else its name.
    static std::string appName();
    /// The product name.
    static std::string shortAppName() { return "quib"; }
    /// The localisation of `key` in the main strings table; the key itself when missing.
    static std::string localizedStringForKey(std::string_view key);
    /// The bundle's short version ("0.1").
    static std::string version();
    /// The localised "Version" and the version.
    static std::string versionString();
    /// The English name of the program's language ("English").
    static std::string preferredUserLanguage();

    /// On the main thread calls `callback` at once; from another thread queues it on the
    /// main queue and returns.
    static void performOnMainThread(std::function<void()> callback);
    /// Without waiting, always queues `callback` on the main queue (also from the main
    /// thread); with waiting, calls it at once on the main thread, and from another thread
    /// queues it and blocks until it has run.
    static void performOnMainThreadWaitUntilDone(std::function<void()> callback, bool waitUntilDone);
    /// A uniformly distributed number from 0 to n − 1; 0 when n is 0. Any thread.
    static std::uint32_t randomUnsignedInt(std::uint32_t n);

    /// Whether anything exists at `path`; false for an empty path.
    static bool fileExistsAtPath(const std::string& path);
    /// True when something exists at `path`; otherwise creates the folder with its parents
    /// and says whether that worked, logging "Error: …" when not.
    static bool createFolderIfItDoesNotExist(const std::string& path);
    /// `path` itself when nothing exists there (unless `alwaysAdd`); otherwise the first free
    /// "name N.ext" for N = 1, 2, … 9999. Fails when every candidate is taken: it never gives
    /// the name of an existing file.
    static platform::Result<std::string> fileNameWithAppenededSuffixIfItAlreadyExistsAlwaysAdd(const std::string& path,
                                                                                               bool alwaysAdd);
    /// The same without always-add.
    static platform::Result<std::string> fileNameWithAppenededSuffixIfItAlreadyExists(const std::string& path)
    {
        return fileNameWithAppenededSuffixIfItAlreadyExistsAlwaysAdd(path, false);
    }
    /// A safe file name made from any text: line breaks and control characters removed, "/"
    /// becomes "-", ":" becomes "."; a leading dot becomes "_" (so neither "." nor ".." nor a
    /// hidden name comes out) and an empty result becomes "_".
    static std::string fileNameFromString(std::string_view text);
    /// "<folder>/<prefix> <date and time>.<extension>", the date and time made safe.
    static std::string fileNameWithDateInFolderWithPrefixPathExtension(const std::string& folder,
                                                                       std::string_view prefix,
                                                                       std::string_view extension);
    /// Deletes the item at `path` for good; logs "Error: …" and gives false on failure.
    static bool moveFileToTrash(const std::string& path);
    /// Asks for the file's extension to be hidden. Linux file managers keep no such per-file
    /// setting and always show the name as it is, so there is nothing to set; like the
    /// failures this operation ignores, it changes nothing.
    static void hideFileExtensionAtPath(const std::string& path);
    /// When something exists at `path`, marks it for backups to leave out (see
    /// platform::BackupExclusion); on failure logs "Error excluding <name> from backup: …".
    static void markFileAsExcludedFromBackup(const std::string& path);

    /// The maker's web site, without a path.
    static std::string makerWebSite() { return "https://www.corvandine.com"; }
    /// `address` with the campaign parameters of the program's outgoing links appended.
    static std::string taggedURLForURLCampaign(std::string_view address, std::string_view campaign);
    /// `text` with percent escapes (UTF-8) for everything but letters, digits and "-._~".
    static std::string escapeStringForURLArgument(std::string_view text);
    /// Hands a web address (http or https; nothing else) to the desktop's browser; says
    /// whether it was opened. Main thread.
    static bool openWebSite(std::string_view address);

    /// The maker's account names and page number on the social services.
    static std::string twitterUsername() { return "corvandine"; }
    static std::string facebookPageName() { return "corvandine"; }
    static std::string facebookPageID() { return "100083410000000"; }
    static std::string instagramUsername() { return "corvandine"; }
    /// The addresses of the maker's profile in the Twitter programs, then with `webFallback`
    /// the web profile.
    static std::vector<std::string> twitterAppURLsIncludingWebFallback(bool webFallback);
    /// The maker's page in the Facebook program, then with `webFallback` on the web.
    static std::vector<std::string> facebookAppURLsIncludingWebFallback(bool webFallback);
    /// The maker's profile in the Instagram program, then with `webFallback` on the web.
    static std::vector<std::string> instagramAppURLsIncludingWebFallback(bool webFallback);
    /// Facebook, Twitter and Instagram, each a dictionary of "name" (localised title),
    /// "image" (the name of its image resource) and "urls" (addresses, web fallback last).
    static platform::ValueArray socialChannels();

    /// The URL schemes of the maker's other programs and the streaming service's program,
    /// probed by `relatedAppsInstallStatus`.
    static const std::vector<std::string>& relatedAppURLSchemes();
    /// Scheme to whether the desktop can open "<scheme>://", for every scheme of
    /// `relatedAppURLSchemes` that this program's Info.plist does not declare itself.
    static platform::ValueDictionary relatedAppsInstallStatus();
    /// The same, skipping the schemes that `info` declares ("CFBundleURLTypes" →
    /// "CFBundleURLSchemes").
    static platform::ValueDictionary relatedAppsInstallStatusForInfo(const platform::ValueDictionary& info);
};
