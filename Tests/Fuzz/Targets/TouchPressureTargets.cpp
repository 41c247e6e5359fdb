/*
 * Plays a series of pressure readings and lifts, decoded from the input in steps of 17 bytes, to a
 * touch recognizer and checks the states it reports. Each touch gets a new recognizer, whose
 * callback records its states in a list; when the touch is lifted, checkCalls tests their order.
 * Readings are also checked one by one for a finite force and for a recognised press that still
 * takes the touch.
 */
#include "Fuzz/Targets/TouchPressureTargets.h"

#include "Pellucor/screens/VQT3DTouchGestureRecognizer.h"

#include <cmath>
#include <cstring>
#include <string>

namespace qbfuzz {
namespace {

using State = VQT3DTouchGestureRecognizer::State;

/// One step of an input: what it does and two numbers, 17 bytes.
struct Step {
    std::uint8_t what;   // % 3: 0 a reading (force, most), 1 a lift and a new touch, 2 a new touch of threshold `first`
    double first;
    double second;
};
// Counted from the fields, not taken from sizeof(Step), which includes the padding before the
// first double.
constexpr std::size_t kStepSize = 1 + 2 * sizeof(double);

Bytes stepBytes(std::uint8_t what, double first, double second)
{
    Bytes bytes(kStepSize);
    bytes[0] = what;
    // The numbers start at bytes 1 and 9, where a double is not aligned, so they are copied rather
    // than accessed in place.
    std::memcpy(bytes.data() + 1, &first, sizeof first);
    std::memcpy(bytes.data() + 1 + sizeof first, &second, sizeof second);
    return bytes;
}

std::vector<Bytes> seeds()
{
    std::vector<Bytes> all;
    Bytes firming;
    for (const double force : {0.2, 0.5, 0.85, 1.0, 0.3})
        for (const std::uint8_t byte : stepBytes(0, force, 1.0)) firming.push_back(byte);
    all.push_back(firming);
    // A touch of threshold 0.5 gets a reading of 3 out of 6, exactly half. The lift then brings
    // the threshold back to 1, which 0.9 out of 1 does not reach.
    Bytes lifted = stepBytes(2, 0.5, 0.0);
    for (const Bytes& step : {stepBytes(0, 3.0, 6.0), stepBytes(1, 0.0, 0.0), stepBytes(0, 0.9, 1.0)}) lifted.insert(lifted.end(), step.begin(), step.end());
    all.push_back(lifted);
    all.push_back(stepBytes(0, std::nan(""), 1.0));
    return all;
}

/// The broken promise of one touch's calls: began first, then changes, then at most one end.
std::string checkCalls(const std::vector<State>& calls)
{
    // No calls at all is fine: the touch never became a press. Began, changed, ended passes;
    // began, ended, changed fails at the second call, since an end must be the last.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const State state = calls[i];
        if ((i == 0) != (state == State::began)) return "a touch that did not begin first, or began twice";
        const bool last = state == State::ended || state == State::cancelled;
        if (last && i + 1 != calls.size()) return "a call after the press was recognised or cancelled";
        if (state != State::began && state != State::changed && !last) return "a call of a state a press never takes";
    }
    return {};
}

std::string readPressures(std::span<const std::uint8_t> input)
{
    std::vector<State> calls;
    double threshold = 1.0;
    // A fresh touch of the current threshold; a recognition below it is written down as a failure.
    const auto newTouch = [&] {
        calls.clear();
        auto made = platform::make<VQT3DTouchGestureRecognizer>([&](VQT3DTouchGestureRecognizer& recognizer) {
            calls.push_back(recognizer.state());
            // The extra state makes checkCalls fail, because it follows an end. The negated
            // comparison also catches a force that is not a number.
            if (recognizer.state() == State::ended && !(recognizer.normalizedForce() >= threshold)) calls.push_back(State::failed);
        });
        made->setForceThreshold(threshold);
        made->touchesBegan();
        return made;
    };
    auto press = newTouch();
    const auto lift = [&]() -> std::string {
        // Ending the touch may itself report a state, so the calls are checked only afterwards.
        press->touchesEnded();
        if (press->cancelsTouchesInView()) return "a lifted touch still taken from its view";
        return checkCalls(calls);
    };
    // Bytes at the end that do not fill a step are ignored; an empty input is a touch that is
    // lifted at once.
    for (std::size_t at = 0; at + kStepSize <= input.size(); at += kStepSize) {
        Step step{input[at], 0.0, 0.0};
        std::memcpy(&step.first, input.data() + at + 1, sizeof step.first);
        std::memcpy(&step.second, input.data() + at + 1 + sizeof step.first, sizeof step.second);
        if (step.what % 3 == 0) {
            press->touchesMoved({step.first, step.second});
            if (!std::isfinite(press->normalizedForce())) return "a pressure that is not a number";
            if (press->state() == State::ended && press->cancelsTouchesInView()) return "a recognised press still taking the touch";
            continue;
        }
        // The old touch is checked before the threshold changes and before newTouch clears the
        // list, since its callback uses both.
        if (std::string broken = lift(); !broken.empty()) return broken;
        // A threshold that is not finite falls back to 1; with one that is not a number, every
        // recognition would count as too early.
        threshold = step.what % 3 == 2 && std::isfinite(step.first) ? step.first : 1.0;
        press = newTouch();
    }
    return lift();
}

}  // namespace

std::vector<FuzzTarget> touchPressureTargets()
{
    return {{"touch-pressure", seeds, readPressures}};
}

}  // namespace qbfuzz
