/*
 * Serialises an SBPreset by running the reader's layout walk with a visitor that writes fields
 * instead of filling them. Because both directions share the walk, the field order cannot drift
 * apart. SBChunk::write() runs the lambda over a chunk and returns the bytes.
 */
#include "Classes/effects/engine/SBPresetWriter.h"

#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBPresetLayout.h"

namespace {

class Writing {
public:
    explicit Writing(SBChunk& chunk) : m_chunk(chunk) {}

    void integer(std::int32_t& v) { m_chunk.writeInt(v); }
    void real(float& v) { m_chunk.writeFloat(v); }
    void text(std::string& v) { m_chunk.writeString(v); }
    void glideTable(SBGlideTable::Rows& rows) { SBGlideTable::writeRows(m_chunk, rows); }
    void options(std::vector<SBPreset::Option>& options)
    {
        const std::size_t count = std::min(options.size(), SBPreset::kMaxOptions);
        for (std::size_t i = 0; i < count; ++i) {
            m_chunk.writeInt(options[i].id);
            m_chunk.writeInt(options[i].value);
        }
        // With five options the end word is left out, because Reading::options() stops after the
        // fifth pair without reading one; two options take five words.
        if (count < SBPreset::kMaxOptions) m_chunk.writeInt(SBPreset::kOptionListEnd);
    }
    // Writing has no type to refuse and nothing to report, so the walk runs through.
    bool accepts(std::int32_t) const { return true; }
    bool failed() const { return false; }

private:
    SBChunk& m_chunk;
};

}  // namespace

std::vector<std::uint8_t> SBPresetWriter::write(const SBPreset& preset)
{
    return SBChunk::write([&preset](SBChunk& chunk) {
        SBPreset p = preset;  // the walk takes its fields by reference
        Writing writing(chunk);
        std::int32_t mark = SBPreset::kHeaderMark;
        sbpresetlayout::header(writing, p);
        sbpresetlayout::headerChecks(writing, p, mark);
        sbpresetlayout::bodyStart(writing, p);
        sbpresetlayout::bodyRest(writing, p);
    });
}
