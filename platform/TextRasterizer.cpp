/*
 * Rasterises UTF-8 text with SDL_ttf into AARRGGBB pixel vectors. The font file is found once per
 * program unless the caller names one. TImpl::Open opens it, records any failure in Error, then
 * sizes it with Fit so that its line height fits the requested cell. Measure and Render give empty
 * results while no font is open, and SetCellHeight reruns Fit on the open font instead of
 * reopening it.
 */
#include "platform/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <mutex>

#include "platform/FontLookup.h"

namespace {

// SDL_ttf is set up once for the whole program and never shut down: fonts may be closed at any
// time before exit, and there is nothing to gain from tearing FreeType down in between.
bool InitTtf(std::string& Error) {
    // The outcome of the single TTF_Init call, failure text included, is kept in statics and
    // handed to every caller.
    static std::once_flag once;
    static bool ok = false;
    static std::string error;
    std::call_once(once, [] {
        ok = TTF_Init() == 0;
        if (!ok)
            error = std::string("cannot start the font renderer: ") + TTF_GetError();
    });
    Error = error;
    return ok;
}

// The lookup asks fontconfig, which is slow enough to do only once.
const std::string& SystemFontFile() {
    static std::once_flag once;
    static std::string file;
    std::call_once(once, [] { file = FindJapaneseFont(); });
    return file;
}

} // namespace

struct TTextRasterizer::TImpl {
    std::string File;
    std::string Error;
    TTF_Font* Font = nullptr;
    int32_t RequestedHeight = 0;
    uint32_t Color = 0;

    ~TImpl() {
        if (Font)
            TTF_CloseFont(Font);
    }

    void Open(int32_t cellHeight) {
        // Set before any failure, so that CellHeight still reports the asked height when no font
        // opens.
        RequestedHeight = std::max(cellHeight, 1);
        if (File.empty()) {
            Error = "no Japanese font was found (install fonts-ipafont-gothic)";
            return;
        }
        if (!InitTtf(Error))
            return;
        // Opened at the cell height as a first guess; Fit then moves the size to the right one.
        Font = TTF_OpenFont(File.c_str(), RequestedHeight);
        if (!Font) {
            Error = "cannot open the font " + File + ": " + TTF_GetError();
            return;
        }
        Fit();
    }

    // The largest point size whose line height still fits the cell. Point sizes are pixels
    // here (SDL_ttf's 72 dpi), so the search starts at the cell height itself.
    void Fit() {
        // First steps down while the line is too tall. Then it steps up one size at a time while
        // the next size still fits, up to four times the cell height, undoing the first size that
        // overflows.
        int size = RequestedHeight;
        TTF_SetFontSize(Font, size);
        while (size > 1 && TTF_FontHeight(Font) > RequestedHeight)
            TTF_SetFontSize(Font, --size);
        while (size < RequestedHeight * 4) {
            TTF_SetFontSize(Font, size + 1);
            if (TTF_FontHeight(Font) > RequestedHeight) {
                TTF_SetFontSize(Font, size);
                break;
            }
            ++size;
        }
    }
};

TTextRasterizer::TTextRasterizer(int32_t CellHeight, uint32_t Color)
    : TTextRasterizer(SystemFontFile(), CellHeight, Color) {}

TTextRasterizer::TTextRasterizer(const std::string& FontFile, int32_t CellHeight, uint32_t Color)
    : FImpl(std::make_unique<TImpl>()) {
    FImpl->File = FontFile;
    FImpl->Color = Color;
    FImpl->Open(CellHeight);
}

TTextRasterizer::~TTextRasterizer() = default;

bool TTextRasterizer::Ready() const {
    return FImpl->Font != nullptr;
}

const std::string& TTextRasterizer::ErrorText() const {
    return FImpl->Error;
}

const std::string& TTextRasterizer::FontFile() const {
    return FImpl->File;
}

int32_t TTextRasterizer::CellHeight() const {
    return FImpl->Font ? TTF_FontHeight(FImpl->Font) : FImpl->RequestedHeight;
}

void TTextRasterizer::SetCellHeight(int32_t Value) {
    FImpl->RequestedHeight = std::max(Value, 1);
    if (FImpl->Font)
        FImpl->Fit();
}

uint32_t TTextRasterizer::Color() const {
    return FImpl->Color;
}

void TTextRasterizer::SetColor(uint32_t Value) {
    FImpl->Color = Value;
}

void TTextRasterizer::Measure(const std::string& Utf8, int32_t& Width, int32_t& Height) const {
    Width = 0;
    Height = 0;
    int w = 0, h = 0;
    // Any failure, SDL_ttf's included, leaves the 0 × 0 set above.
    if (!FImpl->Font || Utf8.empty() || TTF_SizeUTF8(FImpl->Font, Utf8.c_str(), &w, &h) != 0)
        return;
    if (w <= 0 || h <= 0)
        return;
    Width = w;
    Height = h;
}

std::vector<uint32_t> TTextRasterizer::Render(const std::string& Utf8, int32_t Width, int32_t Height) const {
    if (Width <= 0 || Height <= 0)
        return {};
    // Zero-filled, so every pixel starts fully transparent and the glyphs are copied over that.
    std::vector<uint32_t> pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0u);
    if (!FImpl->Font || Utf8.empty())
        return pixels;
    const uint32_t c = FImpl->Color;
    // The colour's low byte becomes red, the next green and the third blue; alpha is always 255.
    const SDL_Color colour{static_cast<Uint8>(c & 0xFF), static_cast<Uint8>((c >> 8) & 0xFF),
                           static_cast<Uint8>((c >> 16) & 0xFF), 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(FImpl->Font, Utf8.c_str(), colour);
    if (!rendered)
        return pixels; // nothing to draw (a character of zero width)
    SDL_Surface* surface = rendered;
    // Converting to ARGB8888 lets each pixel be read as one uint32_t in the AARRGGBB layout the
    // caller gets. The first surface is freed right after, so surface holds the only remaining
    // copy.
    if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
        surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
        if (!surface)
            return pixels;
    }
    if (SDL_LockSurface(surface) == 0) {
        // The rendered text is clipped to the requested bitmap on whichever side it is larger.
        const int32_t rows = std::min<int32_t>(surface->h, Height);
        const int32_t columns = std::min<int32_t>(surface->w, Width);
        for (int32_t y = 0; y < rows; ++y) {
            const auto* source = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
            uint32_t* dest = &pixels[static_cast<size_t>(y) * static_cast<size_t>(Width)];
            for (int32_t x = 0; x < columns; ++x) {
                // Uncovered pixels stay transparent black, whatever colour the renderer left in them.
                dest[x] = (source[x] >> 24) != 0 ? source[x] : 0u;
            }
        }
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return pixels;
}
