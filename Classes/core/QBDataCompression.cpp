/*
 * Packs and unpacks byte strings with zlib, each in one call over the whole input. Both directions
 * write into a vector that grows while zlib still has output, use the stream's total_out as the
 * write position, and trim the vector at the end. A result is given only when zlib reports the end
 * of the stream.
 */
#include "Classes/core/QBDataCompression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr std::size_t kCompressionStep = 16384;
// Bounds what a corrupt or hostile stream may make us allocate.
constexpr std::size_t kMaxInflatedBytes = std::size_t{256} << 20;

}  // namespace

std::optional<platform::Data> QBDataCompression::compressedData(const platform::Data& data)
{
    if (data.empty())
        return platform::Data();
    // zlib counts its input in a uInt, so a longer input would be cut by the cast below.
    if (data.length() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    std::vector<std::uint8_t> out(kCompressionStep);
    stream.next_in = const_cast<Bytef*>(data.bytes());
    stream.avail_in = static_cast<uInt>(data.length());
    int status = Z_OK;
    do {
        // With Z_FINISH, deflate returns before the end only for lack of room. 40000 bytes of
        // output take buffers of 16384, 32768 and 49152, then a trim to 40000.
        if (stream.total_out >= out.size())
            out.resize(out.size() + kCompressionStep);
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = deflate(&stream, Z_FINISH);
    } while (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0));
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.resize(stream.total_out);
    return platform::Data(std::move(out));
}

std::optional<platform::Data> QBDataCompression::decompressedData(const platform::Data& data)
{
    if (data.empty())
        return platform::Data();
    if (data.length() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data.bytes());
    stream.avail_in = static_cast<uInt>(data.length());
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    // A 1000-byte input starts with 1500 bytes of room and grows by 500. The minimum of 1 keeps a
    // one-byte input from growing by nothing.
    const std::size_t half = std::max<std::size_t>(1, data.length() / 2);
    std::vector<std::uint8_t> out(data.length() + half);
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out >= out.size()) {
            // Stopping here leaves the status at Z_OK, so the check after the loop gives none
            // instead of a partial result.
            if (out.size() + half > kMaxInflatedBytes)
                break;
            out.resize(out.size() + half);
        }
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_SYNC_FLUSH);
    }
    // Bytes left over after the stream's end make the input invalid too.
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
    const bool clean = inflateEnd(&stream) == Z_OK;
    if (!whole || !clean)
        return std::nullopt;
    out.resize(stream.total_out);
    return platform::Data(std::move(out));
}
