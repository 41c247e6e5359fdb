/*
 * Builds the class description once, on first use, with RealTimeProcessingDelegate's as its
 * parent.
 */
#include "Support/FixedBeatSource.h"

namespace qbtest {

const platform::ClassInfo& FixedBeatSource::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<FixedBeatSource>("FixedBeatSource", RealTimeProcessingDelegate::staticClassInfo());
    return info;
}

}  // namespace qbtest
