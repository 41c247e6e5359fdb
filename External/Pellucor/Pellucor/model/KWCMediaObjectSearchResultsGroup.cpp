/*
 * Keeps an array of score entries beside the inherited list of media objects. Objects enter
 * through the base's add methods, which update the list and its lookup set and post the
 * notification; the entries follow under a notice of their own. Whoever reacts to the object
 * change therefore still sees the scores without the new entries.
 */
#include "Pellucor/model/KWCMediaObjectSearchResultsGroup.h"

using platform::Value;

const platform::ClassInfo& KWCMediaObjectSearchResultsGroup::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWCMediaObjectSearchResultsGroup>(
                                 "KWCMediaObjectSearchResultsGroup", KWCMutableMediaGroup::staticClassInfo())
                                 .readOnly(kScores, &KWCMediaObjectSearchResultsGroup::scores);
    return info;
}

QB_REGISTER_CLASS(KWCMediaObjectSearchResultsGroup);

namespace {

Value entry(const Value& score, const platform::Ref<KWCMediaObject>& object)
{
    return Value(platform::ValueDictionary{{std::string(KWCMediaObjectSearchScoreKey), score},
                                           {std::string(KWCMediaObjectSearchResultKey), Value(object)}});
}

}  // namespace

void KWCMediaObjectSearchResultsGroup::addSearchResultScore(const platform::Ref<KWCMediaObject>& object, float score)
{
    // addMediaObject skips null as well, but without this test an entry with no object would still
    // join the scores.
    if (!object) return;
    addMediaObject(object);
    const platform::ChangeNotice notice(*this, kScores);
    _scores.push_back(entry(Value(score), object));
}

platform::VoidResult KWCMediaObjectSearchResultsGroup::addSearchResultsScores(const KWCMediaObjectArray& objects,
                                                                              const platform::ValueArray& scores)
{
    if (objects.empty()) return {};
    // Tested before the first change, since the loop reads objects[i] for every score: 3 objects
    // with 2 scores alter neither array.
    if (objects.size() != scores.size())
        return platform::Error("KWCMediaGroup", 3, "search results and scores differ in number");
    addMediaObjects(objects);
    const platform::ChangeNotice notice(*this, kScores);
    for (std::size_t i = 0; i < scores.size(); ++i) _scores.push_back(entry(scores[i], objects[i]));
    return {};
}
