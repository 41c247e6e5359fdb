// Sharing and the support mail: the item provider gives each destination its item and logs the
// share; the program's own posting activities collect what they share; the support mail is a
// plain-text mailto: link, or an alert naming the address when no mail program takes it.
#include "Classes/core/DJTActivityItemProvider.h"
#include "Classes/core/DJTSupportEmailHelper.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTShareSheetFactory.h"
#include "Classes/core/STFacebookActivity.h"
#include "Classes/core/STTwitterActivity.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Services/AnalyticsLog.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ViewController.h"

#include "Support/AlertViewRecorder.h"
#include "Support/FakeDesktop.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sharingtests {

using platform::Value;

// The analytics log of the test's own.
class SharingTest : public ::testing::Test {
protected:
    // Points the program-wide analytics log and alert presenter at this fixture's own objects, so
    // that a test can read back what was logged and which alerts were shown.
    SharingTest()
    {
        analytics.startSession("");
        QBTAnalyticsController::setLog(&analytics);
        platform::AlertPresenter::installed() = alerts.get();
    }
    // The body runs before the members are destroyed, so both program-wide pointers are cleared
    // while their targets still exist. Otherwise they would dangle into the next test.
    ~SharingTest() override
    {
        platform::AlertPresenter::installed() = nullptr;
        QBTAnalyticsController::setLog(nullptr);
    }
    // Reads the file afresh at each call, so the result includes events logged since the last one.
    // A file that cannot be read gives no lines. A closing newline adds no empty line: for
    // "a\nb\n" the position reaches the text's size of 4 after "b" and the loop ends.
    std::vector<std::string> analyticsLines() const
    {
        std::vector<std::string> lines;
        const auto written = platform::FileManager::readFile(analytics.path());
        if (!written) return lines;
        std::string text(reinterpret_cast<const char*>(written->bytes()), written->length());
        for (std::size_t at = 0; at < text.size();) {
            const auto end = text.find('\n', at);
            // Without a further newline, end is npos and the length becomes huge; substr cuts it
            // down to the rest of the text.
            lines.push_back(text.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return lines;
    }

    // Has to stay ahead of analytics, whose path is made from it. Members are destroyed in reverse
    // order, so the log also goes before its folder.
    qbtest::TemporaryFolder folder;
    platform::AnalyticsLog analytics{folder.pathOf("Analytics.jsonl")};
    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
};

TEST_F(SharingTest, TheProviderGivesEachDestinationItsItemAndLogsTheShare)
{
    auto provider = DJTActivityItemProvider::activityItemProviderWithSubjectAndItems(
        "My set", {{STTwitterActivity::kActivityType, Value("tweet")}, {"desktop.activity.Mail", Value("mail text")}});
    provider->setAnalyticsParameters({{"Kind", Value("Playlist")}});
    EXPECT_EQ(provider->subjectForActivityType("desktop.activity.Mail"), "My set");
    EXPECT_EQ(provider->placeholderItem(), Value("tweet"));   // the first in the dictionary's order
    const struct {
        std::string type;
        Value item;
        std::string logged;
    } cases[] = {
        {STTwitterActivity::kActivityType, Value("tweet"), "UIActivityTypePostToTwitterCustom"},
        {"com.example.UIKit.activity.PostToTwitter", Value(), "PostToTwitter"},
        {"desktop.activity.Mail", Value("mail text"), "Mail"},
        {"", Value(), ""},
    };
    // The two dotted types are logged by their last component, such as "Mail" for
    // "desktop.activity.Mail". A type without an item of its own gives an empty value, yet its
    // share is still logged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Asking for the item is what logs the share, so the log is read only afterwards and its
        // last line belongs to this case.
        EXPECT_EQ(provider->itemForActivityType(c.type), c.item);
        const auto lines = analyticsLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("\"event\":\"Share\""), std::string::npos) << lines.back();
        // The quotes around the name make this an exact match: a bare PostToTwitter would also be
        // found inside the custom type's longer name.
        EXPECT_NE(lines.back().find("\"Activity Type\":\"" + c.logged + "\""), std::string::npos) << lines.back();
        EXPECT_NE(lines.back().find("\"Kind\":\"Playlist\""), std::string::npos) << lines.back();
    }
    EXPECT_EQ(provider->analyticsParameters().size(), 1u);   // each share logs a copy
    EXPECT_EQ(platform::make<DJTActivityItemProvider>()->placeholderItem(), Value());
}

