#pragma once
#include <cstdint>

/// A presentation that fetches tempo and key for the rows about to be shown; the screen
/// passes each row's content index. Main thread.
class KWCMediaObjectExtendedMetadataMediaGroupPresentation {
public:
    virtual ~KWCMediaObjectExtendedMetadataMediaGroupPresentation() = default;
    virtual void loadMediaObjectExtendedMetadata(std::int64_t contentIndex) = 0;
};
