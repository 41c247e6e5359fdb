#pragma once
#include "Pellucor/model/KWCMutableMediaGroup.h"

#include <string_view>

/// Keys of an entry of `scores`.
inline constexpr std::string_view KWCMediaObjectSearchScoreKey = "score";
inline constexpr std::string_view KWCMediaObjectSearchResultKey = "searchResult";

/// The media objects a search found, each with its relevance score, in the order they were
/// added. Made per search, marked loaded and filled by the searching code, then handed to the
/// search's progress block; never reloaded. Main thread.
class KWCMediaObjectSearchResultsGroup : public KWCMutableMediaGroup {
    QB_OBJECT(KWCMediaObjectSearchResultsGroup)
public:
    static inline const platform::Key kScores{"scores"};

    KWCMediaObjectSearchResultsGroup() = default;
    explicit KWCMediaObjectSearchResultsGroup(const platform::Ref<KWCMediaSource>& source) : KWCMutableMediaGroup(source) {}

    /// Appends `object` and the entry {"score", "searchResult"}; nothing for null.
    void addSearchResultScore(const platform::Ref<KWCMediaObject>& object, float score);
    /// Appends all objects in one change, then one entry per score, paired by position. Nothing
    /// for no objects; refused, changing nothing, when the counts differ.
    platform::VoidResult addSearchResultsScores(const KWCMediaObjectArray& objects, const platform::ValueArray& scores);
    /// One dictionary per result.
    const platform::ValueArray& scores() const noexcept { return _scores; }

private:
    platform::ValueArray _scores;
};
