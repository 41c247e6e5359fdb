#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <vector>

namespace platform {

/// Where the program's haptic feedback goes: impacts, notification feedback and the system
/// sound that stands in for a tap on a device without a haptic engine. A desktop has neither,
/// so by default nothing is felt or heard; while recording (tests) every request is kept in
/// order. Main thread.
class PLATFORM_API HapticSink {
public:
    enum class Impact : std::int32_t { light = 0, medium = 1, heavy = 2 };
    enum class Kind : std::int32_t { impact, notification, systemSound };
    struct Record {
        Kind kind;
        std::int32_t value;   ///< the impact style, the notification type or the sound's number

        friend bool operator==(const Record&, const Record&) = default;
    };

    static HapticSink& shared();

    void impactOccurred(Impact style);
    void notificationOccurred(std::int32_t type);
    void playSystemSound(std::uint32_t sound);

    /// Keeps every request from now on (an empty list to start with) until `stopRecording`.
    void startRecording();
    void stopRecording();
    const std::vector<Record>& records() const noexcept { return _records; }

private:
    void keep(Record record);

    bool _recording = false;
    std::vector<Record> _records;
};

}  // namespace platform
