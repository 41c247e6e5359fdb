/*
 * Exercises a set of static helpers: program names, file names and folders, URL building,
 * main-thread dispatch, backup marking and links to other programs. File tests work in a temporary
 * folder, and desktop calls go to a fake that records what was opened, so results can be compared
 * exactly. Captured log lines are part of the contract, as many helpers report failure by a log
 * line beside or instead of a return value. Thread tests drive the main run loop by hand.
 */
#include "Classes/core/QBAppUtilities.h"

#include "Support/FakeDesktop.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/BackupExclusion.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

void touch(const std::string& path)
{
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the function returns.
    std::ofstream(path) << "x";
}

TEST(QBAppUtilitiesTest, NamesTheProgramFromItsBundle)
{
    EXPECT_EQ(QBAppUtilities::appName(), "quib");
    EXPECT_EQ(QBAppUtilities::shortAppName(), "quib");
    EXPECT_FALSE(QBAppUtilities::version().empty());
    // The full string is some title, a space and the version, so the version is checked without
    // fixing its number.
    EXPECT_TRUE(QBAppUtilities::versionString().ends_with(" " + QBAppUtilities::version()));
    EXPECT_EQ(QBAppUtilities::preferredUserLanguage(), "English");
    // A key absent from the strings table comes back unchanged instead of as an empty text.
    EXPECT_EQ(QBAppUtilities::localizedStringForKey("NoSuchKeyAnywhere"), "NoSuchKeyAnywhere");
}

TEST(QBAppUtilitiesTest, RandomNumbersStayBelowTheBound)
{
    // A bound of 0 leaves no number below it; the answer is defined as 0.
    EXPECT_EQ(QBAppUtilities::randomUnsignedInt(0), 0u);
    bool seen[5] = {};
    // With five equally likely values, 500 draws make missing one of them practically impossible,
    // so the check after the loop does not fail by chance.
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(QBAppUtilities::randomUnsignedInt(1), 0u);
        const std::uint32_t n = QBAppUtilities::randomUnsignedInt(5);
        // An ASSERT, because the next line uses the number as an index into five entries.
        ASSERT_LT(n, 5u);
        seen[n] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
}

struct SuffixCase {
    std::vector<std::string> existing;
    // Names are relative to the temporary folder, for the input as well as for the expected
    // result.
    std::string name;
    bool alwaysAdd;
    std::string expected;
};

class QBAppUtilitiesSuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(QBAppUtilitiesSuffixTest, FindsTheFirstFreeNumberedName)
{
    const qbtest::TemporaryFolder folder;
    for (const std::string& file : GetParam().existing) touch(folder.pathOf(file));
    const auto result = QBAppUtilities::fileNameWithAppenededSuffixIfItAlreadyExistsAlwaysAdd(
        folder.pathOf(GetParam().name), GetParam().alwaysAdd);
    // Stops here on failure, since the next line dereferences the result; the error's description
    // is printed with it.
    ASSERT_TRUE(result) << result.error().description();
    EXPECT_EQ(*result, folder.pathOf(GetParam().expected));
}

// The number goes before the extension, or at the end when there is none. With "Rec.m4a" and "Rec
// 1.m4a" taken, the search moves on to 2. When a suffix is demanded, a free plain name is skipped
// and counting starts at 1, so an existing "Rec 1.m4a" leads to 2.
INSTANTIATE_TEST_SUITE_P(Table, QBAppUtilitiesSuffixTest,
                         ::testing::Values(SuffixCase{{}, "Rec.m4a", false, "Rec.m4a"},
                                           SuffixCase{{"Rec.m4a"}, "Rec.m4a", false, "Rec 1.m4a"},
                                           SuffixCase{{"Rec.m4a", "Rec 1.m4a"}, "Rec.m4a", false, "Rec 2.m4a"},
                                           SuffixCase{{}, "Rec.m4a", true, "Rec 1.m4a"},
                                           SuffixCase{{"Rec 1.m4a"}, "Rec.m4a", true, "Rec 2.m4a"},
                                           SuffixCase{{"Notes"}, "Notes", false, "Notes 1"}));

TEST(QBAppUtilitiesTest, AnEmptyPathComesBackAsItIs)
{
    // Nothing is searched for and no error is reported; the empty path is itself the result.
    EXPECT_EQ(*QBAppUtilities::fileNameWithAppenededSuffixIfItAlreadyExists(""), "");
}

