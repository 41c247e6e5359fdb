/*
 * Runs searches against one media index shared by the whole binary and checks what comes back:
 * which files, in which order, with which scores, and how often the caller is told. Most tests
 * build a source over some root folders, start a search and turn the main loop until a recorder
 * has noted the answer in an Outcome. Others drive the search operation directly, to see its state
 * between start, cancel and finish. The index is only read, so tests can run in any order, but
 * each needs its own source because a new search replaces the one before on the same source.
 */
#include "Pellucor/sources/KWCFileSystemFileSearchOperation.h"

#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"
#include "Pellucor/sources/KWCFileSystemFolderGroup.h"
#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Pellucor/sources/KWCFileSystemSource.h"
#include "Platform/Foundation/UniformType.h"
#include "Platform/Media/MediaLibrary.h"
#include "Support/IndexedMediaLibrary.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

/// The program's documents with an inbox, a crate and a folder whose name begins like the
/// inbox's, and a music folder, indexed once for the binary.
const qbtest::IndexedMediaLibrary& indexedSearchLibrary()
{
    // Several titles differ from their file names on purpose. The percent sign and the quotation
    // marks occur only in titles, so finding pure.mp3 by "100%" shows that the title was matched.
    const auto titled = [](const char* title) { return qbtest::TaggedAudioFiles::Tags{title, "Ana", "", "", "", 0, 0}; };
    // The index stays for the binary's life.
    static const auto* indexed = new qbtest::IndexedMediaLibrary({{"Documents/Inbox/sunrise.mp3", titled("Sunrise")},
                                                                  {"Documents/Inbox/sunset.m4a", titled("Sunset")},
                                                                  {"Documents/Inbox/pure.mp3", titled("100% Pure")},
                                                                  {"Documents/Inbox/ab.mp3", titled("a_b")},
                                                                  {"Documents/Inbox/axb.mp3", titled("axb")},
                                                                  {"Documents/Inbox/quote.mp3", titled("Say \"Hi\"")},
                                                                  {"Documents/Inbox2/sunny.mp3", titled("Sunny")},
                                                                  {"Documents/Crates/sundown.mp3", titled("Sundown")},
                                                                  {"Music/sunday.mp3", titled("Sunday")}});
    return *indexed;
}

// What a recorder has seen of one search. Each call overwrites the last three fields and only the
// count adds up, so a test that cares about repeated answers must check calls. Null results mean
// the search gave no group, or has not answered yet.
struct Outcome {
    int calls = 0;
    bool finished = false;
    std::string term;
    Ref<KWCMediaGroup> results;
};

// Builds sources over the shared index and runs searches on them. A source gets the media library
// before its root folders, and roots are written relative to the indexed folder.
class KWCFileSystemFileSearchTest : public ::testing::Test {
protected:
    Ref<KWCFileSystemSource> makeSource(std::vector<std::string> roots,
                                        std::set<std::string> types = {std::string(UniformType::kMP3), std::string(UniformType::kM4AAudio)})
    {
        auto source = make<KWCFileSystemSource>(std::move(types), false);
        source->setMediaLibrary(indexedSearchLibrary().library());
        for (const std::string& root : roots) source->addRootFolderURL(URL::fileURL(indexedSearchLibrary().folder().pathOf(root)));
        return source;
    }
    // The block keeps a reference to the outcome, so the outcome must outlive every answer the
    // search may still give. The error is not recorded.
    static KWCMediaSource::SearchProgressBlock recorder(Outcome& outcome)
    {
        return [&outcome](const std::string& term, bool finished, const std::optional<Error>&, const Ref<KWCMediaGroup>& results) {
            ++outcome.calls;
            outcome.finished = finished;
            outcome.term = term;
            outcome.results = results;
        };
    }
    /// The names of the files a search of `term` finds.
    std::vector<std::string> found(KWCFileSystemSource& source, const std::string& term)
    {
        Outcome outcome;
        source.searchMediaObjects(term, recorder(outcome));
        // The answer needs a turning main loop, so this waits instead of reading at once. If none
        // comes in time the expectation fails and the function goes on, returning an empty list.
        EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return outcome.calls > 0; }));
        std::vector<std::string> names;
        if (outcome.results && outcome.results->mediaObjects())
            for (const auto& object : *outcome.results->mediaObjects()) names.push_back(object->URL().lastPathComponent());
        // Empty for a null group, for a group without a list and for an empty list alike, so tests
        // that expect no names do not tell these apart.
        return names;
    }
};

