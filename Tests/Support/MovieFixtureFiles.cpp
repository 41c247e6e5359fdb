/*
 * Builds shell command lines for ffmpeg and runs them, leaving the results in the object's
 * temporary folder. The two movie recipes only assemble arguments and hand them to the one method
 * that runs the command, so its empty path on failure passes through them to the test.
 */
#include "Support/MovieFixtureFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qbtest {

std::string MovieFixtureFiles::make(const std::string& name, const std::string& arguments) const
{
    const std::string target = _folder.pathOf(name);
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + target + "'";
    return std::system(command.c_str()) == 0 ? target : std::string();
}

std::string MovieFixtureFiles::redThenBlue(const std::string& name, int width, int height, bool withSound) const
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string arguments = "-f lavfi -i color=c=red:s=" + size + ":r=10:d=4 -f lavfi -i color=c=blue:s=" + size +
                            ":r=10:d=4 ";
    if (withSound) arguments += "-f lavfi -i sine=frequency=440:duration=8 ";
    // The inputs are numbered in the order they were added: red is 0, blue is 1 and the tone, when
    // wanted, is 2, which the later `2:a` relies on. The quotes keep the shell from reading the
    // brackets and semicolons.
    arguments += "-filter_complex '[0:v][1:v]concat=n=2:v=1[v]' -map '[v]' ";
    if (withSound) arguments += "-map 2:a -c:a aac ";
    return make(name, arguments + "-c:v mpeg4 -q:v 2 -pix_fmt yuv420p");
}

std::string MovieFixtureFiles::testPicture(const std::string& name, int width, int height, int seconds) const
{
    return make(name, "-f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
                          ":rate=10:duration=" + std::to_string(seconds) + " -c:v mpeg4 -pix_fmt yuv420p");
}

std::string MovieFixtureFiles::truncatedCopy(const std::string& source, const std::string& name, std::size_t bytes) const
{
    std::ifstream in(source, std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A `bytes` beyond the source's length keeps the whole content and does not pad it with zeros.
    contents.resize(std::min(bytes, contents.size()));
    return _folder.writeFile(name, contents);
}

const std::string& oneSecondClip()
{
    // Kept: the process's scratch folder goes with the process.
    static const MovieFixtureFiles* movies = new MovieFixtureFiles;
    // Runs once, so a failed ffmpeg run leaves the empty path for every later call too.
    static const std::string made = movies->testPicture("clip.mp4", 64, 48, 1);
    return made;
}

}  // namespace qbtest
