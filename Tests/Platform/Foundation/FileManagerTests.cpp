/*
 * Exercises the file operations of FileManager on real files: a test builds entries in a temporary
 * folder, calls the operation, then checks both the returned result and what is left on disk.
 * Transfers, link resolving, containment and umask are driven by tables, where a case struct
 * reaches the TEST_P body through GetParam. The transfer tests pair `place` with `holds`, which
 * recognise an entry by its mark, so a lost or overwritten entry shows. Many failure tests search
 * the error's description for the path, which makes naming the path part of the tested behaviour.
 * GoogleTest builds a fixture object per test, so tests share no folder.
 */
#include "Platform/Foundation/FileManager.h"

#include "Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Data;
using platform::FileManager;
using ::testing::HasSubstr;

namespace {

// A failed read turns into the text "<unreadable>", so a comparison with the expected contents
// fails visibly instead of dereferencing a result that holds no data.
std::string contentsOf(const std::string& path)
{
    platform::Result<Data> read = FileManager::readFile(path);
    if (!read) return "<unreadable>";
    // The length is passed because the bytes are not a terminated string; zero bytes inside the
    // file are kept as well.
    return std::string(reinterpret_cast<const char*>(read->bytes()), read->length());
}

// What can lie at a path before a transfer. A dangling link has its own value because checks that
// follow links take it for a free path.
enum class Entry { none, file, folder, danglingLink };

/// Puts an entry of `kind` at `path`, marked with `mark` so that it can be told apart later.
void place(Entry kind, const qbtest::TemporaryFolder& folder, const std::string& name, const std::string& mark)
{
    switch (kind) {
    case Entry::none: break;
    case Entry::file: folder.writeFile(name, mark); break;
    // A folder has no contents of its own to mark, so the mark goes into a file inside it. This
    // relies on writeFile making the missing parent folder.
    case Entry::folder: folder.writeFile(name + "/inside.txt", mark); break;
    // The mark becomes part of the link's target: "S" gives a link to nowhere-S. Nothing creates
    // that target, so the link dangles, yet it can be told from one marked "T".
    case Entry::danglingLink: std::filesystem::create_symlink(folder.pathOf("nowhere-" + mark), folder.pathOf(name)); break;
    }
}

/// Whether the entry at `path` is still the one `place` made with `mark`.
bool holds(Entry kind, const qbtest::TemporaryFolder& folder, const std::string& name, const std::string& mark)
{
    const std::string path = folder.pathOf(name);
    // The overloads taking an error code report a failure through it instead of throwing, so an
    // unexpected entry gives false and the test goes on.
    std::error_code error;
    switch (kind) {
    // symlink_status looks at the link itself. A check that follows links would report a dangling
    // link as not found, and a link left behind would pass for a free path.
    case Entry::none: return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found;
    case Entry::file: return contentsOf(path) == mark;
    case Entry::folder: return contentsOf(path + "/inside.txt") == mark;
    // On anything but a link read_symlink gives an empty path, which never equals the expected
    // target, so a file or folder here counts as a mismatch.
    case Entry::danglingLink: return std::filesystem::read_symlink(path, error) == folder.pathOf("nowhere-" + mark);
    }
    // Each enumerator returns above; this line only serves a value outside the enum.
    return false;
}

}  // namespace

class FileManagerTest : public ::testing::Test {
protected:
    qbtest::TemporaryFolder folder;
};

// --- move and copy -------------------------------------------------------------------------

namespace {

// One row of the transfer table: what lies at both paths before the call, and whether the call has
// to succeed.
struct TransferCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    Entry source;
    Entry target;
    bool succeeds;
};

}  // namespace

// Move and copy run over the same table, so a new row adds one test for each of them.
class FileManagerTransferTest : public FileManagerTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(FileManagerTransferTest, MoveSucceedsOnlyOntoAFreePathAndLosesNothingOtherwise)
{
    const TransferCase& c = GetParam();
    place(c.source, folder, "source", "S");
    place(c.target, folder, "target", "T");

    // Both paths lie directly in the temporary folder, so their parent exists and the outcome
    // depends only on the two entries placed above.
    const platform::VoidResult moved = FileManager::move(folder.pathOf("source"), folder.pathOf("target"));

    EXPECT_EQ(moved.ok(), c.succeeds);
    if (c.succeeds) {
        EXPECT_TRUE(holds(Entry::none, folder, "source", "S"));
        // For a link this compares the stored target: the moved entry must still point to
        // nowhere-S, which shows that the link itself was moved and not followed.
        EXPECT_TRUE(holds(c.source, folder, "target", "S"));
    } else {
        // A refused move has to name the target, even in the MissingSource row, where it is the
        // source that is absent.
        EXPECT_THAT(moved.error().description(), HasSubstr(folder.pathOf("target")));
        // In the MissingSource row both entries are `none`, so these two checks then say that the
        // failed move created nothing at either path.
        EXPECT_TRUE(holds(c.source, folder, "source", "S"));
        EXPECT_TRUE(holds(c.target, folder, "target", "T"));
    }
}

