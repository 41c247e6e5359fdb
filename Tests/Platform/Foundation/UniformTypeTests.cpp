/*
 * Checks the mapping from file extensions and paths to uniform type identifiers, and the
 * conformance relation between those types. Conformance is a walk from a type up through its
 * ancestors, so the tests ask in both directions and across separate branches. The path cases use
 * real entries in a temporary folder, because a folder has to be told from a file.
 */
#include "Platform/Foundation/UniformType.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using platform::UniformType;

namespace {

struct ExtensionCase {
    const char* extension;
    const char* type;
    bool audio;
    bool movie;
};

class UniformTypeExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(UniformTypeExtensionTest, NamesTheTypeAndItsKinds)
{
    const std::string type = UniformType::forFileExtension(GetParam().extension);
    EXPECT_EQ(type, GetParam().type);
    EXPECT_EQ(UniformType::conformsTo(type, UniformType::kAudio), GetParam().audio);
    EXPECT_EQ(UniformType::conformsTo(type, UniformType::kMovie), GetParam().movie);
    // Holds for each row, including the fallback type: whatever the extension, the result is a
    // type that the tree knows.
    EXPECT_TRUE(UniformType::conformsTo(type, UniformType::kItem));
}

// Extensions are matched without regard to case, so "MP3" and "mp3" agree. An unknown or empty
// extension gives "public.data", which is neither audio nor movie.
INSTANTIATE_TEST_SUITE_P(Table, UniformTypeExtensionTest,
                         ::testing::Values(ExtensionCase{"mp3", "public.mp3", true, false},
                                           ExtensionCase{"MP3", "public.mp3", true, false},
                                           ExtensionCase{"m4a", "com.apple.m4a-audio", true, false},
                                           ExtensionCase{"wav", "com.microsoft.waveform-audio", true, false},
                                           ExtensionCase{"aif", "public.aiff-audio", true, false},
                                           ExtensionCase{"flac", "org.xiph.flac", true, false},
                                           ExtensionCase{"ogg", "org.xiph.ogg-audio", true, false},
                                           ExtensionCase{"mov", "com.apple.quicktime-movie", false, true},
                                           ExtensionCase{"mp4", "public.mpeg-4", false, true},
                                           ExtensionCase{"m4v", "com.apple.m4v-video", false, true},
                                           ExtensionCase{"png", "public.png", false, false},
                                           ExtensionCase{"xyz", "public.data", false, false},
                                           ExtensionCase{"", "public.data", false, false}));

TEST(UniformTypeTest, ConformanceFollowsTheTreeUpwardsOnly)
{
    EXPECT_TRUE(UniformType::conformsTo("public.mp3", "public.audiovisual-content"));
    EXPECT_TRUE(UniformType::conformsTo("public.mp3", "public.data"));
    EXPECT_TRUE(UniformType::conformsTo("public.video", "public.movie"));
    EXPECT_FALSE(UniformType::conformsTo("public.audio", "public.mp3"));
    // Folders and data are separate branches that both lie under "public.item", so a folder
    // conforms to the item type but not to data.
    EXPECT_FALSE(UniformType::conformsTo("public.folder", "public.data"));
    EXPECT_TRUE(UniformType::conformsTo("public.folder", "public.item"));
    // A type outside the tree has no ancestors: it conforms to itself and not even to
    // "public.item".
    EXPECT_TRUE(UniformType::conformsTo("org.example.unknown", "org.example.unknown"));
    EXPECT_FALSE(UniformType::conformsTo("org.example.unknown", "public.item"));
    EXPECT_EQ(UniformType::preferredFileExtension("com.apple.m4a-audio"), "m4a");
    // A general type such as audio stands for many formats, so it has no extension to prefer and
    // gives an empty string.
    EXPECT_EQ(UniformType::preferredFileExtension("public.audio"), "");
}

TEST(UniformTypeTest, AFolderIsAFolderWhateverItsName)
{
    const qbtest::TemporaryFolder folder;
    const std::string songs = folder.makeFolder("Songs.mp3");
    // What is on disk decides before the name does; by extension alone this folder would be
    // "public.mp3". For the regular file below, the name decides and the content "x" does not
    // matter.
    EXPECT_EQ(UniformType::forPath(songs), "public.folder");
    EXPECT_EQ(UniformType::forPath(folder.writeFile("a.MOV", "x")), "com.apple.quicktime-movie");
}

}  // namespace