TEST_F(KWCFileSystemFileSearchTest, ScoresFallByOneNthInResultOrder)
{
    const auto source = makeSource({"Documents/Inbox", "Documents/Crates"});
    Outcome outcome;
    source->searchMediaObjects("sun", recorder(outcome));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.term, "sun");
    const auto* results = dynamic_cast<KWCMediaObjectSearchResultsGroup*>(outcome.results.get());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->typeIdentifier(), KWCFileSystemSearchResultsGroupTypeIdentifier);
    EXPECT_EQ(results->presentationClass(), &KWCMediaGroupMediaObjectsPresentation::staticClassInfo());
    EXPECT_TRUE(results->isLoaded());
    EXPECT_EQ(results->source(), source);
    ASSERT_EQ(results->scores().size(), 3U);
    // With n results, the one at index i scores 1 - i/n. Here n is 3, which gives 1, 2/3 and 1/3,
    // compared after narrowing the stored double to float.
    const float expected[] = {1.0F, 0.6666667F, 0.33333334F};
    // sundown.mp3 comes first although its folder was added as the second root, so results are not
    // grouped by root. sunny.mp3 and sunday.mp3 also match the word but lie outside both roots.
    const char* names[] = {"sundown.mp3", "sunrise.mp3", "sunset.m4a"};
    for (std::size_t i = 0; i < 3; ++i) {
        const ValueDictionary& entry = results->scores()[i].asDictionary();
        EXPECT_EQ(static_cast<float>(entry.at(std::string(KWCMediaObjectSearchScoreKey)).toDouble()), expected[i]);
        const auto object = entry.at(std::string(KWCMediaObjectSearchResultKey)).as<KWCFileSystemMediaObject>();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->URL().lastPathComponent(), names[i]);
        EXPECT_EQ(object->mediaSource(), source);
    }
}

TEST_F(KWCFileSystemFileSearchTest, LooksOnlyBelowTheRootFoldersAtFilesOfExactlyTheAllowedTypes)
{
    // Inbox2 shares the leading characters of Inbox, so a plain prefix test on paths would wrongly
    // add sunny.mp3 here.
    EXPECT_EQ(found(*makeSource({"Documents/Inbox"}), "sun"), (std::vector<std::string>{"sunrise.mp3", "sunset.m4a"}));
    EXPECT_EQ(found(*makeSource({"Documents/Inbox"}, {std::string(UniformType::kMP3)}), "sun"), (std::vector<std::string>{"sunrise.mp3"}));
    // MP3 and M4A files both conform to the general audio type, yet neither is found: the allowed
    // types are compared for equality, not conformance.
    EXPECT_EQ(found(*makeSource({"Documents/Inbox"}, {std::string(UniformType::kAudio)}), "sun"), std::vector<std::string>{});
    // The file lies one folder further down, so a root covers its whole subtree and not just its
    // direct files.
    EXPECT_EQ(found(*makeSource({"Documents"}), "sunny"), (std::vector<std::string>{"sunny.mp3"}));
    EXPECT_EQ(found(*makeSource({"Music"}), "sun"), (std::vector<std::string>{"sunday.mp3"}));
    EXPECT_EQ(found(*makeSource({"Elsewhere"}), "sun"), std::vector<std::string>{});
}

// One row of the table below: a test name suffix, the raw term as typed, and the files it should
// find in the inbox.
struct TermCase {
    const char* name;
    const char* term;
    std::vector<std::string> expected;
};

class KWCFileSystemFileSearchTermTest : public KWCFileSystemFileSearchTest, public ::testing::WithParamInterface<TermCase> {};

TEST_P(KWCFileSystemFileSearchTermTest, TakesEveryWordLiterallyAndDropsEmptyOnes)
{
    // Both searches use the same source, so the second also shows that a strange term does not
    // spoil later ones.
    const auto source = makeSource({"Documents/Inbox"});
    EXPECT_EQ(found(*source, GetParam().term), GetParam().expected);
    // Whatever the term held, the index still answers as before.
    EXPECT_EQ(found(*source, "sunrise"), (std::vector<std::string>{"sunrise.mp3"}));
}

