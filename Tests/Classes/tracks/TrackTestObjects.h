#pragma once
#include "Pellucor/model/KWCMediaObject.h"

#include <string>

namespace qbtest {

/// A framework media object whose fields a test sets: a stand-in for the sources' objects.
class TrackTestMediaObject : public KWCMediaObject {
    QB_OBJECT(TrackTestMediaObject)
public:
    TrackTestMediaObject() = default;
    /// An audio object of `sourceIdentifier` with `identifier` and a URL naming it.
    TrackTestMediaObject(std::string identifier, std::string sourceIdentifier);

    using KWCMediaObject::setAttributes;
    using KWCMediaObject::setContentType;
    using KWCMediaObject::setName;
    using KWCMediaObject::setURL;

    std::string sourceIdentifier() const override { return _sourceIdentifier; }
    bool isAvailable() const override { return available; }

    bool available = true;

private:
    std::string _sourceIdentifier;
};

}  // namespace qbtest
