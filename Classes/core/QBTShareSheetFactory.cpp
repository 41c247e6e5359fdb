/*
 * Completes a share request before it is shown: texts keyed by channel become items keyed by
 * activity type, and a provider made from them goes into the request with the program's own
 * activities.
 */
#include "Classes/core/QBTShareSheetFactory.h"

#include "Classes/core/DJTActivityItemProvider.h"
#include "Classes/core/STFacebookActivity.h"
#include "Classes/core/STTwitterActivity.h"
#include "Platform/Services/ActivityItemSource.h"

std::vector<platform::Ref<platform::ShareActivity>> QBTShareSheetFactory::sharingActivities()
{
    return {platform::make<STFacebookActivity>(), platform::make<STTwitterActivity>()};
}

// Works on its own copy, so the caller's request stays as it was unless moved in.
platform::ShareRequest QBTShareSheetFactory::sharingRequestWithItems(platform::ShareRequest request)
{
    static const std::pair<platform::ShareChannel, const std::string*> kTypes[] = {
        {platform::ShareChannel::twitter, &STTwitterActivity::kActivityType},
        {platform::ShareChannel::facebook, &STFacebookActivity::kActivityType},
        {platform::ShareChannel::mail, &platform::kShareActivityTypeMail},
        {platform::ShareChannel::message, &platform::kShareActivityTypeCopyLink},
    };
    DJTActivityItemProvider::Items items;
    // A channel without a text gets no entry: texts for Twitter and mail plus a valid link give
    // three items, and the message text goes under the copy-link type.
    for (const auto& [channel, type] : kTypes)
        if (const auto text = request.texts.find(channel); text != request.texts.end()) items[*type] = platform::Value(text->second);
    if (request.link.isValid()) items[platform::kShareActivityTypeOpenLink] = platform::Value(request.link);
    auto provider = DJTActivityItemProvider::activityItemProviderWithSubjectAndItems(request.subject, std::move(items));
    provider->setAnalyticsParameters(request.analyticsParameters);
    request.itemSource = provider;
    request.activities = sharingActivities();
    return request;
}