TEST(QBAppUtilitiesTest, TheSuffixSearchFailsRatherThanNameAnExistingFile)
{
    const qbtest::TemporaryFolder folder;
    touch(folder.pathOf("Full.txt"));
    // Takes the plain name and the numbers 1 to 9999. "Full 10000.txt" is still free, so a failure
    // shows that the search ends by 9999 instead of counting on.
    for (int i = 1; i <= 9999; ++i) touch(folder.pathOf("Full " + std::to_string(i) + ".txt"));
    const auto result = QBAppUtilities::fileNameWithAppenededSuffixIfItAlreadyExists(folder.pathOf("Full.txt"));
    ASSERT_FALSE(result);
    // The message has to name the file, so that the failure can be traced from a log.
    EXPECT_NE(result.error().description().find("Full.txt"), std::string::npos);
}

struct FileNameCase {
    std::string text;
    std::string name;
};

class QBAppUtilitiesFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(QBAppUtilitiesFileNameTest, MakesASafeFileName)
{
    EXPECT_EQ(QBAppUtilities::fileNameFromString(GetParam().text), GetParam().name);
}

// A slash becomes a hyphen, a colon a full stop, and control characters disappear, including the
// multi-byte line separators U+2028 and U+0085; other UTF-8 such as é stays. A leading dot turns
// into an underscore, so "../../etc" becomes "_.-..-etc". A text that is empty, or empty once its
// characters are dropped, gives "_".
INSTANTIATE_TEST_SUITE_P(Table, QBAppUtilitiesFileNameTest,
                         ::testing::Values(FileNameCase{"12/03/17, 10:30:05", "12-03-17, 10.30.05"},
                                           FileNameCase{"Line\nbreak\r\n", "Linebreak"},
                                           FileNameCase{"tab\there\x01\x7f", "tabhere"},
                                           FileNameCase{"para\xE2\x80\xA8graph\xC2\x85", "paragraph"},
                                           FileNameCase{"Caf\xC3\xA9/Bar", "Caf\xC3\xA9-Bar"},
                                           FileNameCase{".", "_"},
                                           FileNameCase{"..", "_."},
                                           FileNameCase{"../../etc", "_.-..-etc"},
                                           FileNameCase{".hidden", "_hidden"},
                                           FileNameCase{"", "_"},
                                           FileNameCase{"\n", "_"}));

TEST(QBAppUtilitiesTest, DatedFileNamesAreSafeAndInTheFolder)
{
    const std::string path = QBAppUtilities::fileNameWithDateInFolderWithPrefixPathExtension("/rec", "Mix", "m4a");
    EXPECT_TRUE(path.starts_with("/rec/Mix ")) << path;
    EXPECT_TRUE(path.ends_with(".m4a")) << path;
    // Skips the five characters of "/rec/", so that the folder's own slashes do not count. What
    // remains includes the date and time, whose usual separators may be slashes and colons.
    const std::string name = path.substr(5);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find(':'), std::string::npos);
}

