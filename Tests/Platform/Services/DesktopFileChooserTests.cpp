// The desktop's file dialog through a file-chooser portal of the test's own on a private bus:
// what it is asked, the picked file coming back, a cancel, a pick of the wrong kind, and a bus
// with no portal.
#include "Platform/Services/DesktopFileChooser.h"
#include "Platform/Services/OpenPanel.h"

#include "Support/FakeBusService.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using platform::DesktopFileChooser;
using qbtest::MainLoopWaiter;

const std::vector<std::string> kAudio{"mp3", "wav", "flac"};

/// A portal that hands out one request object per call and answers nothing by itself.
class FakeFileChooserPortal {
public:
    explicit FakeFileChooserPortal(const std::string& address)
        : service(address, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                  [this](const QString& member, const QVariantList& arguments) -> std::optional<QVariantList> {
                      if (member != "OpenFile") return std::nullopt;
                      options = qdbus_cast<QVariantMap>(arguments.value(2));
                      // A portal of the older kind answers on a path of its own choice.
                      handle = "/org/freedesktop/portal/desktop/request/test/" + QString::number(++requests);
                      return QVariantList{QVariant::fromValue(QDBusObjectPath(handle))};
                  })
    {
    }
    /// Sends the answer on the request's path, again every tenth of a second until `heard`:
    /// the client listens on the handle only once the call's reply has reached it.
    bool answerUntil(quint32 code, const QStringList& uris, const std::function<bool()>& heard)
    {
        QVariantMap results;
        if (!uris.isEmpty()) results.insert("uris", uris);
        auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        return MainLoopWaiter::runUntil([&] {
            if (heard()) return true;
            if (std::chrono::steady_clock::now() - last >= std::chrono::milliseconds(100)) {
                last = std::chrono::steady_clock::now();
                service.emitSignalFrom(handle, "org.freedesktop.portal.Request", "Response", {QVariant::fromValue(code), results});
            }
            return false;
        }, std::chrono::seconds(60));
    }

    qbtest::FakeBusService service;
    QVariantMap options;
    QString handle;
    int requests = 0;
};

class DesktopFileChooserTest : public qbtest::GuiApplicationSuite {
protected:
    qbtest::PrivateSessionBus bus;
};

TEST_F(DesktopFileChooserTest, AsksThePortalForOneAudioFileAndHandsBackThePickedPath)
{
    ASSERT_TRUE(bus.started());
    FakeFileChooserPortal portal(bus.address());
    ASSERT_TRUE(portal.service.registered());
    std::optional<std::optional<std::string>> answer;
    ASSERT_TRUE(DesktopFileChooser::chooseFile("Open Audio File", kAudio, "x11:1a2b", [&](std::optional<std::string> path) { answer = path; }));
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return !portal.service.calls().empty() && !portal.handle.isEmpty(); }));
    const QVariantList& call = portal.service.calls().front().second;
    EXPECT_EQ(call.value(0).toString(), "x11:1a2b");
    EXPECT_EQ(call.value(1).toString(), "Open Audio File");
    EXPECT_FALSE(portal.options.value("multiple").toBool());
    EXPECT_TRUE(portal.options.value("modal").toBool());
    EXPECT_FALSE(portal.options.value("handle_token").toString().isEmpty());
    // The filter names every kind in both cases.
    const QDBusArgument filters = portal.options.value("filters").value<QDBusArgument>();
    QStringList patterns;
    filters.beginArray();
    while (!filters.atEnd()) {
        QString name;
        filters.beginStructure();
        filters >> name;
        filters.beginArray();
        while (!filters.atEnd()) {
            quint32 type = 9;
            QString pattern;
            filters.beginStructure();
            filters >> type >> pattern;
            filters.endStructure();
            EXPECT_EQ(type, 0u);
            patterns << pattern;
        }
        filters.endArray();
        filters.endStructure();
        EXPECT_EQ(name, "Audio Files");
    }
    filters.endArray();
    EXPECT_EQ(patterns, (QStringList{"*.mp3", "*.MP3", "*.wav", "*.WAV", "*.flac", "*.FLAC"}));

    ASSERT_TRUE(portal.answerUntil(0, {"file:///home/dj/Crates/Warm%20Up.MP3"}, [&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::optional<std::string>("/home/dj/Crates/Warm Up.MP3"));
}

TEST_F(DesktopFileChooserTest, ACancelAFailureOrAPickOfAnotherKindGivesNothing)
{
    ASSERT_TRUE(bus.started());
    FakeFileChooserPortal portal(bus.address());
    ASSERT_TRUE(portal.service.registered());
    struct Case {
        quint32 code;
        QStringList uris;
    };
    const Case cases[] = {
        {1, {}},                                   // cancelled
        {2, {}},                                   // the dialog failed
        {0, {"file:///home/dj/notes.txt"}},        // no audio file
        {0, {"https://example.org/set.mp3"}},      // no local file
        {0, {"file:///home/dj/mp3"}},              // no extension at all
    };
    for (const Case& c : cases) {
        std::optional<std::optional<std::string>> answer;
        const int before = portal.requests;
        ASSERT_TRUE(DesktopFileChooser::chooseFile("Open", kAudio, {}, [&](std::optional<std::string> path) { answer = path; }));
        ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return portal.requests == before + 1; }));
        ASSERT_TRUE(portal.answerUntil(c.code, c.uris, [&] { return answer.has_value(); })) << c.code << " " << c.uris.join(",").toStdString();
        EXPECT_EQ(*answer, std::nullopt) << c.code << " " << c.uris.join(",").toStdString();
    }
}

TEST(DesktopFileChooserPathTest, OnlyAWholeLocalPathOfTheKindsAskedForIsTaken)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"file:///home/dj/Set%201.flac", "/home/dj/Set 1.flac"},
        {"FILE:///home/dj/Intro.WAV", "/home/dj/Intro.WAV"},
        {"file:///home/dj/notes.txt", std::nullopt},
        {"file:///home/dj.mp3/notes", std::nullopt},   // the dot is the folder's
        {"file://server/share/a.mp3", std::nullopt},   // another machine's
        {"https://example.org/a.mp3", std::nullopt},
        {"file:\xC3//home/dj/a.mp3", std::nullopt},    // no whole path from the root
        {"", std::nullopt},
    };
    for (const auto& [uri, path] : cases) EXPECT_EQ(DesktopFileChooser::acceptedPath(uri, kAudio), path) << uri;
}

TEST_F(DesktopFileChooserTest, WithoutAPortalTheOpenPanelPicksNothingAndSaysSo)
{
    ASSERT_TRUE(bus.started());   // a bus with nobody on it
    std::optional<std::optional<std::string>> answer;
    EXPECT_FALSE(DesktopFileChooser::chooseFile("Open", kAudio, {}, [&](std::optional<std::string> path) { answer = path; }));
    EXPECT_FALSE(answer.has_value());
    platform::OpenPanel::chooseFile("Open", kAudio, [&](std::optional<std::string> path) { answer = path; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);
    // An installed chooser answers at once and is asked for the kinds.
    std::vector<std::string> asked;
    const platform::OpenPanel::Chooser before = platform::OpenPanel::setChooser([&](const std::vector<std::string>& extensions) {
        asked = extensions;
        return std::optional<std::string>("/picked/Song.mp3");
    });
    platform::OpenPanel::chooseFile("Open", kAudio, [&](std::optional<std::string> path) { answer = path; });
    platform::OpenPanel::setChooser(before);
    EXPECT_EQ(asked, kAudio);
    EXPECT_EQ(*answer, std::optional<std::string>("/picked/Song.mp3"));
}

}  // namespace
