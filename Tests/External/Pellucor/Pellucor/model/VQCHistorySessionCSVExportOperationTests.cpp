// A played set as a CSV file: the plain case byte for byte, tricky titles read back by
// Python's own CSV reader, formulas kept from running, cancellation and a missing folder.
#include "Pellucor/model/VQCHistorySessionCSVExportOperation.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Support/HostListFakes.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace csvexporttests {

using namespace platform;
using qbtest::makeFakeSession;
using qbtest::makeFakeTrack;

/// 2026-03-01 21:05:09 in a time zone one hour ahead of UTC.
const Date kNineOhFivePM = Date::from1970(1772395509.0);

// An unreadable file gives a marker text instead of an empty string, so it cannot pass for an
// empty file in a comparison. The length is given explicitly, which keeps zero bytes in the
// content.
std::string fileText(const std::string& path)
{
    const Result<Data> bytes = FileManager::readFile(path);
    if (!bytes) return "<unreadable>";
    return std::string(reinterpret_cast<const char*>(bytes.value().bytes()), bytes.value().length());
}

// Runs the export directly on the calling thread, so the operation is already finished when it is
// returned.
Ref<VQCHistorySessionCSVExportOperation> exportTo(const Ref<Object>& session, const std::string& path)
{
    auto operation = make<VQCHistorySessionCSVExportOperation>(session, path);
    operation->exportSession();
    return operation;
}

// The start time is written in UTC, so the 21:05 of the sample date appears as 20:05 with a Z. The
// third track has no title, artist, path, deck or date, and each of these becomes an empty quoted
// field, with deck 0 written as empty too.
TEST(CSVExportTest, APlainSetIsWrittenAsTheHandMadeFileAndCountsItsProgress)
{
    const qbtest::TemporaryFolder folder;
    const auto session = makeFakeSession("Friday", {makeFakeTrack("Alder", "Ana", "/music/alder.mp3", 1, Value(kNineOhFivePM)),
                                                    makeFakeTrack("Birch", "", "/music/birch.mp3", 2, Value(kNineOhFivePM)),
                                                    makeFakeTrack("", "", "", 0)});
    const auto operation = exportTo(session, folder.pathOf("Friday.csv"));
    EXPECT_FALSE(operation->error());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(fileText(folder.pathOf("Friday.csv")),
              "\"Name\",\"Artist\",\"URL\",\"Start Time\",\"Deck\"\n"
              "\"Alder\",\"Ana\",\"file:///music/alder.mp3\",\"2026-03-01T20:05:09Z\",\"1\"\n"
              "\"Birch\",\"\",\"file:///music/birch.mp3\",\"2026-03-01T20:05:09Z\",\"2\"\n"
              "\"\",\"\",\"\",\"\",\"\"\n");
    // The progress counts tracks, and the header line is not one of its units.
    EXPECT_EQ(operation->progress()->totalUnitCount(), 3);
    EXPECT_EQ(operation->progress()->completedUnitCount(), 3);

    // A set without tracks gives the header alone; a second export replaces the file.
    EXPECT_FALSE(exportTo(makeFakeSession("Friday"), folder.pathOf("Friday.csv"))->error());
    EXPECT_EQ(fileText(folder.pathOf("Friday.csv")), VQCHistorySessionCSVExportOperation::kHeaderLine);
}

/// The rows Python's csv module reads from `path`, each field as it reads it.
std::vector<std::vector<std::string>> rowsReadByPython(const std::string& path)
{
    // Each field travels as hex because its own line breaks and spaces would otherwise split the
    // output read below, and an empty field is sent as "-" so that it is not lost between the
    // spaces. Opening with newline="" leaves line breaks for the csv module to interpret. The path
    // is put in single quotes and so must not contain one.
    const std::string command = "/usr/bin/python3 -c 'import csv,sys\n"
                                "with open(sys.argv[1], newline=\"\", encoding=\"utf-8\") as f:\n"
                                "    for row in csv.reader(f):\n"
                                "        print(\" \".join(field.encode().hex() or \"-\" for field in row))' '" +
                                path + "'";
    std::vector<std::vector<std::string>> rows;
    FILE* pipe = popen(command.c_str(), "r");
    // No rows come back if the command cannot start, and the caller's check of the row count then
    // fails.
    if (!pipe) return rows;
    char line[65536];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string hex; words >> hex;) {
            std::string field;
            // Two hex digits make one byte, so "4869" becomes "Hi". A lone "-" skips the loop and
            // leaves the field empty.
            for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) field += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            row.push_back(field);
        }
        rows.push_back(row);
    }
    pclose(pipe);
    return rows;
}

