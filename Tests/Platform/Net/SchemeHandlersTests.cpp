/*
 * Writes association files and program entries into a temporary folder and checks which program
 * SchemeHandlers finds for a URL scheme. Each table row lists its files, a scheme and the expected
 * entry; the test lays the files out, builds the handlers over two config folders, two data
 * folders and the desktop name "gnome", and asks once. The rows cover the order among lists,
 * uninstalled programs, removed associations and malformed lines. A separate test checks which
 * folders are taken from the environment.
 */
#include "Platform/Net/SchemeHandlers.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The first part of the path, one of config, etc, local and usr, decides which of the folders
// given to SchemeHandlers the file falls into.
struct File {
    std::string path;  ///< inside the test's folder
    std::string contents;
};

struct HandlerCase {
    const char* title;
    std::vector<File> files;
    const char* scheme;
    const char* expected;  ///< empty: no handler
};

// GoogleTest finds this overload through the type's namespace and prints the title for a failing
// row; without it the struct would be shown as raw bytes.
void PrintTo(const HandlerCase& c, std::ostream* out)
{
    *out << c.title;
}

// The least content that makes a program count as installed in these rows.
constexpr const char* kEntry = "[Desktop Entry]\nType=Application\n";

class SchemeHandlersTest : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(SchemeHandlersTest, FindsTheProgramTheAssociationsName)
{
    const qbtest::TemporaryFolder folder;
    for (const File& file : GetParam().files) folder.writeFile(file.path, file.contents);
    // The order matters: config stands before etc, so a default in the first folder is tried
    // before one in the second. The desktop name makes gnome-mimeapps.list count.
    const platform::SchemeHandlers handlers({folder.pathOf("config"), folder.pathOf("etc")},
                                            {folder.pathOf("local"), folder.pathOf("usr")}, {"gnome"});
    const auto found = handlers.handlerFor(GetParam().scheme);
    // The first character is looked at: an empty string starts with its terminating zero, which
    // means that no handler is expected.
    if (*GetParam().expected) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, GetParam().expected);
    } else {
        // The streamed part is evaluated only when the check fails, and then there is a value to
        // print.
        EXPECT_FALSE(found.has_value()) << *found;
    }
}

// In "the first installed default wins", gone.desktop has no entry on disk, so the search goes on
// to chat.desktop in the same list before other.desktop from etc. The key with irc2 shows that the
// scheme must match whole and not as a prefix. For "../chat.desktop" the file does exist in usr,
// where the name joined to usr/applications would lead, so the empty answer comes from refusing
// the name. The last row has spaces around key, value and semicolon, which must be trimmed.
INSTANTIATE_TEST_SUITE_P(
    Table, SchemeHandlersTest,
    ::testing::Values(
        HandlerCase{"nothing configured", {}, "spotify", ""},
        HandlerCase{"user default, installed",
                    {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/spotify=player.desktop;\n"},
                     {"local/applications/player.desktop", kEntry}},
                    "spotify", "player.desktop"},
        HandlerCase{"scheme compared in lower case",
                    {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/spotify=player.desktop\n"},
                     {"usr/applications/player.desktop", kEntry}},
                    "Spotify", "player.desktop"},
        HandlerCase{"a default that is not installed does not count",
                    {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/spotify=gone.desktop\n"}},
                    "spotify", ""},
        HandlerCase{"the first installed default wins",
                    {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/irc=gone.desktop;chat.desktop\n"},
                     {"etc/mimeapps.list", "[Default Applications]\nx-scheme-handler/irc=other.desktop\n"},
                     {"usr/applications/chat.desktop", kEntry},
                     {"usr/applications/other.desktop", kEntry}},
                    "irc", "chat.desktop"},
        HandlerCase{"the desktop's own list comes first",
                    {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/irc=other.desktop\n"},
                     {"config/gnome-mimeapps.list", "[Default Applications]\nx-scheme-handler/irc=chat.desktop\n"},
                     {"usr/applications/chat.desktop", kEntry},
                     {"usr/applications/other.desktop", kEntry}},
                    "irc", "chat.desktop"},
        HandlerCase{"an added association",
                    {{"usr/applications/mimeapps.list", "[Added Associations]\nx-scheme-handler/irc=chat.desktop;\n"},
                     {"usr/applications/chat.desktop", kEntry}},
                    "irc", "chat.desktop"},
        HandlerCase{"the installed programs' cache",
                    {{"usr/applications/mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/irc=chat.desktop;\n"},
                     {"usr/applications/chat.desktop", kEntry}},
                    "irc", "chat.desktop"},
        HandlerCase{"a removed association hides the cache's entry",
                    {{"config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/irc=chat.desktop;\n"},
                     {"usr/applications/mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/irc=chat.desktop;\n"},
                     {"usr/applications/chat.desktop", kEntry}},
                    "irc", ""},
        HandlerCase{"another type's entry does not count",
                    {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/irc2=chat.desktop\n"
                                              "text/html=chat.desktop\n"},
                     {"usr/applications/chat.desktop", kEntry}},
                    "irc", ""},
        HandlerCase{"an entry naming a path is refused",
                    {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/irc=../chat.desktop\n"},
                     {"usr/chat.desktop", kEntry}},
                    "irc", ""},
        HandlerCase{"comments and malformed lines are skipped",
                    {{"config/mimeapps.list", "# a comment\nno section=chat.desktop\n[Default Applications]\n"
                                              "garbage line\n  x-scheme-handler/irc = chat.desktop ; \n"},
                     {"usr/applications/chat.desktop", kEntry}},
                    "irc", "chat.desktop"}));

TEST(SchemeHandlersEnvironmentTest, ReadsTheXdgFoldersWithTheirDefaults)
{
    const char* saved[] = {std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_CONFIG_DIRS"),
                           std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS")};
    // Copies are needed because setenv and unsetenv may invalidate what getenv returned. The
    // pointers in saved serve afterwards just to tell unset from empty.
    const std::vector<std::string> copies = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "",
                                             saved[2] ? saved[2] : "", saved[3] ? saved[3] : ""};
    ::setenv("XDG_CONFIG_HOME", "/c/home", 1);
    ::setenv("XDG_CONFIG_DIRS", "/c/one:relative:/c/two", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
    const auto handlers = platform::SchemeHandlers::fromEnvironment();
    // The home folder comes first, then the listed ones in their order. The entry "relative" is
    // dropped because it is not an absolute path.
    EXPECT_EQ(handlers.configFolders(), (std::vector<std::string>{"/c/home", "/c/one", "/c/two"}));
    ASSERT_EQ(handlers.dataFolders().size(), 3u);
    // With XDG_DATA_HOME unset the folder lies under the user's home, which differs between
    // machines, so only its ending is compared.
    EXPECT_TRUE(handlers.dataFolders()[0].ends_with("/.local/share"));
    EXPECT_EQ(handlers.dataFolders()[1], "/usr/local/share");
    EXPECT_EQ(handlers.dataFolders()[2], "/usr/share");

    // The names stand in the same order as saved and copies, since the loop pairs the three by
    // index.
    const char* names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    for (int i = 0; i < 4; ++i) {
        if (saved[i]) ::setenv(names[i], copies[static_cast<std::size_t>(i)].c_str(), 1);
        else ::unsetenv(names[i]);
    }
}

}  // namespace
