/*
 * Makes small tagged audio files by encoding one silent clip per extension with the ffmpeg
 * command, then copying that clip to the wanted path and writing tags into the copy. write() gets
 * the clip from templateFile(), so the first request for an extension pays for the encoding and
 * later ones only for a map lookup. An empty string carries failure along this path:
 * codecArguments() gives it for an unknown extension, templateFile() stores it, and write() turns
 * it into false.
 */
#include "Support/TaggedAudioFiles.h"

#include "Support/TemporaryFolder.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace qbtest {
namespace {

std::string codecArguments(const std::string& extension)
{
    if (extension == "mp3") return "-c:a libmp3lame -b:a 64k";
    if (extension == "flac") return "-c:a flac";
    if (extension == "m4a" || extension == "mp4") return "-c:a aac -b:a 64k";
    if (extension == "ogg") return "-c:a libvorbis -q:a 0";
    return {};
}

}  // namespace

const std::string& TaggedAudioFiles::templateFile(const std::string& extension)
{
    // These statics last until the process ends, so the clips outlive each call. The returned
    // reference stays valid as more extensions are added, because std::map does not move its
    // elements.
    static std::mutex lock;
    static TemporaryFolder folder;
    static std::map<std::string, std::string> made;
    const std::lock_guard<std::mutex> held(lock);
    const auto found = made.find(extension);
    if (found != made.end()) return found->second;
    const std::string target = folder.pathOf("silence." + extension);
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i anullsrc=r=44100:cl=mono -t 0.2 " +
                                codecArguments(extension) + " '" + target + "'";
    // An unknown extension never starts the command. A failure is stored as an empty string too,
    // so that extension is not tried again in this process.
    const bool ok = !codecArguments(extension).empty() && std::system(command.c_str()) == 0;
    return made.emplace(extension, ok ? target : std::string()).first->second;
}

bool TaggedAudioFiles::write(const std::string& path, const Tags& tags)
{
    const std::filesystem::path target(path);
    // extension() keeps its dot, so ".mp3" becomes "mp3". Without an extension the string is
    // empty, and substr(1) would throw, hence the 0.
    const std::string& source = templateFile(target.extension().string().substr(target.extension().empty() ? 0 : 1));
    if (source.empty()) return false;
    std::error_code failed;
    std::filesystem::create_directories(target.parent_path(), failed);
    // This call sets the error code anew, so a folder that could not be made shows up here as a
    // failed copy.
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) return false;
    TagLib::FileRef file(path.c_str(), false);
    if (file.isNull()) return false;
    TagLib::Tag* tag = file.tag();
    tag->setTitle(TagLib::String(tags.title, TagLib::String::UTF8));
    tag->setArtist(TagLib::String(tags.artist, TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(tags.album, TagLib::String::UTF8));
    tag->setGenre(TagLib::String(tags.genre, TagLib::String::UTF8));
    tag->setComment(TagLib::String(tags.comment, TagLib::String::UTF8));
    tag->setYear(tags.year);
    tag->setTrack(tags.track);
    return file.save();
}

}  // namespace qbtest
