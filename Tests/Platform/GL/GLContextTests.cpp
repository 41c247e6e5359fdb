#include "Platform/GL/GLContext.h"

#include "Platform/GL/GLBlending.h"
#include "Platform/GL/GLCapabilities.h"
#include "Platform/GL/GLFramebuffers.h"
#include "Platform/GL/GLLayer.h"
#include "Platform/GL/GLTextureUpload.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace glcontexttests {

using platform::GLCapabilities;
using platform::GLContext;
using platform::GLFramebuffers;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

/// A context with a framebuffer whose renderbuffer takes its storage from a layer of `points`
/// at `scale`, bound and current.
class OffscreenSurface {
public:
    OffscreenSurface(platform::Size points, double scale)
    {
        layer->setBounds({0.0, 0.0, points.width, points.height});
        layer->setContentsScale(scale);
        if (!context || !GLContext::setCurrent(context.get())) return;
        framebuffer = GLFramebuffers::generateFramebuffer();
        GLFramebuffers::bindFramebuffer(framebuffer);
        renderbuffer = GLFramebuffers::generateRenderbuffer();
        GLFramebuffers::bindRenderbuffer(renderbuffer);
        context->renderbufferStorageFromLayer(*layer);
        GLFramebuffers::attachColorRenderbuffer(renderbuffer);
        glViewport(0, 0, layer->pixelWidth(), layer->pixelHeight());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0.0f, float(layer->pixelWidth()), 0.0f, float(layer->pixelHeight()), -1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    ~OffscreenSurface()
    {
        if (!context || !GLContext::setCurrent(context.get())) return;
        GLFramebuffers::deleteFramebuffer(framebuffer);
        GLFramebuffers::deleteRenderbuffer(renderbuffer);
        GLContext::setCurrent(nullptr);
    }

    /// The presented pixel at GL pixel (x, y), origin at the lower left.
    std::uint32_t pixel(int x, int y) const
    {
        const platform::Ref<platform::Image> image = layer->contents();
        return image ? image->pixelAt(x, image->pixelHeight() - 1 - y) : 0;
    }

    platform::Ref<GLContext> context = GLContext::make();
    platform::Ref<platform::GLLayer> layer = platform::make<platform::GLLayer>();
    std::uint32_t framebuffer = 0;
    std::uint32_t renderbuffer = 0;
};

void fillQuad(float x0, float y0, float x1, float y1)
{
    const GLfloat vertices[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
}

/// Draws the bound texture over the whole surface, the part `extent` of it.
void drawBoundTexture(int width, int height, platform::Size extent = {1.0, 1.0})
{
    const GLfloat vertices[8] = {0, 0, 0, float(height), float(width), 0, float(width), float(height)};
    const auto u = float(extent.width), v = float(extent.height);
    const GLfloat coordinates[8] = {0, 0, 0, v, u, 0, u, v};
    glEnable(GL_TEXTURE_2D);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glColor4f(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

/// A bitmap of 2 × 2 pixels: red and green in its bottom row, blue and white in its top row.
std::unique_ptr<platform::GraphicsContext> fourColours()
{
    auto bitmap = platform::GraphicsContext::makeBitmap(2, 2);
    const std::pair<platform::Rect, std::uint32_t> cells[] = {
        {{0, 0, 1, 1}, kRed}, {{1, 0, 1, 1}, kGreen}, {{0, 1, 1, 1}, kBlue}, {{1, 1, 1, 1}, kWhite}};
    for (const auto& [cell, colour] : cells) {
        bitmap->setFillColor(*platform::Color::fromARGB(colour));
        bitmap->fillRect(cell);
    }
    return bitmap;
}

TEST(GLContextTest, TheImplementationOffersWhatTheViewsUse)
{
    ASSERT_TRUE(GLContext::make());
    const GLCapabilities capabilities = GLCapabilities::current();
    EXPECT_TRUE(capabilities.bgraTextures);
    EXPECT_TRUE(capabilities.npotTextures);
    EXPECT_TRUE(capabilities.bgraReadback);
    EXPECT_TRUE(capabilities.separateBlending);
    EXPECT_GE(capabilities.maxTextureSize, 2048);
}

TEST(GLContextTest, EachContextIsMadeCurrentOnItsOwn)
{
    const platform::Ref<GLContext> first = GLContext::make();
    const platform::Ref<GLContext> second = GLContext::make();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(GLContext::setCurrent(first.get()));
    EXPECT_EQ(GLContext::current(), first.get());
    ASSERT_TRUE(GLContext::setCurrent(second.get()));
    EXPECT_EQ(GLContext::current(), second.get());
    EXPECT_TRUE(GLContext::setCurrent(nullptr));
    EXPECT_EQ(GLContext::current(), nullptr);
    // Without a current context the framebuffer operations make nothing.
    EXPECT_EQ(GLFramebuffers::generateFramebuffer(), 0u);
}

TEST(GLContextTest, TheRenderbufferTakesTheLayersPixelSizeAndShowsUprightInIt)
{
    OffscreenSurface surface({5.0, 3.0}, 2.0);
    ASSERT_TRUE(surface.context);
    EXPECT_EQ(GLFramebuffers::status(), GLFramebuffers::kComplete);
    EXPECT_EQ(GLFramebuffers::renderbufferWidth(), 10);
    EXPECT_EQ(GLFramebuffers::renderbufferHeight(), 6);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(0, 1, 0, 1);
    fillQuad(0, 0, 4, 2);   // the lower left corner
    ASSERT_TRUE(surface.context->presentRenderbuffer());
    const platform::Ref<platform::Image> shown = surface.layer->contents();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelWidth(), 10);
    EXPECT_EQ(shown->pixelHeight(), 6);
    EXPECT_DOUBLE_EQ(shown->scale(), 2.0);
    EXPECT_EQ(shown->pixelAt(0, 5), kGreen);   // the image's bottom row is the framebuffer's first
    EXPECT_EQ(shown->pixelAt(0, 0), kRed);
    EXPECT_EQ(shown->pixelAt(9, 5), kRed);
    EXPECT_EQ(surface.layer->presentedFrames(), 1u);
}

TEST(GLContextTest, AnOpaqueLayerShowsItsPixelsWhateverAlphaTheDrawingLeft)
{
    for (const bool opaque : {false, true}) {
        OffscreenSurface surface({2.0, 2.0}, 1.0);
        ASSERT_TRUE(surface.context);
        surface.layer->setOpaque(opaque);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // A translucent mark lowers the framebuffer's alpha where it is blended in.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, 0.5f);
        fillQuad(0, 0, 2, 2);
        ASSERT_TRUE(surface.context->presentRenderbuffer());
        const std::uint32_t shown = surface.pixel(0, 0);
        if (opaque) EXPECT_TRUE(shown >> 24 == 0xFF && ((shown >> 16) & 0xFF) >= 0xBE && ((shown >> 16) & 0xFF) <= 0xC1) << std::hex << shown;
        else EXPECT_LT(shown >> 24, 0xFFu);
    }
}

/// Whether each channel of `a` and `b` (0xAARRGGBB) differs by at most `tolerance`.
bool near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// Drawn on transparent with the blending that keeps alpha as coverage, a frame laid over the
// backdrop shows what drawing it onto the backdrop shows: a half-covering straight-alpha mark
// mixes half and half (alpha blended by the colour's factors would leave it a quarter).
TEST(GLContextTest, AFrameLeftTransparentIsShownOverTheLayersBackdrop)
{
    OffscreenSurface surface({3.0, 1.0}, 1.0);
    ASSERT_TRUE(surface.context);
    ASSERT_TRUE(platform::GLBlending::blendsAlphaApart());
    surface.layer->setOpaque(true);
    surface.layer->setBackdrop(platform::Image::fromPixels(3, 1, {kRed, kRed, kBlue}));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 1, 0, 0.5f);
    fillQuad(1, 0, 3, 1);
    platform::GLBlending::setFactors(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0.25f, 0, 0.25f);  // premultiplied: a quarter of green
    fillQuad(2, 0, 3, 1);
    glDisable(GL_BLEND);
    ASSERT_TRUE(surface.context->presentRenderbuffer());
    EXPECT_EQ(surface.pixel(0, 0), kRed);
    EXPECT_TRUE(near(surface.pixel(1, 0), 0xFF808000, 2)) << std::hex << surface.pixel(1, 0);
    // Half green over blue, then a quarter green over that.
    EXPECT_TRUE(near(surface.pixel(2, 0), 0xFF00A060, 2)) << std::hex << surface.pixel(2, 0);
    // A backdrop of another size than the storage is not taken.
    surface.layer->setBackdrop(platform::Image::fromPixels(2, 1, {kRed, kRed}));
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(surface.context->presentRenderbuffer());
    EXPECT_EQ(surface.pixel(0, 0) >> 24, 0xFFu);
    EXPECT_EQ(surface.pixel(0, 0) & 0xFFFFFF, 0u);
}

// Pictures are kept between frames, but one still shown somewhere (the layer's contents held
// by the window's drawing, say) is never written again: each keeps the frame it showed.
TEST(GLContextTest, APictureStillHeldKeepsItsFrameWhileLaterFramesArePresented)
{
    for (const bool backdrop : {false, true}) {
        SCOPED_TRACE(backdrop);
        OffscreenSurface surface({2.0, 2.0}, 1.0);
        ASSERT_TRUE(surface.context);
        if (backdrop) surface.layer->setBackdrop(platform::Image::filled(2, 2, kWhite));
        std::vector<platform::Ref<platform::Image>> held;
        const std::uint32_t colours[] = {kRed, kGreen, kBlue, kRed, kGreen};
        for (const std::uint32_t colour : colours) {
            const auto channel = [colour](int shift) { return float((colour >> shift) & 0xFF) / 255.0f; };
            glClearColor(channel(16), channel(8), channel(0), 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ASSERT_TRUE(surface.context->presentRenderbuffer());
            EXPECT_EQ(surface.pixel(1, 1), colour);
            // The first three are held on; of the later ones only the layer holds the last.
            if (held.size() < 3) held.push_back(surface.layer->contents());
        }
        for (std::size_t k = 0; k < held.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(held[k]->pixelAt(0, 0), colours[k]);
        }
    }
}

TEST(GLContextTest, PresentingARenderbufferOfNoLayerShowsNothing)
{
    OffscreenSurface surface({4.0, 4.0}, 1.0);
    ASSERT_TRUE(surface.context);
    const std::uint32_t stray = GLFramebuffers::generateRenderbuffer();
    GLFramebuffers::bindRenderbuffer(stray);
    EXPECT_FALSE(surface.context->presentRenderbuffer());
    EXPECT_EQ(surface.layer->presentedFrames(), 0u);
    GLFramebuffers::deleteRenderbuffer(stray);
}

struct CapabilityCase {
    const char* name;
    GLCapabilities limits;
};

class GLFallbackTest : public ::testing::TestWithParam<CapabilityCase> {};

// Every fallback shows the same picture: textures swizzled where BGRA is missing, padded where
// only power-of-two sides exist, pixels read back as RGBA and swizzled where BGRA read-back
// is missing.
TEST_P(GLFallbackTest, AnUploadedBitmapShowsTheSame)
{
    const platform::GLCapabilitiesOverride limits(GetParam().limits);
    OffscreenSurface surface({2.0, 2.0}, 1.0);
    ASSERT_TRUE(surface.context);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const auto bitmap = fourColours();
    const platform::Size extent = platform::GLTextureUpload::uploadContext(*bitmap);
    drawBoundTexture(2, 2, extent);
    ASSERT_TRUE(surface.context->presentRenderbuffer());
    // The bitmap's top row is texture row 0: at the framebuffer's bottom.
    EXPECT_EQ(surface.pixel(0, 0), kBlue);
    EXPECT_EQ(surface.pixel(1, 0), kWhite);
    EXPECT_EQ(surface.pixel(0, 1), kRed);
    EXPECT_EQ(surface.pixel(1, 1), kGreen);
    glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(Limits, GLFallbackTest,
                         ::testing::Values(CapabilityCase{"all", {true, true, true, 1 << 20}},
                                           CapabilityCase{"noBGRA", {false, true, true, 1 << 20}},
                                           CapabilityCase{"noNPOT", {true, false, true, 1 << 20}},
                                           CapabilityCase{"noBGRAReadback", {true, true, false, 1 << 20}},
                                           CapabilityCase{"none", {false, false, false, 1 << 20}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GLTextureUploadTest, PaddingToPowersOfTwoCoversPartOfTheTexture)
{
    const platform::GLCapabilitiesOverride limits({true, false, true, 1 << 20});
    OffscreenSurface surface({1.0, 1.0}, 1.0);
    ASSERT_TRUE(surface.context);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const auto bitmap = platform::GraphicsContext::makeBitmap(100, 60);
    const platform::Size extent = platform::GLTextureUpload::uploadContext(*bitmap);
    EXPECT_DOUBLE_EQ(extent.width, 100.0 / 128.0);
    EXPECT_DOUBLE_EQ(extent.height, 60.0 / 64.0);
    glDeleteTextures(1, &texture);
}

TEST(GLTextureUploadTest, ABitmapBeyondTheLargestTextureSideIsScaledIntoIt)
{
    const platform::GLCapabilitiesOverride limits({true, true, true, 64});
    OffscreenSurface surface({4.0, 2.0}, 1.0);
    ASSERT_TRUE(surface.context);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Left half red, right half green, 200 pixels wide: more than the GL is said to take.
    auto bitmap = platform::GraphicsContext::makeBitmap(200, 2);
    bitmap->setFillColor(*platform::Color::fromARGB(kRed));
    bitmap->fillRect({0, 0, 100, 2});
    bitmap->setFillColor(*platform::Color::fromARGB(kGreen));
    bitmap->fillRect({100, 0, 100, 2});
    const platform::Size extent = platform::GLTextureUpload::uploadContext(*bitmap);
    EXPECT_EQ(extent, (platform::Size{1.0, 1.0}));
    while (glGetError() != GL_NO_ERROR) {}
    drawBoundTexture(4, 2);
    ASSERT_TRUE(surface.context->presentRenderbuffer());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(surface.pixel(0, 0), kRed);
    EXPECT_EQ(surface.pixel(3, 0), kGreen);
    glDeleteTextures(1, &texture);
}

TEST(GLTextureUploadTest, PowersOfTwo)
{
    EXPECT_EQ(platform::GLTextureUpload::powerOfTwoAtLeast(0), 1);
    EXPECT_EQ(platform::GLTextureUpload::powerOfTwoAtLeast(1), 1);
    EXPECT_EQ(platform::GLTextureUpload::powerOfTwoAtLeast(100), 128);
    EXPECT_EQ(platform::GLTextureUpload::powerOfTwoAtLeast(128), 128);
}

TEST(GLLayerTest, TheStorageIsTheBoundsTimesTheScaleRoundedAndAtLeastOnePixel)
{
    const auto layer = platform::make<platform::GLLayer>();
    layer->setContentsScale(2.0);
    layer->setBounds({0, 0, 480.4, 60.2});
    EXPECT_EQ(layer->pixelWidth(), 961);
    EXPECT_EQ(layer->pixelHeight(), 120);
    layer->setBounds({0, 0, 0, 0});
    EXPECT_EQ(layer->pixelWidth(), 1);
    layer->setContentsScale(-3.0);
    EXPECT_DOUBLE_EQ(layer->contentsScale(), 1.0);
}

}  // namespace glcontexttests
