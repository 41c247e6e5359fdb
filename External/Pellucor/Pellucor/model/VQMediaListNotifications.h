#pragma once
#include <string_view>

// The framework's notifications of the host's play queue and history. The per-track ones
// carry the track under kVQMediaTrackKey; the library's cells and the preview bar follow them
// to mark queued and played tracks.
inline constexpr std::string_view VQMediaDidAddTrackToQueueNotification = "VQMediaDidAddTrackToQueueNotification";
inline constexpr std::string_view VQMediaDidRemoveTrackFromQueueNotification = "VQMediaDidRemoveTrackFromQueueNotification";
inline constexpr std::string_view VQMediaDidUpdateQueueNotification = "VQMediaDidUpdateQueueNotification";
inline constexpr std::string_view VQMediaDidAddTrackToHistoryNotification = "VQMediaDidAddTrackToHistoryNotification";
inline constexpr std::string_view VQMediaDidRemoveTrackFromHistoryNotification =
    "VQMediaDidRemoveTrackFromHistoryNotification";
inline constexpr std::string_view VQMediaDidUpdateHistoryNotification = "VQMediaDidUpdateHistoryNotification";
inline constexpr std::string_view kVQMediaTrackKey = "track";
