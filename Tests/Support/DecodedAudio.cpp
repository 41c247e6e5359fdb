#include "Support/DecodedAudio.h"

#include <algorithm>
#include <cmath>

namespace qbtest {

std::size_t DecodedAudio::loudest(const std::vector<float>& samples)
{
    return std::size_t(std::max_element(samples.begin(), samples.end(),
                                        [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                       samples.begin());
}

}  // namespace qbtest
