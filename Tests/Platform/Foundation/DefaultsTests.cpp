/*
 * Exercises the settings store: factory values under stored ones, typed getters, observation, and
 * above all what happens to the preferences file. Most tests open a store on a path in a temporary
 * folder, change it, synchronize or close it, and open a second store on the same path to see what
 * really reached the disk. Others plant a damaged, foreign or oversized file first, or block the
 * folder, and check that the store goes on working. LogCapture counts the messages, so their
 * wording and number are part of what is tested.
 */
#include "Platform/Foundation/Defaults.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Reads the raw bytes, past the store; a file that cannot be opened gives an empty text.
std::string contentsOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class DefaultsTest : public ::testing::Test {
protected:
    // The folders on this path do not exist at first: the store makes them when it writes, but a
    // test that plants a file with std::ofstream has to create them itself.
    std::string settingsPath() const { return folder.path() + "/Library/Preferences/test.plist"; }
    qbtest::TemporaryFolder folder;
};

}  // namespace

TEST_F(DefaultsTest, StoredValuesShadowFactoryValuesAndRemovalBringsThemBack)
{
    auto defaults = make<Defaults>(settingsPath());
    defaults->registerDefaults({{"DJShowTapeOnVinyl", Value(true)}, {"DJRecordingFileType", Value(4)}});
    EXPECT_TRUE(defaults->boolForKey("DJShowTapeOnVinyl"));
    defaults->setBoolForKey(false, "DJShowTapeOnVinyl");
    EXPECT_FALSE(defaults->boolForKey("DJShowTapeOnVinyl"));
    // Removal drops only the stored false, so the registered true shows again; a key in neither
    // layer reads as none.
    defaults->removeObjectForKey("DJShowTapeOnVinyl");
    EXPECT_TRUE(defaults->boolForKey("DJShowTapeOnVinyl"));
    EXPECT_TRUE(defaults->objectForKey("NeverSet").isNone());
}

namespace {
// One row: a stored value and what each of the four typed getters should make of it.
struct CoercionCase {
    Value stored;
    std::int64_t integer;
    double real;
    bool boolean;
    std::string text;
};
}  // namespace

class DefaultsCoercionTest : public DefaultsTest, public ::testing::WithParamInterface<CoercionCase> {};

TEST_P(DefaultsCoercionTest, TypedGettersCoerce)
{
    auto defaults = make<Defaults>(settingsPath());
    // The value is set once and read through every getter, so the conversion happens on reading.
    defaults->setObjectForKey(GetParam().stored, "key");
    EXPECT_EQ(defaults->integerForKey("key"), GetParam().integer);
    EXPECT_DOUBLE_EQ(defaults->doubleForKey("key"), GetParam().real);
    EXPECT_EQ(defaults->boolForKey("key"), GetParam().boolean);
    EXPECT_EQ(defaults->stringForKey("key"), GetParam().text);
}

// The getters differ on purpose: 2.5 is cut to 2 as an integer, true reads as "1", and "YES" is a
// true boolean although it is 0 as a number. A value with no scalar form, such as an array, gives
// zero, false and an empty text.
INSTANTIATE_TEST_SUITE_P(Table, DefaultsCoercionTest,
                         ::testing::Values(CoercionCase{Value("12"), 12, 12.0, true, "12"}, CoercionCase{Value(2.5), 2, 2.5, true, "2.5"},
                                           CoercionCase{Value(true), 1, 1.0, true, "1"}, CoercionCase{Value("YES"), 0, 0.0, true, "YES"},
                                           CoercionCase{Value(ValueArray{}), 0, 0.0, false, ""}));

