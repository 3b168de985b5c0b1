/*
 * A clipped text box that turns UTF-8 text into one rasterized image per character, wraps it onto
 * lines at the box width and can reveal it a character at a time. The box owns its lines and each
 * line owns its characters; AddText decodes, appends and wraps, and Move either scrolls 4 pixels
 * per call or runs the reveal countdown. FRevealLine and FRevealIndex mark the next hidden
 * character and are searched again after text is added, lines are dropped or a scroll ends.
 */
#include "engine/PowerTextBox.h"

#include <algorithm>

#include "archive/EngineErrors.h"
#include "engine/AGFImage.h"
#include "engine/DeviceOps.h"
#include "engine/PixelFormat.h"
#include "platform/PowerDraw.h"
#include "platform/TextRasterizer.h"

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;
constexpr int32_t ScrollStep = 4;

// UTF-8 to code points. A code point is one character: one outside the basic plane stays whole
// instead of falling apart into two surrogate halves, and a malformed sequence becomes one
// replacement character per offending byte.
std::vector<char32_t> DecodeUtf8(const std::string& Text) {
    std::vector<char32_t> codes;
    codes.reserve(Text.size());
    const size_t n = Text.size();
    size_t i = 0;
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(Text[i]);
        int extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (b0 < 0x80) {
            codes.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            code = b0 & 0x1F;
            minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            code = b0 & 0x0F;
            minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            code = b0 & 0x07;
            minimum = 0x10000;
        } else {
            codes.push_back(ReplacementChar);
            ++i;
            continue;
        }
        // The whole sequence must fit before the end of the text, so a lead byte near the end
        // cannot read past it.
        bool ok = i + static_cast<size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(Text[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                code = (code << 6) | (b & 0x3F);
        }
        // Overlong forms, values above 0x10FFFF and surrogate halves are rejected: C0 80 would
        // decode to 0, below the minimum 0x80.
        if (ok && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // Only the lead byte is consumed, so its continuation bytes are examined again on
            // their own and each becomes a replacement too; C0 80 yields two.
            codes.push_back(ReplacementChar);
            ++i;
            continue;
        }
        codes.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return codes;
}

// The smallest power of two that is at least 16 and larger than Size.
int32_t TextureSide(int32_t Size) {
    int32_t side = 16;
    // Strictly larger: 15 gives 16 but 16 gives 32; the cap at 2^30 stops the doubling before it
    // overflows.
    while (side <= Size && side < (1 << 30))
        side *= 2;
    return side;
}

} // namespace

std::string EncodeUtf8(char32_t Code) {
    std::string s;
    if (Code < 0x80) {
        s += static_cast<char>(Code);
    } else if (Code < 0x800) {
        s += static_cast<char>(0xC0 | (Code >> 6));
        s += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        s += static_cast<char>(0xE0 | (Code >> 12));
        s += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (Code >> 18));
        s += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (Code & 0x3F));
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// TPowerTextChar

TPowerTextChar::TPowerTextChar(TPowerDraw* Device, TPowerLine* Line) : TGameObject(Device) {
    Parent = Line;
}

TPowerTextChar::~TPowerTextChar() = default;

void TPowerTextChar::Rasterize(const TTextRasterizer& Font, char32_t Code) {
    // The old image is dropped first, so a character whose image cannot be built is left without
    // one and draws nothing, while the size it measured stays stored.
    FImage.reset();
    FCode = Code;
    const std::string text = EncodeUtf8(Code);
    Font.Measure(text, FWidth, FHeight);
    // A pattern size of 0 would mean the whole texture: a character of no size gets no image.
    if (FWidth <= 0 || FHeight <= 0)
        return;
    // Each side is rounded up separately: a 10×20 glyph gets a 16×32 texture.
    const int32_t textureWidth = TextureSide(FWidth);
    const int32_t textureHeight = TextureSide(FHeight);
    auto image = std::make_unique<TAGFImage>(Device);
    if (image->Initialize(textureWidth, textureHeight, 1, FWidth, FHeight, fmtA8R8G8B8) != errNone)
        return;
    const std::vector<uint32_t> pixels = Font.Render(text, textureWidth, textureHeight);
    if (image->WriteTexture(0, pixels.data(), textureWidth) != errNone)
        return;
    FImage = std::move(image);
}

void TPowerTextChar::Move() {}

void TPowerTextChar::Render() {
    if (!Visible || !FImage)
        return;
    DrawQuad(Device, FImage.get(),
             QuadFromBounds(ScreenX(), ScreenY(), FImage->PatternWidth(), FImage->PatternHeight()),
             Color4(0xFFFFFFFFu), 0, TPowerDraw::EffectBlend);
}

// ---------------------------------------------------------------------------------------------
// TPowerLine

