#pragma once
#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Uniform type identifiers: reverse-DNS names of content kinds ("public.mp3") that conform
/// to broader kinds ("public.audio", "public.audiovisual-content", "public.data",
/// "public.item"), with the file extensions that name them. A fixed table; any thread.
class PLATFORM_API UniformType {
public:
    static constexpr std::string_view kItem = "public.item";
    static constexpr std::string_view kContent = "public.content";
    static constexpr std::string_view kData = "public.data";
    static constexpr std::string_view kFolder = "public.folder";
    static constexpr std::string_view kAudiovisualContent = "public.audiovisual-content";
    static constexpr std::string_view kAudio = "public.audio";
    static constexpr std::string_view kMovie = "public.movie";
    static constexpr std::string_view kVideo = "public.video";
    static constexpr std::string_view kImage = "public.image";
    static constexpr std::string_view kText = "public.text";
    static constexpr std::string_view kMP3 = "public.mp3";
    static constexpr std::string_view kM4AAudio = "com.apple.m4a-audio";
    static constexpr std::string_view kQuickTimeMovie = "com.apple.quicktime-movie";
    static constexpr std::string_view kMPEG4 = "public.mpeg-4";

    /// The type a file extension names, whatever its case ("MP3", "mp3"); "public.data" for
    /// an unknown or empty extension.
    static std::string forFileExtension(std::string_view extension);
    /// The type of what is at `path`: "public.folder" for a folder, else by its extension.
    /// Asks the file system (any thread but the render thread).
    static std::string forPath(const std::string& path);
    /// Whether `type` is `supertype` or one of the kinds it conforms to, directly or through
    /// others. An unknown type conforms only to itself.
    static bool conformsTo(std::string_view type, std::string_view supertype);
    /// The usual extension of a type ("mp3" for "public.mp3"); empty when it has none.
    static std::string preferredFileExtension(std::string_view type);
    /// The kinds `type` conforms to directly.
    static std::vector<std::string> supertypesOf(std::string_view type);
};

}  // namespace platform