TEST_F(DefaultsTest, ValuesSurviveARestartThroughARealPreferencesFile)
{
    {
        auto defaults = make<Defaults>(settingsPath());
        defaults->setObjectForKey(Value(ValueDictionary{{"slot", Value("BCDelay")}}), "DJFXSlot1");
        defaults->setDoubleForKey(0.75, "DJCrossfaderCurve");
        // Synchronized explicitly, inside a scope that destroys this store before the next one
        // opens the file.
        EXPECT_TRUE(defaults->synchronize());
    }
    EXPECT_TRUE(FileManager::exists(settingsPath()));
    auto reopened = make<Defaults>(settingsPath());
    EXPECT_DOUBLE_EQ(reopened->doubleForKey("DJCrossfaderCurve"), 0.75);
    EXPECT_EQ(reopened->dictionaryForKey("DJFXSlot1").at("slot"), Value("BCDelay"));
}

TEST_F(DefaultsTest, TheFileIsAnXmlPropertyListAUserCanReadAndABinaryOneIsReadToo)
{
    {
        auto defaults = make<Defaults>(settingsPath());
        defaults->setDoubleForKey(0.75, "DJCrossfaderCurve");
        ASSERT_TRUE(defaults->synchronize());
    }
    const std::string written = contentsOf(settingsPath());
    // A match at position 0 means that the file starts with the XML declaration.
    EXPECT_EQ(written.rfind("<?xml", 0), 0u) << written;
    EXPECT_NE(written.find("<key>DJCrossfaderCurve</key>"), std::string::npos) << written;

    // A file an earlier quib wrote in the binary form.
    const Result<Data> binary = PropertyList::write(Value(ValueDictionary{{"DJVolume", Value(7)}}), PropertyList::Format::binary);
    ASSERT_TRUE(binary);
    ASSERT_TRUE(FileManager::writeAtomically(*binary, settingsPath()));
    {
        // This store changes only the recording type, yet its save rewrites the whole file as XML;
        // DJVolume must come along from the binary list.
        auto defaults = make<Defaults>(settingsPath());
        EXPECT_EQ(defaults->integerForKey("DJVolume"), 7);
        defaults->setIntegerForKey(8, "DJRecordingFileType");
        ASSERT_TRUE(defaults->synchronize());
    }
    EXPECT_EQ(contentsOf(settingsPath()).rfind("<?xml", 0), 0u);
    const auto reopened = make<Defaults>(settingsPath());
    EXPECT_EQ(reopened->integerForKey("DJVolume"), 7);
    EXPECT_EQ(reopened->integerForKey("DJRecordingFileType"), 8);
}

TEST_F(DefaultsTest, ChangesAreWrittenWithoutAnExplicitSynchronize)
{
    {
        auto defaults = make<Defaults>(settingsPath());
        defaults->setIntegerForKey(3, "DJRecordingFileType");
    }  // closing the store flushes what is pending
    // A fresh store has nothing but the file to read from, so the 3 can only have come from the
    // flush at closing.
    EXPECT_EQ(make<Defaults>(settingsPath())->integerForKey("DJRecordingFileType"), 3);
}

TEST_F(DefaultsTest, EachKeyIsObservableAlsoThroughAKeyPath)
{
    auto defaults = make<Defaults>(settingsPath());
    defaults->registerDefaults({{"DJShowTapeOnVinyl", Value(true)}});
    std::vector<Change> changes;
    Observation observation = defaults->observe("DJShowTapeOnVinyl", Observe::newValue | Observe::oldValue,
                                                [&](const Change& change) { changes.push_back(change); });
    defaults->setBoolForKey(false, "DJShowTapeOnVinyl");
    defaults->removeObjectForKey("DJShowTapeOnVinyl");
    // One change for the set and one for the removal. The old value of the first is the registered
    // true, and the removal reports that factory value as the new one rather than none.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].oldValue, Value(true));
    EXPECT_EQ(changes[0].newValue, Value(false));
    EXPECT_EQ(changes[1].newValue, Value(true));
}

