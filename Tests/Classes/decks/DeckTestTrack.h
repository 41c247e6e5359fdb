#pragma once
#include "Classes/core/QBTrack.h"

#include "Platform/Foundation/URL.h"

#include <string>

namespace qbtest {

/// A track with a settable audio location and public attributes, for the deck and song tests.
class DeckTestTrack : public QBTrack {
public:
    platform::URL URL() const override { return _url; }
    void setURL(const platform::URL& url) override { _url = url; }
    using QBTrack::setAttribute;

private:
    platform::URL _url;
};

}  // namespace qbtest