TEST_P(FileManagerTransferTest, CopySucceedsOnlyOntoAFreePathAndKeepsTheSource)
{
    const TransferCase& c = GetParam();
    place(c.source, folder, "source", "S");
    place(c.target, folder, "target", "T");

    const platform::VoidResult copied = FileManager::copy(folder.pathOf("source"), folder.pathOf("target"));

    EXPECT_EQ(copied.ok(), c.succeeds);
    // Checked before the branch because a copy must leave its source alone whether it succeeds or
    // fails.
    EXPECT_TRUE(holds(c.source, folder, "source", "S"));
    if (c.succeeds) {
        EXPECT_TRUE(holds(c.source, folder, "target", "S"));
    } else {
        // Here the source is looked for in the message, while the move test looks for the target.
        EXPECT_THAT(copied.error().description(), HasSubstr(folder.pathOf("source")));
        EXPECT_TRUE(holds(c.target, folder, "target", "T"));
    }
}

// Success needs a source and a free target. FileOntoDanglingLink must fail although the link leads
// to nothing: the link itself occupies the path and would be lost. MissingSource is the one row
// that fails with a free target. The function at the end replaces the running index in each test's
// name with the row's own name.
INSTANTIATE_TEST_SUITE_P(
    Table, FileManagerTransferTest,
    ::testing::Values(TransferCase{"FileToFreePath", Entry::file, Entry::none, true},
                      TransferCase{"FolderToFreePath", Entry::folder, Entry::none, true},
                      TransferCase{"LinkToFreePath", Entry::danglingLink, Entry::none, true},
                      TransferCase{"FileOntoFile", Entry::file, Entry::file, false},
                      TransferCase{"FileOntoFolder", Entry::file, Entry::folder, false},
                      TransferCase{"FolderOntoFile", Entry::folder, Entry::file, false},
                      TransferCase{"FolderOntoFolder", Entry::folder, Entry::folder, false},
                      TransferCase{"FileOntoDanglingLink", Entry::file, Entry::danglingLink, false},
                      TransferCase{"MissingSource", Entry::none, Entry::none, false}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

TEST_F(FileManagerTest, CopiesATreeKeepingLinksAsLinks)
{
    folder.writeFile("tree/a.txt", "A");
    folder.writeFile("tree/sub/b.txt", "B");
    // The relative target is resolved from the link's own folder, so the copied link leads to
    // copy/a.txt and not back into the original tree.
    std::filesystem::create_symlink("a.txt", folder.pathOf("tree/link"));

    ASSERT_TRUE(FileManager::copy(folder.pathOf("tree"), folder.pathOf("copy")).ok());

    // walk gives paths relative to the folder it is asked about, so the two lists can be compared
    // directly although the trees have different names.
    EXPECT_EQ(*FileManager::walk(folder.pathOf("copy")), *FileManager::walk(folder.pathOf("tree")));
    EXPECT_EQ(contentsOf(folder.pathOf("copy/sub/b.txt")), "B");
    // is_symlink does not follow the link, so this fails if the copy turned the link into a plain
    // file; reading through it afterwards shows that it still resolves.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.pathOf("copy/link")));
    EXPECT_EQ(contentsOf(folder.pathOf("copy/link")), "A");
}

TEST_F(FileManagerTest, MovesIntoAMissingFolderFailsNamingBothPaths)
{
    const std::string source = folder.writeFile("a.txt", "A");
    // The folder "missing" is never made: a move does not create the target's parents, and the
    // source has to survive the failure.
    const std::string target = folder.pathOf("missing/a.txt");

    const platform::VoidResult moved = FileManager::move(source, target);

    ASSERT_FALSE(moved.ok());
    EXPECT_THAT(moved.error().description(), HasSubstr(source));
    EXPECT_THAT(moved.error().description(), HasSubstr(target));
    EXPECT_EQ(contentsOf(source), "A");
}

// rename(2) cannot cross file systems, so such a move has to copy the tree and then remove the
// source. The test needs two mounted file systems for this and is skipped where they are not to be
// had.
TEST_F(FileManagerTest, MovesATreeAcrossFileSystemsByCopyingAndRemoving)
{
    struct stat here {};
    struct stat shm {};
    // st_dev tells which file system a path is on. Equal numbers would mean a plain rename works,
    // and the copying path would go untested.
    if (::stat(folder.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
    const qbtest::TemporaryFolder elsewhere("/dev/shm");
    const std::string& other = elsewhere.path();
    folder.writeFile("tree/sub/b.txt", "B");
    folder.writeFile("taken/x", "T");
    // Puts a folder at the target path on the other file system, so that the second move below
    // meets a taken path there.
    ASSERT_TRUE(FileManager::copy(folder.pathOf("taken"), other + "/taken").ok());

    const platform::VoidResult moved = FileManager::move(folder.pathOf("tree"), other + "/tree");
    // The refusal of a taken target must hold across file systems too, and the source must not be
    // removed when nothing was moved.
    const platform::VoidResult refused = FileManager::move(folder.pathOf("taken"), other + "/taken");

    EXPECT_TRUE(moved.ok());
    EXPECT_FALSE(FileManager::exists(folder.pathOf("tree")));
    EXPECT_EQ(contentsOf(other + "/tree/sub/b.txt"), "B");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(contentsOf(folder.pathOf("taken/x")), "T");
}

// --- folders, removal, listing ---------------------------------------------------------------

TEST_F(FileManagerTest, CreatesFoldersWithTheirParentsAndAcceptsAnExistingOne)
{
    // None of the three levels exists yet, so one call has to make a, a/b and a/b/c.
    const std::string nested = folder.pathOf("a/b/c");
    ASSERT_TRUE(FileManager::createFolder(nested).ok());
    EXPECT_TRUE(FileManager::isFolder(nested));
    // An existing folder counts as success, so callers need not check for it first.
    EXPECT_TRUE(FileManager::createFolder(nested).ok());
}

TEST_F(FileManagerTest, CreatingAFolderWhereAFileIsFails)
{
    const std::string file = folder.writeFile("taken", "x");
    // The parent of the new folder is a regular file, so no folder can be made below it. The file
    // must neither be replaced nor changed.
    const platform::VoidResult made = FileManager::createFolder(file + "/below");
    ASSERT_FALSE(made.ok());
    // The longer path ending in "/below" contains this one, so a message naming either of them
    // passes.
    EXPECT_THAT(made.error().description(), HasSubstr(file));
    EXPECT_EQ(contentsOf(file), "x");
}

TEST_F(FileManagerTest, RemovesFilesTreesAndLinksButNotALinksTarget)
{
    const std::string file = folder.writeFile("file.txt", "F");
    folder.writeFile("tree/sub/deep.txt", "D");
    std::filesystem::create_symlink(file, folder.pathOf("link"));

    // The link goes first, while its target still exists; otherwise the next line could not show
    // that the removal stopped at the link.
    EXPECT_TRUE(FileManager::remove(folder.pathOf("link")).ok());
    EXPECT_TRUE(FileManager::exists(file));
    EXPECT_TRUE(FileManager::remove(folder.pathOf("tree")).ok());
    EXPECT_TRUE(FileManager::remove(file).ok());
    // The listing includes hidden names, so an entry left behind under a dotted name would be
    // noticed too.
    EXPECT_TRUE(FileManager::contentsOfFolder(folder.path())->empty());
}

TEST_F(FileManagerTest, RemovingAMissingPathFailsNamingIt)
{
    const std::string missing = folder.pathOf("missing");
    // Removing nothing is an error and not a silent success, so callers that do not mind a missing
    // path must handle that themselves.
    const platform::VoidResult removed = FileManager::remove(missing);
    ASSERT_FALSE(removed.ok());
    EXPECT_THAT(removed.error().description(), HasSubstr(missing));
}

TEST_F(FileManagerTest, ListsAFolderSortedWithoutDescending)
{
    folder.writeFile("b.txt", "");
    folder.writeFile("a.txt", "");
    folder.writeFile("c/inner.txt", "");
    folder.writeFile(".hidden", "");

    // The files were written in another order, so the sorting shows. The dot sorts before the
    // letters, and "c" stands alone because inner.txt is a level further down.
    EXPECT_EQ(*FileManager::contentsOfFolder(folder.path()), (std::vector<std::string>{".hidden", "a.txt", "b.txt", "c"}));
}

TEST_F(FileManagerTest, WalksEveryPathBelowAFolderWithoutEnteringLinkedFolders)
{
    folder.writeFile("root/a.txt", "");
    folder.writeFile("root/sub/b.txt", "");
    folder.writeFile("outside/never.txt", "");
    // The linked folder lies outside root, so entering it would bring "linked/never.txt" into the
    // list; only the link's own name may appear.
    std::filesystem::create_symlink(folder.pathOf("outside"), folder.pathOf("root/linked"));

    EXPECT_EQ(*FileManager::walk(folder.pathOf("root")),
              (std::vector<std::string>{"a.txt", "linked", "sub", "sub/b.txt"}));
}

// Cleaning a folder that others may put links into: only its own regular files go.
TEST_F(FileManagerTest, RemovesOnlyTheRegularFilesInsideAFolderAndNeverFollowsALink)
{
    folder.writeFile("inbox/gone.wav", "");
    folder.writeFile("inbox/kept.wav", "");
    folder.writeFile("inbox/sub/gone.mp3", "");
    folder.writeFile("inbox/empty/deeper/gone.aif", "");
    folder.writeFile("outside/never.wav", "");
    folder.writeFile("outside/deeper/never.mp3", "");
    // Both links lead to things outside the inbox: one to a folder with files in it, one to a
    // file. Following either would delete or offer something below "outside".
    std::filesystem::create_symlink(folder.pathOf("outside"), folder.pathOf("inbox/folder link"));
    std::filesystem::create_symlink(folder.pathOf("outside/never.wav"), folder.pathOf("inbox/file link.wav"));
    ::mkfifo(folder.pathOf("inbox/pipe").c_str(), 0600);

    std::vector<std::string> asked;
    // The function decides what stays: true keeps the file, false lets it be removed. It also
    // records each path it is asked about.
    const auto removed = FileManager::removeFilesInside(folder.pathOf("inbox"), [&](const std::string& path) {
        asked.push_back(path);
        return path.ends_with("/kept.wav");
    });
    ASSERT_TRUE(removed.ok()) << removed.error().description();
    // Counts files only: gone.wav, sub/gone.mp3 and empty/deeper/gone.aif.
    EXPECT_EQ(*removed, 3u);
    EXPECT_EQ(asked.size(), 4u);   // each regular file once, links and the pipe never
    // sub, empty and empty/deeper are missing from the list, so folders that end up without
    // entries go as well, though they are not part of the count above.
    EXPECT_EQ(*FileManager::walk(folder.pathOf("inbox")),
              (std::vector<std::string>{"file link.wav", "folder link", "kept.wav", "pipe"}));
    EXPECT_EQ(*FileManager::walk(folder.pathOf("outside")),
              (std::vector<std::string>{"deeper", "deeper/never.mp3", "never.wav"}));
}

TEST_F(FileManagerTest, RefusesToCleanAFolderThatIsALink)
{
    folder.writeFile("outside/never.wav", "");
    std::filesystem::create_symlink(folder.pathOf("outside"), folder.pathOf("inbox"));
    // The function keeps nothing, so if the link were followed, never.wav would be deleted and the
    // last check would fail.
    const auto removed = FileManager::removeFilesInside(folder.pathOf("inbox"), [](const std::string&) { return false; });
    ASSERT_FALSE(removed.ok());
    EXPECT_THAT(removed.error().description(), HasSubstr(folder.pathOf("inbox")));
    EXPECT_THAT(removed.error().description(), HasSubstr("link"));
    EXPECT_TRUE(FileManager::exists(folder.pathOf("outside/never.wav")));
}

TEST_F(FileManagerTest, ListingOrWalkingAFileOrAMissingFolderFailsNamingIt)
{
    const std::string file = folder.writeFile("plain.txt", "");
    const std::string missing = folder.pathOf("missing");
    // The two ways of not being a folder: a path that exists as something else, and one that does
    // not exist. Both operations must fail for each.
    for (const std::string& path : {file, missing}) {
        auto listed = FileManager::contentsOfFolder(path);
        auto walked = FileManager::walk(path);
        ASSERT_FALSE(listed.ok());
        ASSERT_FALSE(walked.ok());
        EXPECT_THAT(listed.error().description(), HasSubstr(path));
        EXPECT_THAT(walked.error().description(), HasSubstr(path));
    }
}

// --- links and attributes --------------------------------------------------------------------

namespace {

// One row of the resolving table. Both paths are relative, because the temporary folder's location
// is known only when the test runs.
struct ResolveCase {
    const char* name;
    const char* asked;     // relative to the test folder
    const char* resolved;  // relative to the test folder; null when resolving fails
};

}  // namespace

class FileManagerResolveTest : public FileManagerTest, public ::testing::WithParamInterface<ResolveCase> {
protected:
    void SetUp() override
    {
        folder.writeFile("real/file.txt", "R");
        std::filesystem::create_symlink(folder.pathOf("real"), folder.pathOf("toFolder"));
        std::filesystem::create_symlink("real/file.txt", folder.pathOf("relativeLink"));
        // Two links in a row: chain leads to relativeLink, whose relative target must then be
        // resolved from the folder that holds it.
        std::filesystem::create_symlink(folder.pathOf("relativeLink"), folder.pathOf("chain"));
        // Nothing named "gone" is ever made, so following this link must end in an error.
        std::filesystem::create_symlink(folder.pathOf("gone"), folder.pathOf("dangling"));
    }
};

TEST_P(FileManagerResolveTest, ResolvesEveryLinkOnThePath)
{
    const ResolveCase& c = GetParam();
    // The temporary folder itself may lie below a link (/tmp on some systems).
    const std::string base = std::filesystem::canonical(folder.path()).string();
    platform::Result<std::string> resolved = FileManager::resolvingSymbolicLinks(folder.pathOf(c.asked));
    if (c.resolved) {
        ASSERT_TRUE(resolved.ok()) << resolved.error().description();
        // For "chain" the expected result is the base followed by /real/file.txt. The base is
        // resolved first, since a link above the temporary folder would otherwise make the
        // prefixes differ.
        EXPECT_EQ(*resolved, base + "/" + c.resolved);
    } else {
        ASSERT_FALSE(resolved.ok());
        EXPECT_THAT(resolved.error().description(), HasSubstr(c.asked));
    }
}

// The first five rows reach the same file by different ways, so they expect the same answer. The
// last two have no file at their end: resolving demands that the whole path exists.
INSTANTIATE_TEST_SUITE_P(
    Table, FileManagerResolveTest,
    ::testing::Values(ResolveCase{"PlainFile", "real/file.txt", "real/file.txt"},
                      ResolveCase{"LinkedFolderOnTheWay", "toFolder/file.txt", "real/file.txt"},
                      ResolveCase{"RelativeLink", "relativeLink", "real/file.txt"},
                      ResolveCase{"ChainOfLinks", "chain", "real/file.txt"},
                      ResolveCase{"DotDot", "real/../real/./file.txt", "real/file.txt"},
                      ResolveCase{"DanglingLink", "dangling", nullptr},
                      ResolveCase{"Missing", "real/missing.txt", nullptr}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

namespace {

// One row of the containment table, asked about the folder "library".
struct InsideCase {
    const char* name;
    const char* path;  // relative to the test folder
    bool inside;       // of "library"
};

}  // namespace

class FileManagerInsideTest : public FileManagerTest, public ::testing::WithParamInterface<InsideCase> {
protected:
    void SetUp() override
    {
        folder.writeFile("library/song.mp3", "");
        // Shares the first letters of "library" without lying in it, which a plain comparison of
        // path prefixes would get wrong.
        folder.writeFile("library2/other.mp3", "");
        folder.writeFile("secret.txt", "");
        // Lies inside the library by name but leads to secret.txt outside, so the answer depends
        // on resolving the link first.
        std::filesystem::create_symlink(folder.pathOf("secret.txt"), folder.pathOf("library/escape"));
    }
};

TEST_P(FileManagerInsideTest, TellsWhetherAResolvedPathLiesInsideAFolder)
{
    EXPECT_EQ(FileManager::isInsideFolder(folder.pathOf(GetParam().path), folder.pathOf("library")), GetParam().inside);
}

// The folder counts as inside itself. "library/../secret.txt" begins with the folder's name yet
// leaves it, and a path that does not exist counts as outside.
INSTANTIATE_TEST_SUITE_P(
    Table, FileManagerInsideTest,
    ::testing::Values(InsideCase{"FileInside", "library/song.mp3", true},
                      InsideCase{"TheFolderItself", "library", true},
                      InsideCase{"FolderWithTheSamePrefix", "library2/other.mp3", false},
                      InsideCase{"DotDotOut", "library/../secret.txt", false},
                      InsideCase{"LinkOut", "library/escape", false},
                      InsideCase{"Missing", "library/missing.mp3", false}),
    [](const ::testing::TestParamInfo<InsideCase>& info) { return std::string(info.param.name); });

TEST_F(FileManagerTest, ReportsSizeDateAndKindOfFilesFoldersAndLinks)
{
    const std::string file = folder.writeFile("five.txt", "12345");
    // The first entry is the access time, the second the modification time. Only the second has
    // half a second, so confusing the two or dropping the fraction fails the check below.
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 500'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const std::string sub = folder.makeFolder("sub");
    std::filesystem::create_symlink(file, folder.pathOf("link"));
    std::filesystem::create_symlink(sub, folder.pathOf("folderLink"));

    auto fileAttributes = FileManager::attributes(file);
    ASSERT_TRUE(fileAttributes.ok());
    EXPECT_EQ(fileAttributes->sizeInBytes, 5u);
    EXPECT_DOUBLE_EQ(fileAttributes->modificationDate.timeIntervalSince1970(), 1'000'000'000.5);
    EXPECT_FALSE(fileAttributes->isFolder);
    EXPECT_FALSE(fileAttributes->isSymbolicLink);

    EXPECT_TRUE(FileManager::attributes(sub)->isFolder);

    auto linkAttributes = FileManager::attributes(folder.pathOf("link"));
    ASSERT_TRUE(linkAttributes.ok());
    EXPECT_TRUE(linkAttributes->isSymbolicLink);
    // The size is that of the file the link leads to, five bytes, and not the length of the path
    // stored in the link.
    EXPECT_EQ(linkAttributes->sizeInBytes, 5u);

    auto folderLinkAttributes = FileManager::attributes(folder.pathOf("folderLink"));
    EXPECT_TRUE(folderLinkAttributes->isSymbolicLink);
    // Both flags are set at once: one describes the entry itself, the other what it leads to. Code
    // that walks folders must therefore look at isSymbolicLink before descending.
    EXPECT_TRUE(folderLinkAttributes->isFolder);
}

TEST_F(FileManagerTest, ReportsTheIdentityAndBirthOfTheFileALinkLeadsTo)
{
    // Taken before the file is written, so that it bounds the birth time from below.
    const double before = platform::Date::now().timeIntervalSince1970();
    const std::string file = folder.writeFile("born.txt", "x");
    const std::string other = folder.writeFile("other.txt", "y");
    std::filesystem::create_symlink(file, folder.pathOf("toBorn"));
    const auto attributes = platform::FileManager::attributes(file), linked = platform::FileManager::attributes(folder.pathOf("toBorn"));
    ASSERT_TRUE(attributes.ok() && linked.ok());
    // Device and inode together identify a file, so equal pairs show that the link and the path
    // lead to the same one.
    EXPECT_EQ(linked->inode, attributes->inode);
    EXPECT_EQ(linked->device, attributes->device);
    EXPECT_NE(platform::FileManager::attributes(other)->inode, attributes->inode);
    // Birth times are optional and the result may lack one. The identity checks come first so that
    // they run even where the rest is skipped.
    if (!attributes->creationDate) GTEST_SKIP() << "the temporary folder's file system records no birth times";
    // Two seconds are allowed on either side, because file timestamps can be coarser than the
    // clock they are compared with.
    EXPECT_GE(attributes->creationDate->timeIntervalSince1970(), before - 2.0);
    EXPECT_LE(attributes->creationDate->timeIntervalSince1970(), platform::Date::now().timeIntervalSince1970() + 2.0);
}

TEST_F(FileManagerTest, ReportsADanglingLinkAsALinkAndAMissingPathAsAnError)
{
    std::filesystem::create_symlink(folder.pathOf("gone"), folder.pathOf("dangling"));
    auto dangling = FileManager::attributes(folder.pathOf("dangling"));
    ASSERT_TRUE(dangling.ok());
    EXPECT_TRUE(dangling->isSymbolicLink);
    // exists follows the link and finds nothing, while attributes succeeds for the same path. Code
    // that needs a free path cannot rely on exists alone.
    EXPECT_FALSE(FileManager::exists(folder.pathOf("dangling")));

    auto missing = FileManager::attributes(folder.pathOf("gone"));
    ASSERT_FALSE(missing.ok());
    EXPECT_THAT(missing.error().description(), HasSubstr(folder.pathOf("gone")));
}

// --- reading and atomic writing --------------------------------------------------------------

TEST_F(FileManagerTest, ReadingAMissingFileFailsNamingIt)
{
    auto read = FileManager::readFile(folder.pathOf("missing.plist"));
    ASSERT_FALSE(read.ok());
    EXPECT_THAT(read.error().description(), HasSubstr(folder.pathOf("missing.plist")));
}

// A file longer than its kind can be is refused before it is read: a sparse file of a
// gigabyte costs neither the time nor the memory to read it.
TEST_F(FileManagerTest, ReadingAFileLongerThanItsBoundFailsNamingItWithoutReadingIt)
{
    const std::string huge = folder.pathOf("huge.quibMetadata");
    const int descriptor = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(descriptor, 0);
    // Extends the empty file to 1 << 30 bytes, 1,073,741,824, without writing any data.
    ASSERT_EQ(::ftruncate(descriptor, off_t{1} << 30), 0);
    ::close(descriptor);
    // The bound is 8 << 20, or 8,388,608 bytes, far below the file's length.
    const auto read = FileManager::readFile(huge, 8u << 20);
    ASSERT_FALSE(read.ok());
    EXPECT_THAT(read.error().description(), HasSubstr(huge));

    const std::string small = folder.writeFile("small.plist", "12345678");
    // The bound is inclusive: eight bytes pass a bound of 8 and fail a bound of 7.
    EXPECT_EQ(FileManager::readFile(small, 8)->length(), 8u);
    EXPECT_FALSE(FileManager::readFile(small, 7).ok());
    // What is no regular file has no size to look at: it stops at the bound.
    ASSERT_EQ(::mkfifo(folder.pathOf("pipe").c_str(), 0600), 0);
    // Opening a pipe waits for the other end, so the writer must be a process of its own, or the
    // test would block itself.
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int out = ::open(folder.pathOf("pipe").c_str(), O_WRONLY);
        const std::string block(4096, 'x');
        // Offers up to 64 blocks of 4096 bytes, 262,144 in all, which is four times the bound of
        // 65,536 used by the reader.
        for (int i = 0; i < 64; ++i)
            if (::write(out, block.data(), block.size()) < 0) break;
        ::_exit(0);
    }
    EXPECT_FALSE(FileManager::readFile(folder.pathOf("pipe"), 64 * 1024).ok());
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
}

TEST_F(FileManagerTest, WritesANewFileAtomicallyLeavingNoTemporaryFile)
{
    const std::string path = folder.pathOf("list.plist");
    ASSERT_TRUE(FileManager::writeAtomically(Data::fromString("new"), path).ok());
    EXPECT_EQ(contentsOf(path), "new");
    // The listing includes hidden names, so a temporary file left beside the target would appear
    // here.
    EXPECT_EQ(*FileManager::contentsOfFolder(folder.path()), std::vector<std::string>{"list.plist"});
}

TEST_F(FileManagerTest, ReplacesAFileKeepingItsPermissions)
{
    // The old contents are longer than the new ones, so a write that did not cut the file short
    // would leave a visible tail.
    const std::string path = folder.writeFile("settings.plist", "old contents that are longer");
    // Differs from the 0644 that a new file gets under the common umask 022, so the check below
    // can tell kept permissions from fresh ones.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);

    ASSERT_TRUE(FileManager::writeAtomically(Data::fromString("new"), path).ok());

    EXPECT_EQ(contentsOf(path), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask strips the file type from st_mode and leaves the permission, set-id and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(FileManager::contentsOfFolder(folder.path())->size(), 1u);
}

TEST_F(FileManagerTest, WritingThroughALinkReplacesTheTargetAndKeepsTheLink)
{
    const std::string target = folder.writeFile("real/settings.plist", "old");
    const std::string link = folder.pathOf("settings.plist");
    std::filesystem::create_symlink(target, link);

    // Renaming a new file onto the link would replace the link itself, so the write has to find
    // the link's target and replace that.
    ASSERT_TRUE(FileManager::writeAtomically(Data::fromString("new"), link).ok());

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contentsOf(target), "new");
}

TEST_F(FileManagerTest, WritingThroughADanglingChainOfLinksMakesTheFinalTargetAndKeepsTheLinks)
{
    folder.makeFolder("real");
    const std::string first = folder.pathOf("settings.plist");
    std::filesystem::create_symlink("real/middle.plist", first);  // relative to the link's folder
    std::filesystem::create_symlink(folder.pathOf("real/settings.plist"), folder.pathOf("real/middle.plist"));

    // The chain runs from settings.plist to real/middle.plist to real/settings.plist, which does
    // not exist yet. The write has to follow both links, one relative and one absolute, and create
    // the file at the end.
    ASSERT_TRUE(FileManager::writeAtomically(Data::fromString("new"), first).ok());

    EXPECT_TRUE(std::filesystem::is_symlink(first));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.pathOf("real/middle.plist")));
    EXPECT_EQ(contentsOf(folder.pathOf("real/settings.plist")), "new");
}

TEST_F(FileManagerTest, WritingThroughALoopOfLinksFailsNamingThePath)
{
    const std::string link = folder.pathOf("a");
    std::filesystem::create_symlink(folder.pathOf("b"), link);
    // Closes the loop: a leads to b and b back to a, so following links without a limit would
    // never end.
    std::filesystem::create_symlink(link, folder.pathOf("b"));
    const platform::VoidResult written = FileManager::writeAtomically(Data::fromString("x"), link);
    ASSERT_FALSE(written.ok());
    EXPECT_THAT(written.error().description(), HasSubstr(link));
}

namespace {
// One row: the umask in force during the write, and the permission bits the new file must then
// have.
struct UmaskCase {
    mode_t umask;
    mode_t expected;
};

/// Sets the process's umask for the length of a scope.
class ScopedUmask {
public:
    // umask(2) returns the mask it replaces, so one call both sets the new mask and yields the one
    // to restore.
    explicit ScopedUmask(mode_t mask) : _previous(::umask(mask)) {}
    // Also runs when an ASSERT leaves the test early; the umask belongs to the whole process and
    // would otherwise affect later tests.
    ~ScopedUmask() { ::umask(_previous); }

private:
    mode_t _previous;
};
}  // namespace

class FileManagerUmaskTest : public FileManagerTest, public ::testing::WithParamInterface<UmaskCase> {};

TEST_P(FileManagerUmaskTest, ANewFileGetsTheUsualPermissionsLessTheUmask)
{
    const std::string path = folder.pathOf("new.plist");
    {
        // The inner scope limits the changed umask to the write, the only step that should depend
        // on it.
        const ScopedUmask mask(GetParam().umask);
        ASSERT_TRUE(FileManager::writeAtomically(Data::fromString("x"), path).ok());
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, GetParam().expected);
}

// The usual permissions are 0666 with the umask's bits taken away: 022 leaves 0644, 077 leaves
// 0600 and 002 leaves 0664.
INSTANTIATE_TEST_SUITE_P(Table, FileManagerUmaskTest,
                         ::testing::Values(UmaskCase{022, 0644}, UmaskCase{077, 0600}, UmaskCase{002, 0664}));

namespace {
/// The number of a process that has ended (and been reaped), so nothing runs under it.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    // _exit ends the child at once, without running the exit handlers or flushing the buffers it
    // inherited from the test process.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Waiting comes first because an ended child keeps its process number until it is reaped, and
    // would still seem to be there.
    return child;
}
}  // namespace

// A temporary file is recognised by a leading dot, the target's name, ".tmp-", the writer's
// process number and two more numbers. Each file here except the first breaks one condition: a
// living writer, a missing dot, a letter for a number, or being a folder.
TEST_F(FileManagerTest, RemovesOnlyTheTemporaryFilesOfWritersThatAreGone)
{
    const std::string dead = std::to_string(endedProcess());
    // The test's own process number is certain to be in use, so this file stands for a write still
    // going on.
    const std::string living = std::to_string(::getpid());
    folder.writeFile(".a.plist.tmp-" + dead + "-0-17", "stale");
    folder.writeFile(".a.plist.tmp-" + living + "-3-5", "being written");
    folder.writeFile(".hidden", "not ours");
    folder.writeFile("b.plist.tmp-" + dead + "-0-1", "no leading dot: not ours");
    folder.writeFile(".c.plist.tmp-" + dead + "-x-1", "not our pattern");
    folder.writeFile(".d.plist.tmp-" + dead + "-1-2/inside", "a folder is not a temporary file");
    folder.writeFile("a.plist", "kept");

    // The result counts the removed files; only the one ending in "-0-17" qualifies.
    EXPECT_EQ(FileManager::removeStaleTemporaryFiles(folder.path()), 1u);

    EXPECT_EQ(*FileManager::contentsOfFolder(folder.path()),
              (std::vector<std::string>{".a.plist.tmp-" + living + "-3-5", ".c.plist.tmp-" + dead + "-x-1",
                                        ".d.plist.tmp-" + dead + "-1-2", ".hidden", "a.plist", "b.plist.tmp-" + dead + "-0-1"}));
}

TEST_F(FileManagerTest, WritingAnEmptyFileWorks)
{
    // Starts with contents so that the size of 0 below shows a real replacement and not a skipped
    // write.
    const std::string path = folder.writeFile("empty", "something");
    ASSERT_TRUE(FileManager::writeAtomically(Data(), path).ok());
    EXPECT_EQ(FileManager::attributes(path)->sizeInBytes, 0u);
}

TEST_F(FileManagerTest, AFailedWriteNamesThePathAndLeavesTheFolderAlone)
{
    const std::string intoMissing = folder.pathOf("missing/list.plist");
    const std::string ontoFolder = folder.makeFolder("aFolder");
    // Two different failures: the parent folder is absent, and the target is itself a folder.
    for (const std::string& path : {intoMissing, ontoFolder}) {
        const platform::VoidResult written = FileManager::writeAtomically(Data::fromString("x"), path);
        ASSERT_FALSE(written.ok());
        EXPECT_THAT(written.error().description(), HasSubstr(path));
    }
    // Neither the missing parent nor a temporary file may appear, so a failed write has to clean
    // up after itself.
    EXPECT_EQ(*FileManager::contentsOfFolder(folder.path()), std::vector<std::string>{"aFolder"});
    EXPECT_TRUE(FileManager::contentsOfFolder(ontoFolder)->empty());
}