TEST_F(DefaultsTest, RefusesValuesWithoutAPropertyListFormAndKeepsSaving)
{
    auto defaults = make<Defaults>(settingsPath());
    LogCapture log;
    // Three different reasons for refusal: a URL is no property list type, the byte E9 alone is
    // not valid UTF-8, and the date is not a number. The date sits inside an array, so the check
    // has to look into containers.
    defaults->setObjectForKey(Value(URL::fromString("https://example.org")), "url");
    defaults->setObjectForKey(Value(std::string("Caf\xE9")), "notText");
    defaults->setObjectForKey(Value(ValueArray{Value(Date::fromReferenceDate(std::nan("")))}), "badDate");
    EXPECT_TRUE(defaults->objectForKey("url").isNone());
    EXPECT_TRUE(defaults->objectForKey("notText").isNone());
    EXPECT_TRUE(defaults->objectForKey("badDate").isNone());
    EXPECT_EQ(log.count("Error: the settings cannot store"), 3u);
    // An ordinary change must still be saved, which shows that no refused value stayed behind to
    // spoil the write.
    defaults->setIntegerForKey(1, "k");
    EXPECT_TRUE(defaults->synchronize());
}

TEST_F(DefaultsTest, AnUnreadableFileIsKeptAsideNotOverwritten)
{
    FileManager::createFolder(folder.path() + "/Library/Preferences");
    // Starts like a binary property list but has no valid body. The temporary stream closes at the
    // end of the statement, so the text is on disk before the store opens it.
    std::ofstream(settingsPath()) << "bplist00 this is not a property list";
    LogCapture log;
    auto defaults = make<Defaults>(settingsPath());
    EXPECT_TRUE(log.contains("Error: could not read the settings"));
    EXPECT_TRUE(FileManager::exists(settingsPath() + ".unreadable-1"));
    defaults->setIntegerForKey(1, "k");
    // With the bad file moved away, the store can write a new one at the usual path.
    EXPECT_TRUE(defaults->synchronize());
}

// A settings file far longer than settings ever are is refused before it is read, named in the
// error, and kept aside like any other unreadable one.
TEST_F(DefaultsTest, ASettingsFileTooLongToBeSettingsIsKeptAsideUnread)
{
    // 64 shifted by 20 is 67,108,864 bytes, or 64 MiB; being sparse, the file takes up hardly any
    // disk space.
    folder.writeSparseFile("Library/Preferences/test.plist", std::uint64_t{64} << 20);
    LogCapture log;
    auto defaults = make<Defaults>(settingsPath());
    // The path is expected twice, once from the store's own message and once from the error that
    // follows it.
    EXPECT_EQ(log.count("Error: could not read the settings at " + settingsPath() + ": " + settingsPath()), 1u)
        << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(FileManager::exists(settingsPath() + ".unreadable-1"));
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
}

TEST_F(DefaultsTest, ALockFreeBooleanFollowsSetsRemovalsAndRegistrations)
{
    auto defaults = make<Defaults>(settingsPath());
    // The handle is taken before the key has any value, reads as false, and must then follow every
    // later change without being fetched again.
    const Defaults::BoolSetting circle = defaults->boolSetting("DJSortKeysInCircleOfFifth");
    EXPECT_FALSE(circle.value());
    defaults->registerDefaults({{"DJSortKeysInCircleOfFifth", Value(true)}});
    EXPECT_TRUE(circle.value());
    defaults->setBoolForKey(false, "DJSortKeysInCircleOfFifth");
    EXPECT_FALSE(circle.value());
    defaults->setObjectForKey(Value("YES"), "DJSortKeysInCircleOfFifth");
    // Compared with the ordinary getter rather than a literal, since the point is that both coerce
    // a text alike.
    EXPECT_EQ(circle.value(), defaults->boolForKey("DJSortKeysInCircleOfFifth"));
    // Set to false first, so that the removal has a visible change to make.
    defaults->setBoolForKey(false, "DJSortKeysInCircleOfFifth");
    defaults->removeObjectForKey("DJSortKeysInCircleOfFifth");
    EXPECT_TRUE(circle.value());  // the factory value shows again
    EXPECT_TRUE(defaults->boolSetting("DJSortKeysInCircleOfFifth").value());  // a second handle starts in step
}