TPowerLine::TPowerLine(TPowerTextBox* Box, int32_t X, int32_t Y)
    : TGameObject(Box->Device), FBox(Box), FLineHeight(Box->SystemFont().CellHeight()),
      FAlignment(Box->LineAlignment) {
    // Lines start as tall as the font's cell and copy the box's LineAlignment when made, so
    // changing it affects only later lines.
    Parent = Box;
    SetIntX(X);
    SetIntY(Y);
}

TPowerLine::~TPowerLine() = default;

TPowerTextChar* TPowerLine::CharAt(int32_t Index) const {
    // Bounded by the placed count, not by FChars.size(): FChars can hold a slot rasterized for a
    // character that was sent on to the next line.
    if (Index < 0 || Index >= FCharCount)
        return nullptr;
    return FChars[static_cast<size_t>(Index)].get();
}

int32_t TPowerLine::Bottom() const {
    return IntY() + FLineHeight;
}

void TPowerLine::AlignChar(TPowerTextChar& Char) const {
    int32_t y = 0;
    // Top alignment keeps y at 0; centring a 16-pixel character in a 24-pixel line gives 12 − 8 =
    // 4.
    if (FAlignment == AlignBottom)
        y = FLineHeight - Char.CharHeight();
    else if (FAlignment == AlignCentre)
        y = FLineHeight / 2 - Char.CharHeight() / 2;
    Char.SetIntY(y);
}

// Returns the index of the first code not placed, or the size when all fit; the caller rasterizes
// that code again on a new line.
size_t TPowerLine::Append(const std::vector<char32_t>& Codes, size_t From) {
    for (size_t i = From; i < Codes.size(); ++i) {
        TPowerTextChar* ch = nullptr;
        // Unused slots past FCharCount are reused before new ones are made, including one left by
        // a previous overflow.
        if (FChars.size() > static_cast<size_t>(FCharCount)) {
            ch = FChars[static_cast<size_t>(FCharCount)].get();
        } else {
            FChars.push_back(std::make_unique<TPowerTextChar>(Device, this));
            ch = FChars.back().get();
        }
        ch->Visible = FNewCharsVisible;
        ch->Rasterize(FBox->SystemFont(), Codes[i]);
        // A character wider than the whole box still takes an empty line of its own; sending it
        // on to yet another new line would never end.
        if (FPenX + ch->CharWidth() > FBox->Width() && FCharCount > 0)
            return i;
        ch->SetIntX(FPenX);
        AlignChar(*ch);
        FPenX += ch->CharWidth();
        ++FCharCount;
        // When a taller character arrives the line grows and every placed character is realigned
        // to the new height, so bottom and centred lines stay even.
        if (ch->CharHeight() > FLineHeight) {
            FLineHeight = ch->CharHeight();
            for (int32_t k = 0; k < FCharCount; ++k)
                AlignChar(*FChars[static_cast<size_t>(k)]);
        }
    }
    return Codes.size();
}

void TPowerLine::Render() {
    if (!Visible)
        return;
    for (int32_t i = 0; i < FCharCount; ++i)
        FChars[static_cast<size_t>(i)]->Render();
}

// ---------------------------------------------------------------------------------------------
// TPowerTextBox

TPowerTextBox::TPowerTextBox(TPowerDraw* Device, int32_t X, int32_t Y, int32_t Width, int32_t Height,
                             int32_t FontHeight, uint32_t FontColor)
    : TGameObject(Device), FWidth(Width), FHeight(Height),
      FFont(std::make_unique<TTextRasterizer>(FontHeight, FontColor)) {
    SetIntX(X);
    SetIntY(Y);
    SetBounds({0, 0, Width, Height});
    // The first line keeps its characters hidden until they are revealed, whatever the interval.
    NewLine(0, 0, false);
    FRevealLine = FCurrentLine;
}

TPowerTextBox::~TPowerTextBox() = default;

void TPowerTextBox::SetFontColor(uint32_t Value) {
    FFont->SetColor(Value);
}

void TPowerTextBox::SetFontHeight(int32_t Value) {
    FFont->SetCellHeight(Value);
}

void TPowerTextBox::NewLine(int32_t X, int32_t Y, bool Visible) {
    FLines.push_back(std::make_unique<TPowerLine>(this, X, Y));
    FCurrentLine = FLines.back().get();
    FCurrentLine->SetNewCharsVisible(Visible);
}

void TPowerTextBox::SetRevealInterval(int32_t N) {
    FRevealInterval = N;
    FRevealCountdown = N;
    // With interval 0 the current line's new characters are shown at once; characters already
    // placed keep their visibility.
    FCurrentLine->SetNewCharsVisible(N == 0);
}

