#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "archive/EngineErrors.h"

class TMainWindow;
class TPowerDraw;

// A vertex position or a texture coordinate, in pixels.
struct TDrawPoint {
    float X = 0.0f;
    float Y = 0.0f;
};
// The four corners of a quad in the order top-left, top-right, bottom-right, bottom-left.
using TDrawQuad = std::array<TDrawPoint, 4>;
// The colours of those corners, engine order $AABBGGRR.
using TDrawColors = std::array<uint32_t, 4>;

// The clip rectangle in the 640×480 drawing space; Right and Bottom are exclusive.
struct TClipRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

// A texture of the device: 32-bit pixels $AARRGGBB (A8R8G8B8), kept in memory as well, so that
// pixel queries need no read-back and a texture can be created and filled without a device
// (loaders and tests run headless). The device puts a copy on the renderer when it first draws
// with it, and again after every Upload. Owned by whoever created it; it may outlive its device's
// Finalize (it goes back to the renderer at the next Initialize) and even the device itself.
class TPowerTexture {
public:
    ~TPowerTexture();
    TPowerTexture(const TPowerTexture&) = delete;
    TPowerTexture& operator=(const TPowerTexture&) = delete;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }

    // Replaces every pixel with Height rows of Width values $AARRGGBB that start pitchPixels apart.
    // Returns 0, or -1 for a null pointer or a pitch shorter than a row.
    int32_t Upload(const uint32_t* argbPixels, int32_t pitchPixels);
    // The texel (x, y) as $AARRGGBB; 0 outside the texture.
    uint32_t Pixel(int32_t x, int32_t y) const;
    // All texels, row by row.
    const std::vector<uint32_t>& Pixels() const { return FPixels; }

private:
    friend class TPowerDraw;
    struct TGpu;
    TPowerTexture(TPowerDraw* owner, int32_t width, int32_t height);

    TPowerDraw* Owner;
    int32_t FWidth;
    int32_t FHeight;
    std::vector<uint32_t> FPixels;
    bool Dirty = true;
    std::unique_ptr<TGpu> Gpu;
};

// The drawing device over SDL's renderer. The game draws into a Width × Height back buffer (a
// target texture); Present copies it into the window below the menu bar (or scaled to fit with
// black bars in full screen), draws the window's overlay (menu bar, open modal windows) on top and
// shows the result. Until Initialize has succeeded — and always without a window — the device is
// not ready: every drawing call then does nothing and returns 0.
//
// Colours are the engine's $AABBGGRR. Effects: bit 2 (value 4) blends by alpha
// (result = source × alpha + destination × (1 − alpha)); bit 0 (value 1) multiplies the alpha by
// the corner colour's alpha, without it the alpha is the texel's alone. The game uses effect 5
// (EffectBlend) for sprites and effect 4 (EffectTexelAlpha) for bitmap text. Without bit 2 the
// source replaces what is below it. The corner colours always modulate the texel colour.
class TPowerDraw {
public:
    static constexpr int32_t EffectTexelAlpha = 4;
    static constexpr int32_t EffectBlend = 5;

    // window: the main window to draw in; none for a device that is never ready.
    explicit TPowerDraw(TMainWindow* window = nullptr);
    ~TPowerDraw();
    TPowerDraw(const TPowerDraw&) = delete;
    TPowerDraw& operator=(const TPowerDraw&) = delete;

    // Settings read by Initialize.
    int32_t Width = 640;
    int32_t Height = 480;
    // False puts the window into borderless full screen (no menu bar) at Initialize; true takes it
    // back to a window.
    bool Windowed = true;
    // Present waits for the display's refresh.
    bool VSync = true;
    // Ask for an accelerated renderer; the software renderer is the fallback either way.
    bool Hardware = true;

    // Called by InitDevice once the device is up (loading images and fonts); exitCode starts at 0.
    std::function<void(TPowerDraw* sender, int32_t& exitCode)> OnInitDevice;

    // Makes the renderer and the back buffer. 0; errInvalidCall if already ready; errInitDirect3D
    // without an open window or when no renderer can be made; errInitDevice when the back buffer
    // cannot be made.
    int32_t Initialize();
    // Calls OnInitDevice and returns its exit code; errInvalidCall when not ready.
    int32_t InitDevice();
    // Releases the renderer and every texture's renderer copy; idempotent.
    void Finalize();
    bool Ready() const;

    int32_t Clear(uint32_t color);
    int32_t BeginScene();
    int32_t EndScene();
    int32_t Present();

    // A texture of the given size, cleared to transparent black; none for a size outside 1..16384.
    std::unique_ptr<TPowerTexture> CreateTexture(int32_t width, int32_t height);

    // Draws `texture` mapped onto the quad `points` (back-buffer pixels; no half-pixel shift: a quad
    // from (0, 0) to (w, h) covers exactly w × h pixels). `texels` are the texture coordinates of
    // the corners in texels (0..Width, 0..Height of the texture), so a pattern cell is given by its
    // pixel rectangle. Without a texture the quad is filled with the corner colours alone.
    // Returns 0; errInvalidCall for a texture of another device; errCreateTexture when the texture
    // cannot be put on the renderer; errVertexArray when the renderer refuses the geometry.
    int32_t DrawQuad(TPowerTexture* texture, const TDrawQuad& points, const TDrawQuad& texels,
                     const TDrawColors& colors, int32_t effect);
    // Fills an axis-aligned rectangle (a negative size extends left or up) with one colour.
    int32_t FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color, int32_t effect);

    // The clip rectangle, kept within the back buffer; the whole back buffer at the start. It is
    // kept while the device is not ready, so code that saves and restores it works headless.
    TClipRect ClipRect() const;
    void SetClipRect(const TClipRect& rect);

    // The back buffer as $AARRGGBB values, row by row (Width × Height); empty when not ready.
    std::vector<uint32_t> ReadPixels();

    TMainWindow* Window() const;

    struct TImpl;
    TImpl& Impl() { return *FImpl; }

private:
    friend class TPowerTexture;
    std::unique_ptr<TImpl> FImpl;
};
