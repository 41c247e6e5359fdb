/*
 * Checks a drawn image against a PNG kept with the sources, or writes that PNG when the
 * environment asks for recording. A comparison goes from the file to the sizes and then to the
 * pixels, and the first step that fails decides the message. On a mismatch of size or pixels the
 * drawn image is saved in the temporary folder and its path is put in the message.
 */
#include "Support/ReferenceImage.h"

#include "Platform/Foundation/Data.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qbtest {

namespace {

// Starts from the path this source was compiled under, so the source tree must still be there when
// the test runs.
std::filesystem::path referencePath(const std::string& name)
{
    // Tests/Support/ReferenceImage.cpp → Tests/References/<name>.png
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "References" / (name + ".png");
}

bool writePNG(const platform::Image& image, const std::filesystem::path& path)
{
    // Makes the folders a first recording or a first kept image needs, including those from a
    // `name` with slashes.
    std::filesystem::create_directories(path.parent_path());
    const platform::Data bytes = image.pngData();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.bytes()), static_cast<std::streamsize>(bytes.length()));
    return static_cast<bool>(file);
}

// The largest difference in a single channel, alpha included, not their sum: 0xFF102030 against
// 0xFF102838 gives 8.
int channelDifference(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return largest;
}

}  // namespace

::testing::AssertionResult matchesReference(const platform::Image& image, const std::string& name, int tolerance)
{
    const std::filesystem::path path = referencePath(name);
    const char* record = std::getenv("QUIB_RECORD_REFERENCES");
    // Only the exact value "1" records; otherwise the stored file is compared and left unchanged.
    if (record && std::string(record) == "1") {
        if (!writePNG(image, path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "recorded " << path;
    }
    auto reference = platform::Image::readFile(path.string());
    if (!reference.ok()) return ::testing::AssertionFailure() << "no reference " << path << " (record with QUIB_RECORD_REFERENCES=1)";
    const platform::Image& expected = *reference.value();
    // Called only while a failure message is built, so a passing check writes no file.
    const auto keepActual = [&] {
        // Outside the tree, in the temporary folder: a look at it is wanted, not a new file
        // among the sources.
        const std::filesystem::path actual = std::filesystem::temp_directory_path() / "quib-references" / (name + ".actual.png");
        writePNG(image, actual);
        return actual;
    };
    // Must come before the pixel loop, which uses the same coordinates in both images.
    if (expected.pixelWidth() != image.pixelWidth() || expected.pixelHeight() != image.pixelHeight()) {
        return ::testing::AssertionFailure() << name << ": " << image.pixelWidth() << "×" << image.pixelHeight() << " drawn, reference "
                                             << expected.pixelWidth() << "×" << expected.pixelHeight() << "; kept " << keepActual();
    }
    int worst = 0, worstX = 0, worstY = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const int difference = channelDifference(image.pixelAt(x, y), expected.pixelAt(x, y));
            // Strictly greater, so among equal differences the first in row order is reported.
            if (difference > worst) worst = difference, worstX = x, worstY = y;
        }
    }
    // The whole image has been scanned by now, so the message names the worst pixel and not just
    // the first one over the limit. A difference equal to `tolerance` passes.
    if (worst > tolerance) {
        return ::testing::AssertionFailure() << name << ": pixel (" << worstX << ", " << worstY << ") differs by " << worst
                                             << "; kept " << keepActual();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace qbtest
