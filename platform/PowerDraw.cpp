/*
 * Draws the game through SDL's renderer into an off-screen back buffer and shows it in the main
 * window. TPowerDraw::TImpl holds the renderer, the back buffer, the clip and the set of live
 * textures; Initialize creates them, Finalize and HandleRendererReset drop or rebuild them. Each
 * TPowerTexture keeps its pixels in memory and gets a renderer copy lazily through EnsureGpu,
 * which uploads again whenever Dirty is set. A frame runs BeginScene, then DrawQuad, FillRect or
 * Clear into the back buffer, EndScene, and Present, which copies the buffer into the window,
 * draws the host's overlay and retargets the back buffer.
 */
#include "platform/PowerDraw.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/MainWindowImpl.h"

namespace {

// The largest width or height accepted for the back buffer and for textures.
constexpr int32_t MaxTextureSide = 16384;

// Unpacks the engine's $AABBGGRR, red in the low byte. Example: 0x80FF0000 gives r 0, g 0, b 255
// and a 128 with useAlpha, or a 255 without.
SDL_Color EngineColor(uint32_t color, bool useAlpha) {
    SDL_Color c;
    c.r = static_cast<Uint8>(color & 0xFF);
    c.g = static_cast<Uint8>((color >> 8) & 0xFF);
    c.b = static_cast<Uint8>((color >> 16) & 0xFF);
    c.a = useAlpha ? static_cast<Uint8>(color >> 24) : 255;
    return c;
}

// Only bit 2 counts: effects 4 and 5 blend by alpha, while 0 and 1 replace the destination.
SDL_BlendMode EffectBlendMode(int32_t effect) {
    return (effect & 4) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
}

} // namespace

// A texture's renderer copy, together with the blend mode last set on it so DrawQuad can skip
// repeating the call; SDL_BLENDMODE_INVALID means none has been set yet.
struct TPowerTexture::TGpu {
    SDL_Texture* Texture = nullptr;
    SDL_BlendMode Blend = SDL_BLENDMODE_INVALID;
    ~TGpu() {
        if (Texture)
            SDL_DestroyTexture(Texture);
    }
};

// Textures lists every live texture this device created, so their renderer copies can be dropped
// together and ownership can be checked.
struct TPowerDraw::TImpl {
    TMainWindow* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* BackBuffer = nullptr;
    int32_t BufferWidth = 0;
    int32_t BufferHeight = 0;
    // The clip is kept while not ready; ClipSet records that SetClipRect was called, so Initialize
    // knows whether to replace it with the whole buffer.
    TClipRect Clip{0, 0, 640, 480};
    bool ClipSet = false;
    std::unordered_set<TPowerTexture*> Textures;

    // Right and Bottom are exclusive, so Right equal to Left covers no pixel.
    bool ClipEmpty() const { return Clip.Right <= Clip.Left || Clip.Bottom <= Clip.Top; }

    void ApplyClip() {
        if (!Renderer)
            return;
        if (ClipEmpty()) {
            // Nothing is drawn at all while the clip is empty; keep SDL's own clip harmless.
            SDL_RenderSetClipRect(Renderer, nullptr);
            return;
        }
        // Example: clip {10, 20, 110, 70} becomes the SDL rectangle at (10, 20) sized 100 × 50.
        SDL_Rect r{Clip.Left, Clip.Top, Clip.Right - Clip.Left, Clip.Bottom - Clip.Top};
        SDL_RenderSetClipRect(Renderer, &r);
    }

    // Drawing goes to the back buffer; switching targets resets SDL's clip, so it is set again.
    void TargetBackBuffer() {
        SDL_SetRenderTarget(Renderer, BackBuffer);
        ApplyClip();
    }

    // Only the renderer copies go; the memory pixels stay, and Dirty makes EnsureGpu upload them
    // again at the next use.
    void ReleaseTextures() {
        for (TPowerTexture* texture : Textures) {
            texture->Gpu.reset();
            texture->Dirty = true;
        }
    }

    // Returns null when creating or uploading fails; Dirty then stays set, so the next call tries
    // again.
    SDL_Texture* EnsureGpu(TPowerTexture& texture) {
        if (!texture.Gpu)
            texture.Gpu = std::make_unique<TPowerTexture::TGpu>();
        auto& gpu = *texture.Gpu;
        if (!gpu.Texture) {
            gpu.Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                            texture.FWidth, texture.FHeight);
            if (!gpu.Texture)
                return nullptr;
            // Sprites are drawn texel for texel; no smoothing, as in the original look.
            SDL_SetTextureScaleMode(gpu.Texture, SDL_ScaleModeNearest);
            // A new SDL texture starts in its default blend mode, so the cached mode is forgotten
            // and DrawQuad sets it again.
            gpu.Blend = SDL_BLENDMODE_INVALID;
            texture.Dirty = true;
        }
        if (texture.Dirty) {
            // The pitch is one row of FWidth pixels of 4 bytes, matching the tightly packed
            // FPixels.
            if (SDL_UpdateTexture(gpu.Texture, nullptr, texture.FPixels.data(), texture.FWidth * 4) != 0)
                return nullptr;
            texture.Dirty = false;
        }
        return gpu.Texture;
    }
};