TEST(QBAppUtilitiesTest, CreatesFoldersOnlyWhereNothingIs)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const qbtest::TemporaryFolder folder;
    const std::string file = folder.writeFile("plain.txt", "x");
    // True here means that something exists at the path, not that it is a folder; the plain file
    // stays as it is.
    EXPECT_TRUE(QBAppUtilities::createFolderIfItDoesNotExist(file));
    EXPECT_FALSE(std::filesystem::is_directory(file));
    // Missing parents are made too, three levels in one call.
    EXPECT_TRUE(QBAppUtilities::createFolderIfItDoesNotExist(folder.pathOf("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.pathOf("a/b/c")));
    // Checked before the failing call below, to show that the successful calls logged nothing.
    EXPECT_TRUE(log.lines().empty());
    // A plain file stands where a parent folder is needed, so creation must fail, with false and
    // one error line.
    EXPECT_FALSE(QBAppUtilities::createFolderIfItDoesNotExist(folder.pathOf("plain.txt/inside")));
    EXPECT_EQ(log.count("Error: "), 1u);
}

TEST(QBAppUtilitiesTest, ChecksAndDeletesFiles)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const qbtest::TemporaryFolder folder;
    const std::string file = folder.writeFile("gone.txt", "x");
    EXPECT_FALSE(QBAppUtilities::fileExistsAtPath(""));
    EXPECT_TRUE(QBAppUtilities::fileExistsAtPath(file));
    EXPECT_TRUE(QBAppUtilities::moveFileToTrash(file));
    EXPECT_FALSE(QBAppUtilities::fileExistsAtPath(file));
    // The file is already gone, so this second call fails and writes the one error line counted
    // below. The existence checks, even for the empty path, and the first removal log nothing.
    EXPECT_FALSE(QBAppUtilities::moveFileToTrash(file));
    EXPECT_EQ(log.count("Error: "), 1u);
}

struct EscapeCase {
    std::string text;
    std::string escaped;
};

class QBAppUtilitiesEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(QBAppUtilitiesEscapeTest, PercentEscapesEverythingButUnreservedCharacters)
{
    EXPECT_EQ(QBAppUtilities::escapeStringForURLArgument(GetParam().text), GetParam().escaped);
}

// Letters, digits and - _ . ~ pass unchanged. A space becomes %20 and not a plus sign. Escaping
// works byte by byte, so ä, two bytes in UTF-8, becomes %C3%A4.
INSTANTIATE_TEST_SUITE_P(Table, QBAppUtilitiesEscapeTest,
                         ::testing::Values(EscapeCase{"plain-text_1.0~", "plain-text_1.0~"},
                                           EscapeCase{"a b", "a%20b"},
                                           EscapeCase{"!*'();:@&=+$,/?%#[]",
                                                      "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
                                           EscapeCase{"\xC3\xA4", "%C3%A4"}));

TEST(QBAppUtilitiesTest, TagsLinksWithTheRightSeparator)
{
    // An address without a query gets its first parameter after "?", while the one further down,
    // which already has "?a=1", is continued with "&".
    const std::string plain = QBAppUtilities::taggedURLForURLCampaign("https://example.test/page", "spring sale");
    EXPECT_TRUE(plain.starts_with("https://example.test/page?utm_source=")) << plain;
    // The version is taken from the program and escaped the same way, so the test holds for
    // whatever version is built.
    EXPECT_NE(plain.find("&utm_medium=app&utm_content=" + QBAppUtilities::escapeStringForURLArgument(QBAppUtilities::version())),
              std::string::npos) << plain;
    // The campaign text is escaped as well: the space in "spring sale" arrives as %20.
    EXPECT_NE(plain.find("&utm_campaign=spring%20sale&lang=English"), std::string::npos) << plain;
    const std::string query = QBAppUtilities::taggedURLForURLCampaign("https://example.test/page?a=1", "c");
    EXPECT_TRUE(query.starts_with("https://example.test/page?a=1&utm_source=")) << query;
}

class QBAppUtilitiesMainThreadTest : public ::testing::Test {
protected:
    // Attached to the main loop, not just the current one, because that is where the helpers queue
    // their work.
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
};

TEST_F(QBAppUtilitiesMainThreadTest, OnTheMainThreadRunsAtOnceUnlessAskedNotToWait)
{
    int calls = 0;
    // Already on the main thread, so the work runs inside the call; queueing it and then waiting
    // would block the very loop that has to run it.
    QBAppUtilities::performOnMainThread([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    QBAppUtilities::performOnMainThreadWaitUntilDone([&] { ++calls; }, true);
    EXPECT_EQ(calls, 2);
    QBAppUtilities::performOnMainThreadWaitUntilDone([&] { ++calls; }, false);
    EXPECT_EQ(calls, 2);   // only on a later turn of the main loop
    driver.runUntilIdle();
    EXPECT_EQ(calls, 3);
}

TEST_F(QBAppUtilitiesMainThreadTest, FromAnotherThreadHandsTheWorkToTheMainThread)
{
    // Atomic because two threads share these flags: the worker sets the second one while the main
    // thread polls it.
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        QBAppUtilities::performOnMainThreadWaitUntilDone([&] { ranOnMain = platform::isMainThread(); }, true);
        returned = true;   // only after the main thread ran it
    });
    while (!returned) driver.runUntilIdle();
    // Joining must come after the loop. The worker is blocked until the main loop runs its work,
    // so a join placed earlier would leave both threads waiting for each other.
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

TEST(QBAppUtilitiesBackupTest, MarksAnExistingFileAndSkipsAMissingOne)
{
    const qbtest::TemporaryFolder folder;
    const std::string file = folder.writeFile("Mix.m4a", "audio");
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    QBAppUtilities::markFileAsExcludedFromBackup(file);
    EXPECT_TRUE(platform::BackupExclusion::isExcluded(file));
    // A missing file and an empty path are skipped quietly, as the empty log shows; a failure on
    // an existing file is logged instead.
    QBAppUtilities::markFileAsExcludedFromBackup(folder.pathOf("missing.m4a"));
    QBAppUtilities::markFileAsExcludedFromBackup("");
    EXPECT_TRUE(log.lines().empty());
}

TEST(QBAppUtilitiesBackupTest, AFailureLogsTheFileNameAndTheError)
{
    platform::LogCapture log;
    // /proc files take neither the flag nor a user attribute.
    QBAppUtilities::markFileAsExcludedFromBackup("/proc/self/status");
    // The line carries just the last path component, "status", and appears once.
    ASSERT_EQ(log.count("Error excluding status from backup: "), 1u);
}

TEST(QBAppUtilitiesBackupTest, HidingAnExtensionLeavesTheFileAsItIs)
{
    const qbtest::TemporaryFolder folder;
    const std::string file = folder.writeFile("Mix.m4a", "audio");
    QBAppUtilities::hideFileExtensionAtPath(file);
    QBAppUtilities::hideFileExtensionAtPath(folder.pathOf("missing.m4a"));
    EXPECT_TRUE(std::filesystem::exists(file));
    // Five bytes are the length of "audio", so the content was neither rewritten nor cut.
    EXPECT_EQ(std::filesystem::file_size(file), 5u);
}

TEST(QBAppUtilitiesWebTest, OpensWebSitesThroughTheDesktop)
{
    qbtest::FakeDesktop desktop;
    // With a handler registered, the refusal of the spotify address below can only come from its
    // scheme, not from a missing program.
    desktop.addSchemeHandler("spotify");
    platform::LogCapture log;
    EXPECT_TRUE(QBAppUtilities::openWebSite("https://corvandine.example/quib?x=1"));
    EXPECT_FALSE(QBAppUtilities::openWebSite("file:///bin/sh"));
    EXPECT_FALSE(QBAppUtilities::openWebSite("no address"));
    // Schemes the desktop has programs for are still not web sites.
    EXPECT_FALSE(QBAppUtilities::openWebSite("spotify:track:1"));
    EXPECT_FALSE(QBAppUtilities::openWebSite("mailto:support@corvandine.example"));
    // Just the https address reached the desktop; the refused ones were stopped before it was
    // asked to open them.
    EXPECT_EQ(desktop.opened(), std::vector<std::string>{"https://corvandine.example/quib?x=1"});
    // One warning for each of the four refused addresses, including the one that has no scheme at
    // all.
    EXPECT_EQ(log.count("Warning: not opening a "), 4u);
}

TEST(QBAppUtilitiesWebTest, ListsTheProfileAddressesWithTheWebFallbackLast)
{
    const std::string name = QBAppUtilities::twitterUsername();
    // Order is part of the contract: a caller that tries the list from the front reaches the web
    // page only after the programs.
    EXPECT_EQ(QBAppUtilities::twitterAppURLsIncludingWebFallback(false),
              (std::vector<std::string>{"twitter:@" + name, "tweetbot:///user_profile/" + name,
                                        "twitterrific:///profile?screen_name=" + name,
                                        "echofon:///user_timeline?" + name}));
    const auto twitter = QBAppUtilities::twitterAppURLsIncludingWebFallback(true);
    // The same four program addresses plus the web page; the ASSERT also guards the call to back()
    // below.
    ASSERT_EQ(twitter.size(), 5u);
    EXPECT_TRUE(twitter.back().starts_with("https://"));

    EXPECT_EQ(QBAppUtilities::facebookAppURLsIncludingWebFallback(false),
              std::vector<std::string>{"fb://profile/" + QBAppUtilities::facebookPageID()});
    EXPECT_EQ(QBAppUtilities::facebookAppURLsIncludingWebFallback(true).size(), 2u);
    EXPECT_EQ(QBAppUtilities::instagramAppURLsIncludingWebFallback(false),
              std::vector<std::string>{"instagram://user?username=" + QBAppUtilities::instagramUsername()});
    const auto instagram = QBAppUtilities::instagramAppURLsIncludingWebFallback(true);
    ASSERT_EQ(instagram.size(), 2u);
    // The web address must lead to the same profile as the program's address.
    EXPECT_NE(instagram.back().find(QBAppUtilities::instagramUsername()), std::string::npos);
}

TEST(QBAppUtilitiesWebTest, TheSocialChannelsAreFacebookTwitterAndInstagram)
{
    const platform::ValueArray channels = QBAppUtilities::socialChannels();
    // An ASSERT, since the loop below indexes three entries.
    ASSERT_EQ(channels.size(), 3u);
    const char* images[] = {"icon-popover-facebook", "icon-popover-twitter", "icon-popover-instagram"};
    // Runs parallel to the image names, so position i describes the same channel in both arrays.
    // The channels have to carry the lists that include the web fallback.
    const std::vector<std::string> urls[] = {QBAppUtilities::facebookAppURLsIncludingWebFallback(true),
                                             QBAppUtilities::twitterAppURLsIncludingWebFallback(true),
                                             QBAppUtilities::instagramAppURLsIncludingWebFallback(true)};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(channels[i]["image"], platform::Value(images[i]));
        EXPECT_FALSE(channels[i]["name"].toString().empty());
        EXPECT_EQ(channels[i]["urls"], platform::Value(platform::ValueArray(urls[i].begin(), urls[i].end())));
    }
    // The strings table's Facebook title is a format filled with the short name.
    EXPECT_NE(channels[0]["name"].toString().find(QBAppUtilities::shortAppName()), std::string::npos);
    EXPECT_EQ(channels[1]["name"], platform::Value("Twitter"));
}

TEST(QBAppUtilitiesRelatedAppsTest, TellsWhichProgramsTheDesktopCanOpen)
{
    qbtest::FakeDesktop desktop;
    // Two handlers among all related schemes: these must come back true and every other scheme
    // false.
    desktop.addSchemeHandler("spotify", "player");
    desktop.addSchemeHandler("quib-vj", "vj");
    const platform::ValueDictionary status = QBAppUtilities::relatedAppsInstallStatus();
    // The bundle's Info.plist declares no scheme of its own, so every scheme is probed.
    ASSERT_EQ(status.size(), QBAppUtilities::relatedAppURLSchemes().size());
    // Programs that are not installed are listed too, with false, so a caller can tell "absent"
    // from "not asked".
    for (const std::string& scheme : QBAppUtilities::relatedAppURLSchemes())
        EXPECT_EQ(status.at(scheme), platform::Value(scheme == "spotify" || scheme == "quib-vj")) << scheme;
    EXPECT_TRUE(desktop.opened().empty());   // probing opens nothing
}

TEST(QBAppUtilitiesRelatedAppsTest, SkipsTheSchemesTheProgramDeclares)
{
    qbtest::FakeDesktop desktop;
    // The desktop can open this scheme, so its absence from the result must come from the
    // program's own declaration and not from a failed probe.
    desktop.addSchemeHandler("quib");
    // The list also holds a number among the schemes and an entry without any schemes; both have
    // to be passed over without disturbing the rest.
    const platform::ValueDictionary info{
        {"CFBundleURLTypes", platform::ValueArray{platform::ValueDictionary{
                                                      {"CFBundleURLSchemes", platform::ValueArray{"quib", 7}}},
                                                  platform::ValueDictionary{{"CFBundleURLName", "no schemes"}}}}};
    const platform::ValueDictionary status = QBAppUtilities::relatedAppsInstallStatusForInfo(info);
    EXPECT_EQ(status.count("quib"), 0u);
    // Exactly one entry less, so nothing but the program's own scheme was left out.
    EXPECT_EQ(status.size(), QBAppUtilities::relatedAppURLSchemes().size() - 1);
    // Still probed and listed, but false, as this desktop has a handler for "quib" alone.
    EXPECT_EQ(status.at("spotify"), platform::Value(false));
}

}  // namespace