// Reading the file with an independent parser shows that quotes, commas, line breaks and non-ASCII
// text survive. It also shows that a field a spreadsheet might run as a formula gets an apostrophe
// in front.
TEST(CSVExportTest, TrickyTitlesReadBackAsTheSameFieldsAndFormulasStayText)
{
    if (!FileManager::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const qbtest::TemporaryFolder folder;
    struct Case {
        std::string title, artist;
        std::string titleRead, artistRead;  // as a reader sees them
    };
    // The apostrophe depends on the first character alone: =, +, -, @, a tab or a carriage return
    // gets one. "Mid=dle -ok" has the same signs further in and stays unchanged.
    const std::vector<Case> cases = {
        {"Say \"Hi\", then go", "A, B & C", "Say \"Hi\", then go", "A, B & C"},
        {"Two\nlines", "Crème Brûlée ♫ 東京", "Two\nlines", "Crème Brûlée ♫ 東京"},
        {"=HYPERLINK(\"http://x\")", "+1", "'=HYPERLINK(\"http://x\")", "'+1"},
        {"-Dash-", "@sum", "'-Dash-", "'@sum"},
        {"\tTabbed", "\r\nBreak", "'\tTabbed", "'\r\nBreak"},
        {"\"\"", "Mid=dle -ok", "\"\"", "Mid=dle -ok"},
    };
    auto session = makeFakeSession("Tricky");
    // The path has a space, a comma and quotes as well, so the URL column is tested along with the
    // titles.
    for (const Case& c : cases) session->entries.emplace_back(makeFakeTrack(c.title, c.artist, "/music/a b,\"c\".mp3", 2));
    const std::string path = folder.pathOf("Tricky.csv");
    ASSERT_FALSE(exportTo(session, path)->error());

    const std::vector<std::vector<std::string>> rows = rowsReadByPython(path);
    // One row for each track plus the header. A title with a line break must not turn into two
    // rows.
    ASSERT_EQ(rows.size(), cases.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Name", "Artist", "URL", "Start Time", "Deck"}));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].title);
        // These tracks were made without a date, so the start time reads back as empty.
        EXPECT_EQ(rows[i + 1], (std::vector<std::string>{cases[i].titleRead, cases[i].artistRead,
                                                         URL::fileURL("/music/a b,\"c\".mp3").absoluteString(), "", "2"}));
    }
}

// Cancelling is not an error: the operation ends as finished, with no error and no file. A folder
// that does not exist is reported as an error, and the operation still ends as finished.
TEST(CSVExportTest, ACancelledRunWritesNothingAndAMissingFolderIsTheError)
{
    const qbtest::TemporaryFolder folder;
    const auto session = makeFakeSession("Set", {makeFakeTrack("Alder", "Ana")});

    auto cancelled = make<VQCHistorySessionCSVExportOperation>(session, folder.pathOf("Set.csv"));
    // Cancelled before it runs, so the export must notice this before it creates the file.
    cancelled->cancel();
    cancelled->exportSession();
    EXPECT_FALSE(cancelled->error());
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_FALSE(FileManager::exists(folder.pathOf("Set.csv")));

    const auto failed = exportTo(session, folder.pathOf("missing/Set.csv"));
    // Must hold before the error is dereferenced on the next line.
    ASSERT_TRUE(failed->error());
    EXPECT_FALSE(failed->error()->description().empty());
    EXPECT_TRUE(failed->isFinished());

    // Run on a queue it does the same and reports its end there.
    auto queued = make<VQCHistorySessionCSVExportOperation>(session, folder.pathOf("Queued.csv"));
    auto queue = make<OperationQueue>();
    queue->addOperation(queued);
    // Blocks until the queue is done, so the checks below read a finished operation and a complete
    // file.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(queued->isFinished());
    EXPECT_FALSE(queued->error());
    // The description names the track as title and artist, and it still shows the last one after
    // the end.
    EXPECT_EQ(queued->progressDescription(), "Alder - Ana");
    EXPECT_NE(fileText(folder.pathOf("Queued.csv")).find("\"Alder\",\"Ana\""), std::string::npos);
}

}  // namespace csvexporttests