// ---------------------------------------------------------------------------------------------
// TPowerTexture

TPowerTexture::TPowerTexture(TPowerDraw* owner, int32_t width, int32_t height)
    : Owner(owner), FWidth(width), FHeight(height),
      FPixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0u) {}

// Unregisters itself so the device never walks a destroyed texture; Owner is null once the device
// has gone first.
TPowerTexture::~TPowerTexture() {
    if (Owner)
        Owner->FImpl->Textures.erase(this);
}

int32_t TPowerTexture::Upload(const uint32_t* argbPixels, int32_t pitchPixels) {
    if (!argbPixels || pitchPixels < FWidth)
        return -1;
    // Copies row by row because source rows are pitchPixels apart while FPixels is packed.
    // Example: width 3 and pitch 4 copy source values 0..2, 4..6 and 8..10.
    for (int32_t y = 0; y < FHeight; ++y)
        std::memcpy(&FPixels[static_cast<size_t>(y) * FWidth],
                    argbPixels + static_cast<size_t>(y) * pitchPixels,
                    static_cast<size_t>(FWidth) * sizeof(uint32_t));
    // The renderer copy is refreshed at the next draw, not here, so Upload works without a device.
    Dirty = true;
    return 0;
}

uint32_t TPowerTexture::Pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return 0;
    return FPixels[static_cast<size_t>(y) * FWidth + x];
}

// ---------------------------------------------------------------------------------------------
// TPowerDraw

TPowerDraw::TPowerDraw(TMainWindow* window) : FImpl(std::make_unique<TImpl>()) {
    FImpl->Window = window;
}

TPowerDraw::~TPowerDraw() {
    // Finalize runs first, while the window is still known, so the host detaches the renderer
    // before it is destroyed.
    Finalize();
    // Textures may live on after their device; they simply stop belonging to one.
    for (TPowerTexture* texture : FImpl->Textures)
        texture->Owner = nullptr;
    FImpl->Textures.clear();
}

TMainWindow* TPowerDraw::Window() const {
    return FImpl->Window;
}

bool TPowerDraw::Ready() const {
    return FImpl->Renderer && FImpl->BackBuffer;
}

int32_t TPowerDraw::Initialize() {
    auto& d = *FImpl;
    if (Ready())
        return errInvalidCall;
    if (!d.Window || !d.Window->IsOpen())
        return errInitDirect3D;
    if (Width <= 0 || Height <= 0 || Width > MaxTextureSide || Height > MaxTextureSide)
        return errInitDevice;
    auto& host = d.Window->Impl();
    // Only one device may have a renderer on the window; another is refused while one is attached.
    if (host.Device && host.Device != this)
        return errInitDirect3D;
    d.Window->SetFullScreen(!Windowed);

    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const Uint32 vsync = VSync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = nullptr;
    if (Hardware)
        renderer = SDL_CreateRenderer(host.Window, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    // Reached when Hardware is false or the accelerated renderer could not be made; the software
    // renderer is requested without the vsync flag.
    if (!renderer)
        renderer = SDL_CreateRenderer(host.Window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer)
        return errInitDirect3D;

    SDL_Texture* back =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Width, Height);
    if (!back) {
        SDL_DestroyRenderer(renderer);
        return errInitDevice;
    }
    // With no blending, Present's copy replaces the window pixels rather than mixing with the
    // black clear.
    SDL_SetTextureBlendMode(back, SDL_BLENDMODE_NONE);
    // Only the copy to a full-screen window is scaled; smooth it there.
    SDL_SetTextureScaleMode(back, SDL_ScaleModeLinear);

    d.Renderer = renderer;
    d.BackBuffer = back;
    d.BufferWidth = Width;
    d.BufferHeight = Height;
    // A clip set while headless is kept and clamped to the new buffer by SetClipRect; otherwise
    // the clip becomes the whole buffer.
    if (!d.ClipSet)
        d.Clip = {0, 0, Width, Height};
    SetClipRect(d.Clip);

    // The back buffer starts black, and ApplyClip follows the target change for the same reason as
    // in TargetBackBuffer.
    SDL_SetRenderTarget(renderer, back);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    d.ApplyClip();
    // The host learns of the renderer only after every step has succeeded, so a failed Initialize
    // leaves it untouched.
    host.AttachRenderer(this, renderer);
    return 0;
}

