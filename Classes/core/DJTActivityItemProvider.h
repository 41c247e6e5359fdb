#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Services/ActivityItemSource.h"

#include <map>
#include <string>

/// The share sheet's items: one per destination (activity type), the subject for the
/// destinations that take one, and the parameters of the share's analytics event, which it
/// logs ("Share", with the destination as "Activity Type") whenever a destination asks for
/// its item. Main thread.
class DJTActivityItemProvider : public platform::Object, public platform::ActivityItemSource {
    QB_OBJECT(DJTActivityItemProvider)
public:
    using Items = std::map<std::string, platform::Value>;
    /// The analytics event of a share.
    static constexpr std::int32_t kShareEvent = 23;

    static platform::Ref<DJTActivityItemProvider> activityItemProviderWithSubjectAndItems(std::string subject, Items items);

    const std::string& subject() const noexcept { return _subject; }
    void setSubject(std::string subject) { _subject = std::move(subject); }
    Items& perActivityItems() noexcept { return _perActivityItems; }
    const platform::ValueDictionary& analyticsParameters() const noexcept { return _analyticsParameters; }
    void setAnalyticsParameters(platform::ValueDictionary parameters) { _analyticsParameters = std::move(parameters); }

    /// "Activity Type" of a share: the type's text after its last ".", or all of it.
    static std::string analyticsNameOfActivityType(const std::string& activityType);

    std::string subjectForActivityType(const std::string& activityType) const override;
    platform::Value itemForActivityType(const std::string& activityType) override;
    platform::Value placeholderItem() const override;

private:
    std::string _subject;
    Items _perActivityItems;
    platform::ValueDictionary _analyticsParameters;
};
