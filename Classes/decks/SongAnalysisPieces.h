#pragma once
#include "Classes/core/QBMutableData.h"

#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Gathers the pieces a running waveform analysis delivers block by block into whole
/// buffers, so that a song's waveform grows on screen: each piece is appended to a buffer
/// allocated once with the run's estimated total. A new run (a new "AnalysisUIID") starts
/// the buffers again. Owned by a song's result holder; main thread.
class SongAnalysisPieces {
public:
    enum class Element : std::uint8_t { float32, rgb565 };
    /// A packed array in the temporary result and the key of its estimated element count.
    struct Piece {
        std::string_view key;
        std::string_view capacityKey;
    };
    /// The capacity of a buffer whose run states no estimate.
    static constexpr std::uint64_t kDefaultCapacity = 50000;

    SongAnalysisPieces(Element element, std::vector<Piece> pieces);

    /// `block` with each piece replaced by the buffer of everything gathered in this run;
    /// none when a buffer cannot be made, and from then on.
    std::optional<platform::ValueDictionary> collect(const platform::ValueDictionary& block);
    /// What the holder shows for `block`: the gathered result, or empty for an empty block
    /// and after a failure.
    platform::ValueDictionary shown(const platform::ValueDictionary& block);
    bool failed() const noexcept { return m_failed; }

private:
    platform::Ref<QBMutableData> makeBuffer(std::uint64_t capacity) const;

    Element m_element;
    std::vector<Piece> m_pieces;
    std::vector<platform::Ref<QBMutableData>> m_buffers;  // one per piece, once made
    std::string m_analysisUIID;
    bool m_failed = false;
};