int32_t TPowerDraw::InitDevice() {
    if (!Ready())
        return errInvalidCall;
    // Without a callback the result is 0.
    int32_t exitCode = 0;
    if (OnInitDevice)
        OnInitDevice(this, exitCode);
    return exitCode;
}

void TPowerDraw::Finalize() {
    auto& d = *FImpl;
    // With no renderer there is nothing to release, which makes repeated calls harmless.
    if (!d.Renderer)
        return;
    if (d.Window)
        d.Window->Impl().DetachRenderer();
    // Textures drop their SDL textures before the renderer that made them is destroyed.
    d.ReleaseTextures();
    if (d.BackBuffer)
        SDL_DestroyTexture(d.BackBuffer);
    d.BackBuffer = nullptr;
    SDL_DestroyRenderer(d.Renderer);
    d.Renderer = nullptr;
}

int32_t TPowerDraw::Clear(uint32_t color) {
    if (!Ready())
        return 0;
    // The colour's own alpha is used; effect bits do not apply to Clear.
    const SDL_Color c = EngineColor(color, true);
    SDL_SetRenderDrawColor(FImpl->Renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(FImpl->Renderer);
    return 0;
}

int32_t TPowerDraw::BeginScene() {
    if (!Ready())
        return 0;
    FImpl->TargetBackBuffer();
    return 0;
}

int32_t TPowerDraw::EndScene() {
    if (!Ready())
        return 0;
    // SDL_HINT_RENDER_BATCHING is set in Initialize, so queued commands are pushed to the back
    // buffer here.
    SDL_RenderFlush(FImpl->Renderer);
    return 0;
}

int32_t TPowerDraw::Present() {
    auto& d = *FImpl;
    if (!Ready())
        return 0;
    SDL_Renderer* r = d.Renderer;
    // Draws into the window itself, with no clip and black wherever the game picture does not
    // reach.
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(r, &outputWidth, &outputHeight);
    // GameRect places the picture within the output size; without a window the buffer is
    // letterboxed into the whole output.
    TScreenRect view;
    if (d.Window)
        view = d.Window->Impl().GameRect(outputWidth, outputHeight);
    else
        view = LetterboxRect(outputWidth, outputHeight, 0, d.BufferWidth, d.BufferHeight);
    const SDL_Rect target{view.X, view.Y, view.W, view.H};
    SDL_RenderCopy(r, d.BackBuffer, nullptr, &target);
    if (d.Window)
        d.Window->Impl().RenderOverlay();
    // Only SDL_RenderPresent is timed, including any vsync wait, and the ticks go to the host
    // through NotePresent.
    const Uint64 before = SDL_GetPerformanceCounter();
    SDL_RenderPresent(r);
    const Uint64 after = SDL_GetPerformanceCounter();
    // Returns to the back buffer so drawing between frames lands there with the clip in force.
    d.TargetBackBuffer();
    if (d.Window)
        d.Window->Impl().NotePresent(static_cast<int64_t>(after - before));
    return 0;
}

std::unique_ptr<TPowerTexture> TPowerDraw::CreateTexture(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || width > MaxTextureSide || height > MaxTextureSide)
        return nullptr;
    // The device keeps only a raw pointer for bookkeeping; the caller owns the texture.
    std::unique_ptr<TPowerTexture> texture(new TPowerTexture(this, width, height));
    FImpl->Textures.insert(texture.get());
    return texture;
}

int32_t TPowerDraw::DrawQuad(TPowerTexture* texture, const TDrawQuad& points, const TDrawQuad& texels,
                             const TDrawColors& colors, int32_t effect) {
    auto& d = *FImpl;
    if (!Ready() || d.ClipEmpty())
        return 0;
    SDL_Texture* sdlTexture = nullptr;
    float invWidth = 0.0f, invHeight = 0.0f;
    const SDL_BlendMode blend = EffectBlendMode(effect);
    if (texture) {
        // A texture of another device, or one whose device is gone (Owner null), is refused.
        if (texture->Owner != this)
            return errInvalidCall;
        sdlTexture = d.EnsureGpu(*texture);
        if (!sdlTexture)
            return errCreateTexture;
        if (texture->Gpu->Blend != blend) {
            SDL_SetTextureBlendMode(sdlTexture, blend);
            texture->Gpu->Blend = blend;
        }
        // Texel coordinates are divided by the texture size to get SDL's 0..1 range. Example:
        // texel x 16 on a 64-wide texture gives 0.25. Without a texture both factors stay 0.
        invWidth = 1.0f / static_cast<float>(texture->FWidth);
        invHeight = 1.0f / static_cast<float>(texture->FHeight);
    } else {
        // Untextured geometry uses the renderer's draw blend mode instead of a texture's.
        SDL_SetRenderDrawBlendMode(d.Renderer, blend);
    }
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = {points[i].X, points[i].Y};
        vertices[i].tex_coord = {texels[i].X * invWidth, texels[i].Y * invHeight};
        // Without bit 0 the corner alpha becomes 255, so only the texel alpha counts.
        vertices[i].color = EngineColor(colors[i], (effect & 1) != 0);
    }
    // Two triangles, 0-1-2 and 0-2-3, cover the quad in its corner order.
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    if (SDL_RenderGeometry(d.Renderer, sdlTexture, vertices, 4, indices, 6) != 0)
        return errVertexArray;
    return 0;
}

