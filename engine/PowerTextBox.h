#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

class TAGFImage;
class TPowerLine;
class TPowerTextBox;
class TTextRasterizer;

// One character as UTF-8.
std::string EncodeUtf8(char32_t Code);

// One character of a text box, rasterised once into an image of its own: one texture of
// power-of-two size (at least 16, and larger than the character), one pattern of the
// character's size. Visible doubles as "revealed".
class TPowerTextChar : public TGameObject {
public:
    TPowerTextChar(TPowerDraw* Device, TPowerLine* Line);
    ~TPowerTextChar() override;

    // The character (a Unicode code point).
    char32_t Code() const { return FCode; }
    // The size the font measured; the image's pattern has this size.
    int32_t CharWidth() const { return FWidth; }
    int32_t CharHeight() const { return FHeight; }
    // None for a character of zero size, or when no texture could be made.
    TAGFImage* Image() const { return FImage.get(); }

    // Draws Code into a new image (the earlier one is released).
    void Rasterize(const TTextRasterizer& Font, char32_t Code);

    // Characters stay where the line puts them.
    void Move() override;
    // Pattern 0 at the screen position, at pattern size, white corners, effect 5.
    void Render() override;

private:
    std::unique_ptr<TAGFImage> FImage;
    char32_t FCode = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};

// A line of a text box, at a position relative to the box. It owns its characters; only the
// first CharCount of them are in use (the rest are kept for reuse).
class TPowerLine : public TGameObject {
public:
    // Vertical alignment of the characters within the line.
    static constexpr uint8_t AlignBottom = 0;
    static constexpr uint8_t AlignCentre = 1;
    static constexpr uint8_t AlignTop = 2;

    TPowerLine(TPowerTextBox* Box, int32_t X, int32_t Y);
    ~TPowerLine() override;

    TPowerTextBox* Box() const { return FBox; }
    // The font's cell height at creation, grown to the tallest character.
    int32_t LineHeight() const { return FLineHeight; }
    uint8_t Alignment() const { return FAlignment; }
    // Characters added from now on start revealed.
    bool NewCharsVisible() const { return FNewCharsVisible; }
    void SetNewCharsVisible(bool Value) { FNewCharsVisible = Value; }
    // Where the next character goes, relative to the line.
    int32_t PenX() const { return FPenX; }
    int32_t CharCount() const { return FCharCount; }
    // Every character object, the unused ones beyond CharCount included.
    const std::vector<std::unique_ptr<TPowerTextChar>>& Chars() const { return FChars; }
    // The character at Index, or none beyond CharCount.
    TPowerTextChar* CharAt(int32_t Index) const;
    // Y + LineHeight, relative to the box.
    int32_t Bottom() const;

    // Renders the characters in use.
    void Render() override;

private:
    friend class TPowerTextBox;

    TPowerTextBox* FBox;
    int32_t FLineHeight;
    uint8_t FAlignment;
    bool FNewCharsVisible = false;
    int32_t FPenX = 0;
    int32_t FCharCount = 0;
    std::vector<std::unique_ptr<TPowerTextChar>> FChars;

    // Lays out Codes from From on until one does not fit the box's width; returns the index of
    // the first code not placed (Codes.size() when all are).
    size_t Append(const std::vector<char32_t>& Codes, size_t From);
    void AlignChar(TPowerTextChar& Char) const;
};

// Free text in a clipped rectangle, Japanese included. Each character is drawn once with the
// system font into a small texture; lines wrap at the box's width; characters can be revealed
// one every RevealInterval frames, and the box scrolls up by 4 pixels a frame before it reveals
// a line that lies below its bottom.
class TPowerTextBox : public TGameObject {
public:
    // FontHeight: the cell height of the system font in pixels. FontColor: red in the low byte
    // ($00BBGGRR); characters are drawn opaque.
    TPowerTextBox(TPowerDraw* Device, int32_t X, int32_t Y, int32_t Width, int32_t Height, int32_t FontHeight,
                  uint32_t FontColor);
    ~TPowerTextBox() override;

    // Vertical alignment copied to every new line (TPowerLine::AlignBottom, ...; any value above
    // 1 is top).
    uint8_t LineAlignment = TPowerLine::AlignBottom;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // The font used for characters added from now on.
    TTextRasterizer& SystemFont() { return *FFont; }
    const TTextRasterizer& SystemFont() const { return *FFont; }
    void SetFontColor(uint32_t Value);
    void SetFontHeight(int32_t Value);

    // 0 shows new characters at once; N > 0 reveals one every N frames.
    void SetRevealInterval(int32_t N);
    // Lays Text (UTF-8) out on the current line, starting new lines where it does not fit.
    void AddText(const std::string& Text);
    // Drops the lines above the box and the empty ones, and starts a new current line at (X, Y).
    void Locate(int32_t X, int32_t Y);
    // Frees every line and starts again with an empty line at (0, 0).
    void Clear();

    // One frame: reveals the next character when it is due, or scrolls.
    void Move() override;
    // Draws the lines clipped to the box; the device's clip rectangle is restored afterwards.
    void Render() override;

    const std::vector<std::unique_ptr<TPowerLine>>& Lines() const { return FLines; }
    TPowerLine* CurrentLine() const { return FCurrentLine; }
    int32_t CursorX() const { return FCursorX; }
    int32_t CursorY() const { return FCursorY; }
    int32_t ScrollRemaining() const { return FScrollRemaining; }
    // The next hidden character to show: none when nothing waits.
    TPowerLine* RevealLine() const { return FRevealLine; }
    int32_t RevealIndex() const { return FRevealIndex; }
    int32_t RevealInterval() const { return FRevealInterval; }
    int32_t RevealCountdown() const { return FRevealCountdown; }

private:
    friend class TPowerLine;

    int32_t FWidth;
    int32_t FHeight;
    std::unique_ptr<TTextRasterizer> FFont;
    std::vector<std::unique_ptr<TPowerLine>> FLines;
    TPowerLine* FCurrentLine = nullptr;
    int32_t FCursorX = 0;
    int32_t FCursorY = 0;
    int32_t FScrollRemaining = 0;
    TPowerLine* FRevealLine = nullptr;
    int32_t FRevealIndex = 0;
    int32_t FRevealInterval = 0;
    int32_t FRevealCountdown = 0;

    // A new line at (X, Y) becomes the current one.
    void NewLine(int32_t X, int32_t Y, bool Visible);
    // Removes the lines wholly above the box and the empty ones, never the current line.
    void RemoveDeadLines();
    void ScrollLines(int32_t Pixels);
    void FindRevealPosition();
};
