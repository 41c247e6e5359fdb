#pragma once
#include <cstdint>
#include <functional>

/// A stereo level meter's two columns drawn each all lit or all unlit (four pictures), kept in
/// textures of the meter's GL context, so that a frame copies the rows away from the lit tops
/// from them and draws only the few LEDs around each top: a software rasteriser spends far
/// more on columns of small textured quads than on a few copies. The pictures are drawn
/// through `drawColumns` exactly as the framebuffer would show them (same projection, same
/// viewport, cleared to transparent) and copied texel for texel, so a copied row is the row
/// drawn LED by LED.
///
/// Whatever else shapes the columns (the framebuffer's size, the LED pictures, their count,
/// pitch and places) is the `Key`: a frame with another key draws the pictures again. Main
/// thread, inside the meter's drawing, with its context current; the textures go with it.
class QBLEDColumnPictures {
public:
    struct Key {
        int width = 0;
        int height = 0;
        std::uint32_t litTexture = 0;
        std::uint32_t unlitTexture = 0;
        std::int32_t ledCount = 0;
        float ledHeight = 0.0f;
        float leftX = 0.0f;
        float rightX = 0.0f;

        friend bool operator==(const Key&, const Key&) = default;
    };

    QBLEDColumnPictures() = default;
    QBLEDColumnPictures(const QBLEDColumnPictures&) = delete;
    QBLEDColumnPictures& operator=(const QBLEDColumnPictures&) = delete;
    ~QBLEDColumnPictures() = default;

    /// Makes the four pictures for `key` unless they are made already: `drawColumns(leftLit,
    /// rightLit)` draws every LED of both columns, each column lit or unlit (no clip LED), into
    /// the bound framebuffer. False, with nothing made, where the GL can make no texture to
    /// draw into: the caller then draws LED by LED.
    bool prepare(const Key& key, const std::function<void(bool leftLit, bool rightLit)>& drawColumns);
    /// Replaces rows [fromRow, toRow) of the bound framebuffer (pixels, origin at the lower
    /// left) with those of the picture of the left and right columns lit or unlit. The
    /// projection must map framebuffer pixels 1:1, as the meter's does.
    void copy(bool leftLit, bool rightLit, int fromRow, int toRow) const;
    /// Forgets the pictures: the next `prepare` draws them again.
    void invalidate() noexcept { m_key = Key{}; }

private:
    const void* m_context = nullptr;
    /// By (left lit) × 2 + (right lit).
    std::uint32_t m_textures[4] = {0, 0, 0, 0};
    std::uint32_t m_framebuffer = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    bool m_failed = false;
    Key m_key;
};
