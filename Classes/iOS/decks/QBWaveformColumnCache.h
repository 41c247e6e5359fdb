#pragma once
#include <cstdint>
#include <functional>

/// The drawn columns of a scrolling strip, kept in a texture of the GL view's context between
/// frames so that a strip that moved by a few columns draws only the columns that came into
/// view. Columns are numbered along the song ("global" columns); the texture holds them as a
/// ring, column g at texture column g mod its width. The strip draws its new columns into the
/// texture through `renderColumns` exactly as it would draw them on screen (the same vertices,
/// the same projection, only the viewport moved), so the cached pixels are the pixels it would
/// draw; `draw` then lays the window's columns onto the view's framebuffer with the blending
/// the strip itself uses (premultiplied: one, one minus source alpha).
///
/// Whatever else shapes the drawing (the data, the scale, the marker's place, the size) is the
/// `Key`: a frame with another key starts the cache afresh. Main thread, inside the GL view's
/// drawing, with its context current; the texture and framebuffer go with the context.
class QBWaveformColumnCache {
public:
    /// What the cached columns were drawn from; two frames of equal keys draw a global column
    /// alike.
    struct Key {
        const void* maxima = nullptr;
        const void* minima = nullptr;
        std::uint64_t dataCount = 0;
        const void* colours = nullptr;
        std::uint64_t colourCount = 0;
        bool normalized = false;
        bool symmetric = false;
        float peak = 0.0f;
        float rate = 0.0f;
        float colourRate = 0.0f;
        float duration = 0.0f;
        double secondsPerColumn = 0.0;
        double markerPosition = 0.0;
        int width = 0;
        int height = 0;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;

        friend bool operator==(const Key&, const Key&) = default;
    };

    QBWaveformColumnCache() = default;
    QBWaveformColumnCache(const QBWaveformColumnCache&) = delete;
    QBWaveformColumnCache& operator=(const QBWaveformColumnCache&) = delete;
    ~QBWaveformColumnCache() = default;

    /// Draws the window of `key.width` columns starting at global column `first`: the columns
    /// the cache lacks are drawn into it by `drawColumns(from, to)` (window columns, `to`
    /// exclusive: it draws the strip's vertices from..to, the cache cuts at the columns), then
    /// the whole window is laid onto the framebuffer that was bound. Only the window's columns
    /// before `validColumns` are taken from the cache and kept in it: those after depend on
    /// the window's end and are drawn afresh.
    /// Answers false, drawing nothing, where the GL can make no texture to draw into: the
    /// caller then draws directly.
    bool drawWindow(const Key& key, std::int64_t first, int validColumns, const std::function<void(int from, int to)>& drawColumns);
    /// Forgets every cached column (new data, another song).
    void invalidate() noexcept { m_validFirst = m_validEnd = 0; }

    /// How many columns the last `drawWindow` had to draw afresh.
    int lastDrawnColumns() const noexcept { return m_lastDrawnColumns; }

private:
    bool prepare(const Key& key);
    void renderRange(std::int64_t first, int from, int to, const std::function<void(int, int)>& drawColumns,
                     const int viewport[4]);
    void lay(std::int64_t first, int width, int height) const;

    const void* m_context = nullptr;
    std::uint32_t m_texture = 0;
    std::uint32_t m_framebuffer = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    bool m_failed = false;
    Key m_key;
    /// The cached global columns, [first, end).
    std::int64_t m_validFirst = 0;
    std::int64_t m_validEnd = 0;
    int m_lastDrawnColumns = 0;
};