TEST_F(DefaultsTest, EachUnreadableFileIsKeptAsideUpToTheNewestThree)
{
    FileManager::createFolder(folder.path() + "/Library/Preferences");
    for (int start = 1; start <= 5; ++start) {
        std::ofstream(settingsPath()) << "bplist00 broken number " << start;
        // The temporary store opens the broken file, moves it aside and is gone at the end of the
        // statement, which leaves the path free for the next round.
        make<Defaults>(settingsPath());
    }
    // Numbers keep rising instead of being reused: after five starts 1 and 2 have been deleted and
    // 3 to 5 remain. As the whole folder is compared, this also shows that no settings file or
    // temporary file is left.
    const std::vector<std::string> expected{"test.plist.unreadable-3", "test.plist.unreadable-4", "test.plist.unreadable-5"};
    EXPECT_EQ(*FileManager::contentsOfFolder(folder.path() + "/Library/Preferences"), expected);
    for (int number = 3; number <= 5; ++number) {
        const std::string kept = settingsPath() + ".unreadable-" + std::to_string(number);
        // The number in the text matches the number in the name, so no kept file was overwritten
        // by a later one.
        EXPECT_EQ(contentsOf(kept), "bplist00 broken number " + std::to_string(number)) << kept;
    }
}

TEST_F(DefaultsTest, AStoredTextThatIsNotUtf8IsRepairedOnReadingSoLaterChangesAreSaved)
{
    // Written by another program: a Latin-1 name, not UTF-8.
    folder.writeFile("Library/Preferences/test.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                     "<key>DJDeckName</key><string>Caf\xE9</string><key>DJVolume</key><integer>7</integer></dict></plist>");
    LogCapture log;
    {
        auto defaults = make<Defaults>(settingsPath());
        EXPECT_EQ(log.count("not valid UTF-8"), 1u);
        // The invalid byte E9 becomes U+FFFD, the replacement character, which is EF BF BD in
        // UTF-8.
        EXPECT_EQ(defaults->stringForKey("DJDeckName"), "Caf\xEF\xBF\xBD");
        // Changes another key, as saving it writes the repaired name along with it; unrepaired,
        // that name could not be written as text.
        defaults->setIntegerForKey(8, "DJVolume");
        EXPECT_TRUE(defaults->synchronize());
    }
    auto reopened = make<Defaults>(settingsPath());
    EXPECT_EQ(reopened->integerForKey("DJVolume"), 8);
    EXPECT_EQ(reopened->stringForKey("DJDeckName"), "Caf\xEF\xBF\xBD");
    EXPECT_FALSE(log.contains("could not write"));
}

TEST_F(DefaultsTest, AStoredValueThatCannotBeWrittenAgainIsDroppedOnReading)
{
    // A binary list whose one date is not a number: readable, but with no form to write back.
    const std::vector<std::uint8_t> list{'b', 'p', 'l', 'i', 's', 't', '0', '0',
                                         0xD2, 1, 2, 3, 4,                           // {"k": 7, "when": NaN}
                                         0x51, 'k', 0x54, 'w', 'h', 'e', 'n', 0x10, 7,
                                         0x33, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0,
                                         8, 13, 15, 20, 22,                          // offsets
                                         0, 0, 0, 0, 0, 0, 1, 1,
                                         0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 31};
    FileManager::createFolder(folder.path() + "/Library/Preferences");
    // Written as raw bytes, because the store itself refuses such a date and so could not produce
    // this file.
    ASSERT_TRUE(FileManager::writeAtomically(Data(list), settingsPath()));
    LogCapture log;
    auto defaults = make<Defaults>(settingsPath());
    // Only the entry that cannot be written is lost; its neighbour is still read, and the log
    // names the dropped key.
    EXPECT_EQ(defaults->integerForKey("k"), 7);
    EXPECT_TRUE(defaults->objectForKey("when").isNone());
    EXPECT_EQ(log.count("\"when\""), 1u);
    defaults->setIntegerForKey(8, "k");
    EXPECT_TRUE(defaults->synchronize());
}

TEST_F(DefaultsTest, AFailedWriteKeepsTheValuesAndSaysSoOnceUntilAWriteSucceeds)
{
    // The preferences "folder" is a plain file, so no write can succeed until it goes.
    const std::string blocker = folder.writeFile("blocked", "not a folder");
    // A path below a plain file, so the store cannot create the folder it needs.
    const std::string path = blocker + "/test.plist";
    auto defaults = make<Defaults>(path);
    LogCapture log;
    defaults->setIntegerForKey(1, "DJVolume");
    EXPECT_FALSE(defaults->synchronize());
    defaults->setIntegerForKey(2, "DJVolume");
    EXPECT_FALSE(defaults->synchronize());
    // No change since the last attempt, yet this fails too: a failed write leaves the changes
    // pending instead of counting them as saved.
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(defaults->integerForKey("DJVolume"), 2);
    // Three failed attempts, but a single message.
    EXPECT_EQ(log.count("could not write the settings"), 1u);

    ASSERT_TRUE(FileManager::remove(blocker));
    // With the blocker gone, the store makes the folder and writes the newest value, 2, without a
    // further change; the recovery is logged once.
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(log.count("written to " + path + " again"), 1u);
    EXPECT_EQ(make<Defaults>(path)->integerForKey("DJVolume"), 2);
}

TEST_F(DefaultsTest, StartingRemovesTheTemporaryFilesOfAWriterThatDied)
{
    // Makes a process id that belongs to nobody: the child ends at once and waitpid reaps it. It
    // leaves through _exit, so it does not run the exit handlers or flush the buffers it inherited
    // from the test program.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The file name carries the dead child's id, which marks the file as a leftover and not one
    // that a running writer still needs.
    const std::string stale = folder.writeFile("Library/Preferences/.test.plist.tmp-" + std::to_string(child) + "-0-9", "half");
    auto defaults = make<Defaults>(settingsPath());
    EXPECT_FALSE(FileManager::exists(stale));
}

TEST_F(DefaultsTest, SafeFromSeveralThreads)
{
    auto defaults = make<Defaults>(settingsPath());
    std::vector<std::thread> threads;
    // Four threads write a key each while also reading the whole store, so reads and writes
    // overlap. The index is captured by value because the loop goes on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                defaults->setIntegerForKey(i, "key" + std::to_string(t));
                (void)defaults->dictionaryRepresentation();
            }
        });
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(defaults->synchronize());
    auto reopened = make<Defaults>(settingsPath());
    // Each thread counts from 0 to 199, so 199 is the last value its key can hold once all have
    // been joined.
    for (int t = 0; t < 4; ++t) EXPECT_EQ(reopened->integerForKey("key" + std::to_string(t)), 199);
}

TEST_F(DefaultsTest, KeyPathThroughTheStoreReadsAndObservesASetting)
{
    auto defaults = make<Defaults>(settingsPath());
    defaults->registerDefaults({{"DJShowTapeOnVinyl", Value(true)}});
    auto root = make<MutableDictionary>();
    // The store is put into a dictionary as a value, so the key path first finds the store and
    // then asks it for the setting.
    root->setObjectForKey(Value(defaults), "userDefaults");
    EXPECT_EQ(root->valueForKeyPath("userDefaults.DJShowTapeOnVinyl"), Value(true));
    std::vector<Value> seen;
    Observation observation =
        root->observe("userDefaults.DJShowTapeOnVinyl", Observe::newValue, [&](const Change& change) { seen.push_back(change.newValue); });
    defaults->setBoolForKey(false, "DJShowTapeOnVinyl");
    // Just the one change is seen: the registered true was there before observing began and is not
    // reported.
    EXPECT_EQ(seen, std::vector<Value>{Value(false)});
}
