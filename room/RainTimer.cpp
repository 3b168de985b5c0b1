#include "room/RainTimer.h"

#include "engine/PowerText.h"

namespace {

// Where the text sits on the clock face.
constexpr int32_t TextLeft = 7;
constexpr int32_t TextTop = 63;

void PutTwoDigits(std::string& Text, uint32_t Value) {
    // Every field is below 100, so two digits always suffice.
    Text += static_cast<char>('0' + Value / 10);
    Text += static_cast<char>('0' + Value % 10);
}

} // namespace

TRainTimer::TRainTimer(TPowerDraw* Device, TAGFImage* Image, TPowerFont* Font)
    : TPowerSprite(Device, Image), Font(Font), TimeText(std::make_unique<TPowerText>(Device, Font)) {
    TimeText->SetAlignH(0);
}

TRainTimer::~TRainTimer() = default;

std::string TRainTimer::TimeString(uint32_t Frames) {
    std::string text;
    text.reserve(8);
    PutTwoDigits(text, (Frames / 3600) % 99);
    text += '\'';
    PutTwoDigits(text, (Frames / 60) % 60);
    text += '"';
    PutTwoDigits(text, (Frames % 60) * 100 / 60);
    return text;
}

void TRainTimer::Move() {
    if (Running)
        Frames += 1;
    // Setting the same text again changes nothing; skipping it saves the realign every step.
    std::string text = TimeString(Frames);
    if (text != TimeText->Text())
        TimeText->SetText(text);
}

void TRainTimer::Render() {
    TimeText->SetIntX(Trunc(ParentX()) + Trunc(X) + TextLeft);
    TimeText->SetIntY(Trunc(ParentY()) + Trunc(Y) + TextTop);
    TPowerSprite::Render();
    TimeText->Render();
}
