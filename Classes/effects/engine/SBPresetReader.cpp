/*
 * Turns the bytes of an effect preset into an SBPreset. The functions in sbpresetlayout walk the
 * fields in file order and hand them to Reading, which fills them from an SBChunk and remembers
 * the first fault instead of stopping the walk itself. read() runs readHeader() and then
 * readBody(), which carries on from the chunk position the header left, so the two must run in
 * that order on the same chunk. Faults are collected on the way and turned into an answer once a
 * walk returns.
 */
#include "Classes/effects/engine/SBPresetReader.h"

#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBFileio.h"
#include "Classes/effects/engine/SBPresetLayout.h"
#include "Classes/effects/engine/SBTrace.h"

#include <algorithm>
#include <cmath>

namespace {

// The reading counterpart of the writer's Writing: the same layout functions run over both, so a
// method added to or renamed in one must match in the other.
class Reading {
public:
    Reading(SBChunk& chunk, std::int32_t expectedTypeId) : m_chunk(chunk), m_expectedTypeId(expectedTypeId) {}

    void integer(std::int32_t& v) { v = m_chunk.readInt(); }
    void real(float& v)
    {
        // Taken before the read moves on, so that a fault names the word of the value itself.
        const std::size_t word = m_chunk.position();
        v = m_chunk.readFloat();
        if (!m_chunk.failed() && !std::isfinite(v)) fail(word, kNotFinite);
    }
    void text(std::string& v)
    {
        if (failed()) return;
        const std::size_t start = m_chunk.position();
        v = m_chunk.readString();
        if (m_chunk.failed()) fail(start, "string length past the data");
    }
    void glideTable(SBGlideTable::Rows& rows)
    {
        const std::size_t start = m_chunk.position();
        if (failed()) return;
        if (!SBGlideTable::readRows(m_chunk, rows)) {
            fail(start, "glide table size or data");
            return;
        }
        // A bad values[3] is reported at start + kHeaderWords + 6, since its three predecessors
        // take two words each.
        const auto notFinite = std::find_if(rows.values.begin(), rows.values.end(), [](float v) { return !std::isfinite(v); });
        if (notFinite != rows.values.end())   // each step is a {value, flag} pair
            fail(start + SBGlideTable::kHeaderWords + 2 * std::size_t(notFinite - rows.values.begin()), kNotFinite);
    }
    void options(std::vector<SBPreset::Option>& options)
    {
        options.clear();
        // At most five pairs; after a fifth no end word is read.
        while (options.size() < SBPreset::kMaxOptions && !failed()) {
            const std::int32_t id = m_chunk.readInt();
            if (id == SBPreset::kOptionListEnd) break;
            const std::int32_t value = m_chunk.readInt();
            options.push_back({id, value});
        }
    }
    bool accepts(std::int32_t typeId) const { return m_expectedTypeId < 0 || typeId == m_expectedTypeId; }
    bool failed() const { return m_failed || m_chunk.failed(); }

    void fail(std::size_t word, const char* reason)
    {
        // Only the first fault is kept; whatever fails after it may just be a consequence.
        if (m_failed) return;
        m_failed = true;
        m_word = word;
        m_reason = reason;
    }
    // The first fault: one of ours, or a read past the end.
    SBPresetAnswer faulty(SBPresetFault* fault) const
    {
        if (fault) {
            // The fault nearer the start of the data wins: ours at word 3 beats a short read at
            // word 40. On a tie ours wins, as it says more, for instance that a string length was
            // at fault.
            const bool ours = m_failed && (!m_chunk.failed() || m_word <= m_chunk.faultWord());
            fault->word = ours ? m_word : m_chunk.faultWord();
            fault->reason = ours ? m_reason : "read past the end";
        }
        return SBPresetAnswer::faulty;
    }

private:
    static constexpr const char* kNotFinite = "a value is not a finite number";

    SBChunk& m_chunk;
    std::int32_t m_expectedTypeId;
    bool m_failed = false;
    std::size_t m_word = 0;
    const char* m_reason = "";
};

bool isPresetFormat(std::int32_t formatId) noexcept
{
    return formatId == SBPreset::kFormatId || formatId == SBPreset::kFormatIdAlternate;
}

}  // namespace

SBPresetAnswer SBPresetReader::readFile(const char* path, std::vector<std::uint8_t>& bytes)
{
    const std::size_t size = SBFileio::fileSize(path);
    if (size < 1 || size > kMaxFileBytes) return SBPresetAnswer::unreadable;
    bytes.assign(size, 0);
    if (!SBFileio::readWhole(path, bytes.data(), size)) return SBPresetAnswer::unreadable;
    return SBPresetAnswer::loaded;
}

SBPresetAnswer SBPresetReader::readHeader(SBChunk& chunk, SBPreset& preset, SBPresetFault* fault)
{
    chunk.setPosition(0);
    Reading reading(chunk, -1);
    sbpresetlayout::header(reading, preset);
    // Only the chunk is checked at this point: a non-finite number met so far waits until the
    // format id is known, so a file of another format answers unreadable and not faulty.
    if (chunk.failed()) return reading.faulty(fault);
    if (!isPresetFormat(preset.formatId)) {
        trace("\t This is no valid %s format!", kSBUndefinedName);
        if (fault) *fault = {4, "not a preset format id"};
        return SBPresetAnswer::unreadable;
    }
    std::int32_t mark = 0;
    sbpresetlayout::headerChecks(reading, preset, mark);
    if (reading.failed()) return reading.faulty(fault);
    // The first check that fails sets the fault, so a header with a wrong mark and an old version
    // reports word 8.
    if (mark != SBPreset::kHeaderMark) reading.fail(8, "header mark");
    else if (preset.headerWord6 != 1) reading.fail(6, "header word 6");
    else if (preset.headerVersion < SBPreset::kMinimumHeaderVersion) reading.fail(0, "header version");
    else if (preset.headerWord7 > SBPreset::kMaximumHeaderWord7) reading.fail(7, "header word 7");
    return reading.failed() ? reading.faulty(fault) : SBPresetAnswer::loaded;
}

SBPresetAnswer SBPresetReader::readBody(SBChunk& chunk, std::int32_t expectedTypeId, SBPreset& preset,
                                        SBPresetFault* fault)
{
    const std::size_t start = chunk.position();
    Reading reading(chunk, expectedTypeId);
    // False means either a failed read or a type that accepts() refused, so failure is asked
    // first.
    if (!sbpresetlayout::bodyStart(reading, preset)) {
        if (reading.failed()) return reading.faulty(fault);
        if (fault) *fault = {start + 1, "preset of another effect type"};
        return SBPresetAnswer::otherEffect;
    }
    sbpresetlayout::bodyRest(reading, preset);
    return reading.failed() ? reading.faulty(fault) : SBPresetAnswer::loaded;
}

SBPresetAnswer SBPresetReader::read(SBChunk& chunk, std::int32_t expectedTypeId, SBPreset& preset,
                                    SBPresetFault* fault)
{
    const SBPresetAnswer header = readHeader(chunk, preset, fault);
    return header == SBPresetAnswer::loaded ? readBody(chunk, expectedTypeId, preset, fault) : header;
}