int32_t TPowerDraw::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color,
                             int32_t effect) {
    auto& d = *FImpl;
    if (!Ready() || d.ClipEmpty())
        return 0;
    // A negative size is turned around: x 10 with width −4 becomes x 6 with width 4.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    // A zero size draws nothing and still returns 0.
    if (width == 0 || height == 0)
        return 0;
    const SDL_Color c = EngineColor(color, (effect & 1) != 0);
    SDL_SetRenderDrawBlendMode(d.Renderer, EffectBlendMode(effect));
    SDL_SetRenderDrawColor(d.Renderer, c.r, c.g, c.b, c.a);
    const SDL_Rect rect{x, y, width, height};
    if (SDL_RenderFillRect(d.Renderer, &rect) != 0)
        return errVertexArray;
    return 0;
}

TClipRect TPowerDraw::ClipRect() const {
    auto& d = *FImpl;
    // Before any SetClipRect or Initialize, the result follows the current Width and Height
    // settings.
    if (!d.ClipSet && !Ready())
        return {0, 0, Width, Height};
    return d.Clip;
}

void TPowerDraw::SetClipRect(const TClipRect& rect) {
    auto& d = *FImpl;
    // Clamps against the live buffer when ready, otherwise against the settings.
    const int32_t w = Ready() ? d.BufferWidth : Width;
    const int32_t h = Ready() ? d.BufferHeight : Height;
    TClipRect c;
    c.Left = std::clamp(rect.Left, 0, w);
    c.Top = std::clamp(rect.Top, 0, h);
    // Right and Bottom are clamped to at least Left and Top, so the rectangle is never inverted.
    // Example on 640 × 480: {-5, 10, 700, 5} becomes {0, 10, 640, 10}, an empty clip.
    c.Right = std::clamp(rect.Right, c.Left, w);
    c.Bottom = std::clamp(rect.Bottom, c.Top, h);
    d.Clip = c;
    d.ClipSet = true;
    d.ApplyClip();
}

std::vector<uint32_t> TPowerDraw::ReadPixels() {
    auto& d = *FImpl;
    if (!Ready())
        return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(d.BufferWidth) * d.BufferHeight);
    // Flushed first so queued draws are in the pixels that are read.
    SDL_RenderFlush(d.Renderer);
    // Read the whole buffer whatever the clip says.
    SDL_RenderSetClipRect(d.Renderer, nullptr);
    const int result = SDL_RenderReadPixels(d.Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                            d.BufferWidth * static_cast<int>(sizeof(uint32_t)));
    // The clip is restored whether or not the read succeeded.
    d.ApplyClip();
    if (result != 0)
        return {};
    return pixels;
}

// ---------------------------------------------------------------------------------------------
// Platform-internal access

SDL_Renderer* SdlRendererOf(TPowerDraw& device) {
    return device.Impl().Renderer;
}

SDL_Texture* SdlTextureOf(TPowerDraw& device, TPowerTexture& texture) {
    auto& d = device.Impl();
    // Only textures registered with this device get a renderer copy; any other texture, or a
    // device without a renderer, gives null.
    if (!d.Renderer || d.Textures.count(&texture) == 0)
        return nullptr;
    return d.EnsureGpu(texture);
}

void ForgetWindow(TPowerDraw& device) {
    // Finalize runs while the window is still set so the host detaches the renderer; afterwards
    // Initialize fails for want of a window.
    device.Finalize();
    device.Impl().Window = nullptr;
}

void HandleRendererReset(TPowerDraw& device, bool deviceLost) {
    auto& d = device.Impl();
    if (!d.Renderer)
        return;
    if (deviceLost) {
        // Every renderer object is gone: the textures go back from their memory copies when next
        // drawn, and the back buffer is made again.
        d.ReleaseTextures();
        if (d.BackBuffer)
            SDL_DestroyTexture(d.BackBuffer);
        d.BackBuffer = SDL_CreateTexture(d.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         d.BufferWidth, d.BufferHeight);
        if (d.BackBuffer) {
            SDL_SetTextureBlendMode(d.BackBuffer, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(d.BackBuffer, SDL_ScaleModeLinear);
        }
    }
    // In both cases the back buffer becomes the target again with the clip reapplied; if it could
    // not be recreated, Ready turns false and drawing calls do nothing.
    if (d.BackBuffer)
        d.TargetBackBuffer();
}