TEST_F(SharingTest, TheActivitiesCollectTextsPicturesAndAddressesAsTheirServiceTakesThem)
{
    const platform::URL link = platform::URL::fromString("https://open.example/p/1?a=1&b=2");
    const auto picture = platform::make<platform::Image>();
    // Mixes the kinds on purpose: texts on both sides of a link and a picture, so that the joining
    // and the sorting out show in the results.
    const platform::ValueArray items{Value("Tom & Jerry's set"), Value(link), Value(platform::Ref<platform::Object>(picture)), Value(" live")};

    auto twitter = platform::make<STTwitterActivity>();
    EXPECT_EQ(twitter->activityTitle(), "Twitter");
    EXPECT_EQ(twitter->activityImageName(), "STActivity.bundle/twitter");
    EXPECT_EQ(twitter->activityCategory(), platform::ShareActivity::Category::share);
    EXPECT_TRUE(twitter->canPerformWithActivityItems(items));
    EXPECT_TRUE(twitter->canPerformWithActivityItems({}));
    // One item of an unsupported type, here a number, refuses the whole list, although the text
    // alone would do. An empty list is accepted.
    EXPECT_FALSE(twitter->canPerformWithActivityItems({Value("text"), Value(3)}));
    twitter->prepareWithActivityItems(items);
    // The link becomes part of the text, on a line of its own start, and " live" follows it
    // directly. The picture leaves no trace in the text and is collected separately.
    EXPECT_EQ(twitter->sharingText(), "Tom & Jerry's set\nhttps://open.example/p/1?a=1&b=2 live");
    ASSERT_EQ(twitter->sharingImages().size(), 1u);

    auto facebook = platform::make<STFacebookActivity>();
    EXPECT_EQ(facebook->activityType(), "UIActivityTypePostToFacebookCustom");
    EXPECT_EQ(facebook->activityImageName(), "STActivity.bundle/facebook");
    EXPECT_FALSE(facebook->canPerformWithActivityItems({Value(platform::ValueDictionary{})}));
    facebook->prepareWithActivityItems(items);
    // The same items with the link taken out of the text; it is kept in sharingUrls, because the
    // Facebook address carries it in a parameter of its own.
    EXPECT_EQ(facebook->sharingText(), "Tom & Jerry's set\n live");
    EXPECT_EQ(facebook->sharingUrls(), std::vector<platform::URL>{link});

    // Has to exist before perform is called, since the addresses that the activities open are read
    // back from it.
    qbtest::FakeDesktop desktop;
    std::vector<bool> finished;
    // Only the Twitter activity gets a completion, so finished holds a single entry although both
    // activities perform.
    twitter->setCompletion([&](bool completed) { finished.push_back(completed); });
    twitter->perform();
    facebook->perform();
    ASSERT_EQ(desktop.opened().size(), 2u);
    // The characters ? and & of the shared link are encoded as %3F and %26. Left as they are, the
    // & would end the text parameter and cut the link short.
    EXPECT_EQ(desktop.opened()[0], "https://twitter.com/intent/tweet?text=Tom%20%26%20Jerry%27s%20set%0Ahttps%3A%2F%2Fopen.example%2Fp%2F1%3Fa%3D1%26b%3D2%20live");
    EXPECT_EQ(desktop.opened()[1], "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fopen.example%2Fp%2F1%3Fa%3D1%26b%3D2"
                                   "&quote=Tom%20%26%20Jerry%27s%20set%0A%20live");
    EXPECT_EQ(finished, std::vector<bool>{true});
    // When the launch is refused, the activity still calls its completion, this time with false.
    desktop.setLaunchSucceeds(false);
    twitter->setCompletion([&](bool completed) { finished.push_back(completed); });
    twitter->perform();
    EXPECT_EQ(finished, (std::vector<bool>{true, false}));
}

