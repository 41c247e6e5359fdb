/*
 * Joins the blocks of a running analysis into one growing buffer per piece. shown() answers an
 * empty block itself and hands others to collect(), which makes the buffers at the start of a run,
 * appends the block's bytes and returns a copy of the block that refers to the buffers. m_buffers
 * runs parallel to m_pieces, so one index serves both.
 */
#include "Classes/decks/SongAnalysisPieces.h"

SongAnalysisPieces::SongAnalysisPieces(Element element, std::vector<Piece> pieces)
    : m_element(element), m_pieces(std::move(pieces))
{
}

platform::Ref<QBMutableData> SongAnalysisPieces::makeBuffer(std::uint64_t capacity) const
{
    if (capacity == 0)
        capacity = kDefaultCapacity;
    return m_element == Element::float32 ? QBMutableData::withFloatCapacity(capacity)
                                         : QBMutableData::withRGB565Capacity(capacity);
}

std::optional<platform::ValueDictionary> SongAnalysisPieces::collect(const platform::ValueDictionary& block)
{
    if (m_failed)
        return std::nullopt;
    const auto uiid = block.find("AnalysisUIID");
    // A block without an ID compares as empty text, equal to the initial m_analysisUIID; the
    // m_buffers.empty() test is what gets buffers made for such a first block.
    const std::string analysisUIID = uiid == block.end() ? std::string() : uiid->second.toString();
    // A new run: its estimates may differ, so its buffers are made for it.
    if (m_buffers.empty() || analysisUIID != m_analysisUIID) {
        m_analysisUIID = analysisUIID;
        m_buffers.clear();
        for (const Piece& piece : m_pieces) {
            const auto capacity = block.find(piece.capacityKey);
            // Missing and negative estimates end as 0, which makeBuffer() turns into
            // kDefaultCapacity; a negative count cast directly would wrap to a huge capacity.
            const std::int64_t count = capacity == block.end() ? 0 : capacity->second.toInt64();
            platform::Ref<QBMutableData> buffer = makeBuffer(count > 0 ? static_cast<std::uint64_t>(count) : 0);
            if (!buffer) {
                m_failed = true;
                m_buffers.clear();
                return std::nullopt;
            }
            m_buffers.push_back(std::move(buffer));
        }
    }
    platform::ValueDictionary collected = block;
    for (std::size_t index = 0; index < m_pieces.size(); ++index) {
        const auto piece = block.find(m_pieces[index].key);
        if (piece != block.end() && piece->second.asData().length() > 0)
            m_buffers[index]->appendBytesLength(piece->second.asData().bytes(), piece->second.asData().length());
        // Set even when the block lacks this piece, so the result keeps what earlier blocks
        // gathered.
        collected[std::string(m_pieces[index].key)] = platform::Value(m_buffers[index]);
    }
    return collected;
}

platform::ValueDictionary SongAnalysisPieces::shown(const platform::ValueDictionary& block)
{
    if (block.empty())
        return {};
    return collect(block).value_or(platform::ValueDictionary());
}
