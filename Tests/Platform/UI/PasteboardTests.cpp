/*
 * Puts typed items on the general pasteboard and reads them back, first with no GUI application
 * set up by the test, then through Qt's clipboard. Both ways share one sample and one check, so
 * they must give the same answers. The last test puts foreign content on the clipboard and expects
 * no items from it.
 */
#include "Platform/UI/Pasteboard.h"

#include "Support/GuiApplicationSuite.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

using platform::Data;
using platform::Pasteboard;

namespace {

std::vector<Pasteboard::Item> twoItems()
{
    // The second item carries empty audio, to show that an empty value still counts as one.
    return {{{"public.audio", Data::fromString("first")}, {"public.text", Data::fromString("note")}},
            {{"public.audio", Data::fromString("")}}};
}

void expectTwoItems(const Pasteboard& pasteboard)
{
    const std::vector<Data> audio = pasteboard.dataForType("public.audio");
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0].vector(), Data::fromString("first").vector());
    EXPECT_TRUE(audio[1].empty());
    EXPECT_EQ(pasteboard.dataForType("public.text").size(), 1u);
    EXPECT_TRUE(pasteboard.containsType("public.text"));
    EXPECT_FALSE(pasteboard.containsType("public.image"));
}

TEST(PasteboardTest, KeepsItemsInTheProcessWithoutAGuiApplication)
{
    Pasteboard::general().setItems(twoItems());
    expectTwoItems(Pasteboard::general());
    // The general pasteboard is shared, so it is emptied again.
    Pasteboard::general().setItems({});
    EXPECT_FALSE(Pasteboard::general().containsType("public.audio"));
}

class PasteboardGuiTest : public qbtest::GuiApplicationSuite {};

TEST_F(PasteboardGuiTest, PutsItemsOnTheSystemClipboard)
{
    Pasteboard::general().setItems(twoItems());
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_TRUE(mime->hasFormat(QString::fromLatin1(Pasteboard::kItemsMimeType.data(), Pasteboard::kItemsMimeType.size())));
    expectTwoItems(Pasteboard::general());
}

TEST_F(PasteboardGuiTest, TakesOnlyBytesFromWhatOthersPutThere)
{
    // Not deleted here: the clipboard takes ownership in setMimeData.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(Pasteboard::kItemsMimeType.data(), Pasteboard::kItemsMimeType.size()), "not a list");
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_TRUE(Pasteboard::general().items().empty());
    // Replaces the whole clipboard content, so the list format is gone too.
    QGuiApplication::clipboard()->setText("plain text");
    EXPECT_FALSE(Pasteboard::general().containsType("public.audio"));
}

}  // namespace