TEST_F(SharingTest, EveryShareSheetOffersFacebookThenTwitterWithTheRequestsTextsAsItems)
{
    // The order matters as well as the content: the checks below expect Facebook first and Twitter
    // second.
    const auto activities = QBTShareSheetFactory::sharingActivities();
    ASSERT_EQ(activities.size(), 2u);
    EXPECT_EQ(activities[0]->activityType(), STFacebookActivity::kActivityType);
    EXPECT_EQ(activities[1]->activityType(), STTwitterActivity::kActivityType);

    platform::ShareRequest request;
    request.subject = "Subject";
    request.link = platform::URL::fromString("https://open.example/p/1");
    request.texts = {{platform::ShareChannel::twitter, "tweet"}, {platform::ShareChannel::mail, "mail & more"}};
    request.analyticsParameters = {{"Kind", Value("Playlist")}};
    const platform::ShareRequest made = QBTShareSheetFactory::sharingRequestWithItems(request);
    // The request holds its item source under a more general type, so the cast both proves which
    // class was made and gives access to its items.
    const auto provider = platform::dynamicRefCast<DJTActivityItemProvider>(made.itemSource);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->subject(), "Subject");
    // Two texts and one link make three entries: the link gets an entry for the open-link
    // destination beside those of the two channels.
    EXPECT_EQ(provider->perActivityItems().size(), 3u);
    EXPECT_EQ(provider->itemForActivityType(STTwitterActivity::kActivityType), Value("tweet"));
    // The text is handed over as written; its & is not turned into markup.
    EXPECT_EQ(provider->itemForActivityType(platform::kShareActivityTypeMail), Value("mail & more"));
    EXPECT_EQ(provider->itemForActivityType(platform::kShareActivityTypeOpenLink), Value(request.link));
    EXPECT_EQ(provider->analyticsParameters(), request.analyticsParameters);
    EXPECT_EQ(made.activities.size(), 2u);
}

TEST_F(SharingTest, TheSupportMailIsPlainTextToTheSupportAddressOrAnAlertNamesTheAddress)
{
    const std::string body = DJTSupportEmailHelper::mailBody();
    EXPECT_TRUE(body.starts_with("\n\n\n-- \nApp: ")) << body;
    for (const char* line : {"\nApp: ", "\niOS Version: ", "\nDevice: "}) EXPECT_NE(body.find(line), std::string::npos) << line;
    // The body is plain text, so an escaped ampersand would appear literally in the mail.
    EXPECT_EQ(body.find("&amp;"), std::string::npos);
    const std::string url = DJTSupportEmailHelper::mailURL().absoluteString();
    // The body's opening is percent-encoded here: three line breaks as %0A, then the signature
    // mark, whose trailing space has to survive as %20.
    EXPECT_TRUE(url.starts_with("mailto:support@corvandine.com?body=%0A%0A%0A--%20%0AApp%3A%20")) << url;
    EXPECT_EQ(url.find('\n'), std::string::npos);

    qbtest::FakeDesktop desktop;
    const auto screen = platform::make<platform::ViewController>();
    DJTSupportEmailHelper::presentSupportMailWithViewController(*screen);
    EXPECT_EQ(desktop.opened(), std::vector<std::string>{url});
    EXPECT_TRUE(alerts->shown.empty());

    desktop.setLaunchSucceeds(false);   // no mail program answers
    DJTSupportEmailHelper::presentSupportMailWithViewController(*screen);
    // The count covers both attempts, so exactly one alert means that the successful launch raised
    // none.
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->title(), "Contact Support");
    EXPECT_EQ(alerts->shown[0]->message(), "Please send an email to support@corvandine.com.");
    EXPECT_EQ(alerts->shown[0]->cancelButtonTitle(), "OK");
    EXPECT_TRUE(alerts->shown[0]->otherButtonTitles().empty());
}

}  // namespace sharingtests
