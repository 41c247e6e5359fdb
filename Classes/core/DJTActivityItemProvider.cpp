/*
 * Answers a share sheet's questions from a map of items keyed by activity type. The placeholder
 * stands for the content before a destination is chosen; asking for the real item also logs the
 * share. The factory fills in subject and items, while the analytics parameters are set separately
 * and must be in place before an item is requested to appear in the event.
 */
#include "Classes/core/DJTActivityItemProvider.h"

#include "Classes/core/QBTAnalyticsController.h"

const platform::ClassInfo& DJTActivityItemProvider::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTActivityItemProvider>("DJTActivityItemProvider", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTActivityItemProvider);

platform::Ref<DJTActivityItemProvider> DJTActivityItemProvider::activityItemProviderWithSubjectAndItems(std::string subject, Items items)
{
    auto provider = platform::make<DJTActivityItemProvider>();
    provider->_subject = std::move(subject);
    provider->_perActivityItems = std::move(items);
    return provider;
}

std::string DJTActivityItemProvider::analyticsNameOfActivityType(const std::string& activityType)
{
    // "x.activity.Mail" gives "Mail"; a type that ends in a dot gives an empty name.
    const auto dot = activityType.rfind('.');
    return dot == std::string::npos ? activityType : activityType.substr(dot + 1);
}

std::string DJTActivityItemProvider::subjectForActivityType(const std::string&) const
{
    return _subject;
}

platform::Value DJTActivityItemProvider::itemForActivityType(const std::string& activityType)
{
    // Works on a copy, so the destination isn't left behind in the stored parameters.
    platform::ValueDictionary parameters = _analyticsParameters;
    parameters["Activity Type"] = platform::Value(analyticsNameOfActivityType(activityType));
    // Logged before the lookup, so a destination without an item of its own is recorded too and
    // then gets an empty value.
    QBTAnalyticsController::logEventWithParameters(kShareEvent, parameters);
    const auto item = _perActivityItems.find(activityType);
    return item == _perActivityItems.end() ? platform::Value() : item->second;
}

platform::Value DJTActivityItemProvider::placeholderItem() const
{
    // The map is sorted by activity type, so this is the item with the lowest key, not the one
    // added first.
    return _perActivityItems.empty() ? platform::Value() : _perActivityItems.begin()->second;
}