void TPowerTextBox::AddText(const std::string& Text) {
    const std::vector<char32_t> codes = DecodeUtf8(Text);
    size_t next = FCurrentLine->Append(codes, 0);
    while (next < codes.size()) {
        FCursorX = 0;
        // The step down is the height of the line just filled, which may exceed the cell height
        // after a tall character.
        FCursorY += FCurrentLine->LineHeight();
        NewLine(0, FCursorY, FRevealInterval == 0);
        next = FCurrentLine->Append(codes, next);
    }
    // Hidden characters are searched for from the first line, since FRevealLine may be null once
    // earlier text was fully shown.
    FindRevealPosition();
}

void TPowerTextBox::Locate(int32_t X, int32_t Y) {
    // The current line is being replaced, so it goes by the same rules as every other line.
    FCurrentLine = nullptr;
    RemoveDeadLines();
    FCursorX = X;
    FCursorY = Y;
    NewLine(X, Y, FRevealInterval == 0);
    // The line that was being revealed may be gone.
    FindRevealPosition();
}

void TPowerTextBox::Clear() {
    // The pointers into FLines are cleared before the lines are freed, and the reveal restarts at
    // the first character of the new empty line.
    FRevealLine = nullptr;
    FCurrentLine = nullptr;
    FLines.clear();
    FCursorX = 0;
    FCursorY = 0;
    NewLine(0, 0, false);
    FScrollRemaining = 0;
    FRevealIndex = 0;
    FRevealLine = FLines.front().get();
}

void TPowerTextBox::RemoveDeadLines() {
    std::erase_if(FLines, [&](const std::unique_ptr<TPowerLine>& l) {
        // Lines wholly above the box top or without characters are dropped; the current line stays
        // even when empty, since text still goes to it.
        return l.get() != FCurrentLine && (l->Bottom() < 0 || l->CharCount() == 0);
    });
}

void TPowerTextBox::ScrollLines(int32_t Pixels) {
    for (auto& line : FLines)
        line->SetIntY(line->IntY() - Pixels);
    FCursorY -= Pixels;
}

void TPowerTextBox::FindRevealPosition() {
    FRevealLine = nullptr;
    FRevealIndex = 0;
    for (auto& line : FLines) {
        for (int32_t i = 0; i < line->CharCount(); ++i) {
            if (!line->CharAt(i)->Visible) {
                FRevealLine = line.get();
                FRevealIndex = i;
                return;
            }
        }
    }
}

void TPowerTextBox::Move() {
    // While no scroll is pending, one character is revealed every FRevealInterval calls: with
    // interval 3 the countdown drops to 2, 1, then 0, and that third call reveals and resets it to
    // 3.
    if (FScrollRemaining < 1) {
        --FRevealCountdown;
        if (FRevealCountdown >= 1)
            return;
        FRevealCountdown = FRevealInterval;
        TPowerLine* line = FRevealLine;
        if (line == nullptr || line->CharAt(FRevealIndex) == nullptr)
            return;
        const int32_t excess = line->Bottom() - FHeight;
        if (excess > 0) {
            if (FRevealIndex == 0) {
                // A new line below the bottom: scroll it into view first, 4 pixels a frame.
                FScrollRemaining = excess;
                return;
            }
            // A line that grew below the bottom while being revealed jumps up at once.
            ScrollLines(excess);
        }
        line->CharAt(FRevealIndex)->Visible = true;
        ++FRevealIndex;
        if (FRevealIndex >= line->CharCount()) {
            auto it = std::find_if(FLines.begin(), FLines.end(),
                                   [&](const std::unique_ptr<TPowerLine>& l) { return l.get() == line; });
            // After a line's last character the reveal moves to the next line in FLines; past the
            // last line it becomes null until the position is searched again.
            FRevealLine = (it != FLines.end() && it + 1 != FLines.end()) ? (it + 1)->get() : nullptr;
            FRevealIndex = 0;
        }
        return;
    }
    ScrollLines(ScrollStep);
    FScrollRemaining -= ScrollStep;
    if (FScrollRemaining < 1) {
        // Once the scroll ends, lines pushed above the top are dropped and the reveal position is
        // searched again, since its line may have been removed.
        RemoveDeadLines();
        FindRevealPosition();
    }
}

void TPowerTextBox::Render() {
    if (!Visible || Device == nullptr)
        return;
    // The device's clip is saved and restored around the lines, so drawing done after the box is
    // not clipped to it.
    const TClipRect saved = Device->ClipRect();
    const int32_t left = Rnd(ParentX() + X);
    const int32_t top = Rnd(ParentY() + Y);
    Device->SetClipRect({left, top, left + FWidth, top + FHeight});
    for (auto& line : FLines)
        line->Render();
    Device->SetClipRect(saved);
}