// If the underscore stood for any character, "a_b" would find axb.mp3 too. "sun  rise" becomes two
// words that must both match, which leaves out sunset.m4a, and "rise" is found inside a word. A
// star alone or blanks leave no word at all, and then nothing is found rather than everything.
INSTANTIATE_TEST_SUITE_P(Table, KWCFileSystemFileSearchTermTest,
                         ::testing::Values(TermCase{"Percent", "100%", {"pure.mp3"}},
                                           TermCase{"Underscore", "a_b", {"ab.mp3"}},
                                           TermCase{"Quote", "\"", {"quote.mp3"}},
                                           TermCase{"StarAlone", "*", {}},
                                           TermCase{"TrailingStar", "sunr*", {"sunrise.mp3"}},
                                           TermCase{"DoubledSpace", "sun  rise", {"sunrise.mp3"}},
                                           TermCase{"Statement", "'; drop table items; --", {}},
                                           TermCase{"Blank", "   ", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KWCFileSystemFileSearchWordsTest, StarsAndWhiteSpaceSeparateWordsAndEmptyOnesAreDropped)
{
    // The trailing star is surrounded by separators and yields no word of its own, so only "sun"
    // and "rise" remain, in the order typed.
    EXPECT_EQ(KWCFileSystemFileSearchOperation::searchWords("  sun  rise * "), (std::vector<std::string>{"sun", "rise"}));
    EXPECT_EQ(KWCFileSystemFileSearchOperation::searchWords("a*b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(KWCFileSystemFileSearchOperation::searchWords("**").empty());
    EXPECT_TRUE(KWCFileSystemFileSearchOperation::searchWords("").empty());
}

TEST_F(KWCFileSystemFileSearchTest, WithoutRootFoldersASearchEndsWithoutResults)
{
    const auto source = makeSource({});
    Outcome outcome;
    source->searchMediaObjects("sun", recorder(outcome));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.results, nullptr);

    // Run directly, the operation has finished by the time start() returns. No media library is
    // set and the main loop is not turned, so an empty root list must end it before either is
    // needed.
    const auto operation = make<KWCFileSystemFileSearchOperation>(std::vector<URL>{}, std::set<std::string>{}, "sun", source);
    operation->start();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(operation->searchResults(), nullptr);
}

TEST_F(KWCFileSystemFileSearchTest, ANewSearchCancelsTheOneBeforeAndOnlyItAnswers)
{
    const auto source = makeSource({"Documents/Inbox"});
    Outcome first;
    Outcome second;
    source->searchMediaObjects("sunrise", recorder(first));
    // Held here so that the first operation can still be examined once the second search has taken
    // its place.
    const Ref<Operation> replaced = source->searchOperation();
    source->searchMediaObjects("sunset", recorder(second));
    EXPECT_TRUE(replaced->isCancelled());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return second.calls > 0; }));
    KWCFileSystemSource::queue()->waitUntilAllOperationsAreFinished();
    // The condition is never true, so the loop turns for the full 20 milliseconds. An answer still
    // queued from the first search would arrive now and be counted.
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.term, "sunset");
}

TEST_F(KWCFileSystemFileSearchTest, ACancelledSearchFinishesAtOnceAndGivesNoResults)
{
    const auto source = makeSource({"Documents/Inbox"});
    const auto operation = make<KWCFileSystemFileSearchOperation>(std::vector<URL>{URL::fileURL(indexedSearchLibrary().folder().pathOf("Documents"))},
                                                                  std::set<std::string>{}, "sun", source);
    operation->setMediaLibrary(indexedSearchLibrary().library());
    // The index has answered; its results wait for the main thread, which does not turn yet.
    std::thread searching([&] { operation->start(); });
    // After the join, start() has returned on the other thread, yet the operation still counts as
    // executing because its results have not been delivered.
    searching.join();
    EXPECT_TRUE(operation->isExecuting());
    operation->cancel();
    EXPECT_TRUE(operation->isFinished());
    // Turning the loop lets the waiting delivery run after the cancel. It must leave the results
    // null.
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(operation->searchResults(), nullptr);
}

}  // namespace
