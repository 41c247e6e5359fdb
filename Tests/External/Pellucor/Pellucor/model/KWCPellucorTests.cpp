/*
 * Checks how the library sends a URI to one of its media sources, how it finds a source by
 * identifier, and how the shared instance is replaced. TestLibrary supplies the sources, and the
 * test sources record what they were asked so that the routing can be seen. The shared instance is
 * state that outlives a test, so the fixture clears it after each one.
 */
#include "Pellucor/model/KWCPellucor.h"

#include "External/Pellucor/PellucorTestObjects.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

/// A library with the sources a test gives it.
class TestLibrary : public KWCPellucor {
public:
    explicit TestLibrary(std::vector<Ref<KWCMediaSource>> sources)
    {
        // Keyed by the source's own identifier, the same text that serves as the scheme of its
        // URIs.
        for (auto& source : sources) _sources.emplace(source->identifier(), source);
    }
    const MediaSources& mediaSources() const override { return _sources; }

private:
    MediaSources _sources;
};

class KWCPellucorTest : public ::testing::Test {
protected:
    // Without this a library installed by one test would still be there for the next, and the
    // check for no shared library at the start of a test could fail.
    void TearDown() override { KWCPellucor::setSharedPellucor(nullptr); }
};

TEST_F(KWCPellucorTest, RoutesByTheExactSchemeAndPassesTheWholeURI)
{
    const auto videos = make<qbtest::TestMediaSource>("videos"), music = make<qbtest::TestMediaSource>("com.apple.iTunes");
    videos->answer = qbtest::makeObject("photos:AB-12/L0/001");
    const auto library = make<TestLibrary>(std::vector<Ref<KWCMediaSource>>{videos, music});

    // The scheme ends at the first colon, so "videos" picks the source. The rest may hold more
    // colons, and the source is handed the full text, scheme included.
    EXPECT_EQ(library->mediaObjectForURI(URL::fromString("videos:photos:AB-12/L0/001")), videos->answer);
    EXPECT_EQ(videos->askedIdentifier, "videos:photos:AB-12/L0/001");
    library->mediaObjectForURI(URL::fromString("com.apple.iTunes:4242"));
    EXPECT_EQ(music->askedIdentifier, "com.apple.iTunes:4242");

    // Cleared so that the empty value checked below shows the source was not asked again.
    music->askedIdentifier.clear();
    EXPECT_EQ(library->mediaObjectForURI(URL::fromString("com.apple.itunes:4242")), nullptr);  // another scheme
    EXPECT_EQ(music->askedIdentifier, "");
    EXPECT_EQ(library->mediaObjectForURI(URL::fromString("spotify:track:1")), nullptr);
    EXPECT_EQ(library->mediaObjectForURI(URL()), nullptr);
}

TEST_F(KWCPellucorTest, LooksSourcesUpByIdentifier)
{
    const auto videos = make<qbtest::TestMediaSource>("videos");
    const auto library = make<TestLibrary>(std::vector<Ref<KWCMediaSource>>{videos});
    EXPECT_EQ(library->mediaSourceForIdentifier("videos"), videos);
    EXPECT_EQ(library->mediaSourceForIdentifier(""), nullptr);
    // The match is exact, upper and lower case included.
    EXPECT_EQ(library->mediaSourceForIdentifier("Videos"), nullptr);
    EXPECT_TRUE(make<KWCPellucor>()->mediaSources().empty());
}

TEST_F(KWCPellucorTest, ASecondInstalledLibraryReleasesTheFirst)
{
    EXPECT_EQ(KWCPellucor::sharedLibrary(), nullptr);
    // Weak references watch the lifetimes without extending them. Once the inner block ends, the
    // shared slot is what keeps the first library alive, and that library keeps its source.
    Weak<KWCPellucor> first;
    Weak<KWCMediaSource> firstSource;
    {
        const auto source = make<qbtest::TestMediaSource>("videos");
        const auto library = make<TestLibrary>(std::vector<Ref<KWCMediaSource>>{source});
        first = Weak<KWCPellucor>(library);
        firstSource = Weak<KWCMediaSource>(source);
        KWCPellucor::setSharedPellucor(library);
    }
    EXPECT_FALSE(first.expired());
    const auto second = make<TestLibrary>(std::vector<Ref<KWCMediaSource>>{});
    KWCPellucor::setSharedPellucor(second);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(firstSource.expired());
    EXPECT_EQ(KWCPellucor::sharedLibrary(), second);
    KWCPellucor::setSharedPellucor(nullptr);
    EXPECT_EQ(KWCPellucor::sharedLibrary(), nullptr);
}

}  // namespace
