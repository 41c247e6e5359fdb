#pragma once
#include "Pellucor/sources/KWCFileSystemMediaObject.h"

#include <mutex>

/// A file shipped inside the application bundle (the featured videos). Its identifier is its
/// URL with the bundle's own location replaced by "bundle:/", so stored references survive the
/// bundle moving; made on first request and kept. Main thread, but for what its base allows.
class KWTBundledContentMediaObject : public KWCFileSystemMediaObject {
    QB_OBJECT(KWTBundledContentMediaObject)
public:
    KWTBundledContentMediaObject() = default;
    KWTBundledContentMediaObject(const platform::URL& fileURL, const platform::Ref<KWCMediaSource>& source)
        : KWCFileSystemMediaObject(fileURL, source) {}

    /// "bundle:/Demo%20Content/clip.mp4" for a clip in the bundle's folder "Demo Content".
    std::string identifier() const override;

private:
    mutable std::once_flag _made;
    mutable std::string _identifier;
};
