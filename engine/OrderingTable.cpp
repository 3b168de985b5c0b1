/*
 * Manages a fixed number of layers, each holding a list of object pointers it does not own plus a
 * fade overlay. Move advances every object and each layer's fade alpha. Render draws from the last
 * layer down to layer 0, so layer 0 ends on top, and follows each layer with a full-screen
 * rectangle in its fade colour. Calls naming a layer out of range do nothing, and the getters then
 * return 0 or fsNone.
 */
#include "engine/OrderingTable.h"

#include <algorithm>

#include "engine/DeviceOps.h"
#include "platform/PowerDraw.h"

TOrderingTable::TOrderingTable(TPowerDraw* Device, int32_t LayerCount)
    : TGameObject(Device), Layers(static_cast<size_t>(std::max(LayerCount, 0))) {}

TOrderingTable::TLayer* TOrderingTable::LayerAt(int32_t Layer) {
    if (Layer < 0 || Layer >= LayerCount())
        return nullptr;
    return &Layers[static_cast<size_t>(Layer)];
}

const TOrderingTable::TLayer* TOrderingTable::LayerAt(int32_t Layer) const {
    if (Layer < 0 || Layer >= LayerCount())
        return nullptr;
    return &Layers[static_cast<size_t>(Layer)];
}

void TOrderingTable::AddObject(int32_t Layer, TGameObject* Object) {
    if (TLayer* layer = LayerAt(Layer))
        layer->Objects.push_back(Object);
}

void TOrderingTable::ClearLayer(int32_t Layer) {
    if (TLayer* layer = LayerAt(Layer))
        layer->Objects.clear();
}

void TOrderingTable::Clear() {
    for (int32_t i = 0; i < LayerCount(); ++i)
        ClearLayer(i);
}

const std::vector<TGameObject*>& TOrderingTable::LayerObjects(int32_t Layer) const {
    // A function-local static lets an out-of-range layer return a reference that outlives the
    // call.
    static const std::vector<TGameObject*> none;
    const TLayer* layer = LayerAt(Layer);
    return layer != nullptr ? layer->Objects : none;
}

void TOrderingTable::FadeOut(int32_t Layer) {
    if (TLayer* layer = LayerAt(Layer))
        layer->FadeState = fsFadingOut;
}

void TOrderingTable::FadeIn(int32_t Layer) {
    if (TLayer* layer = LayerAt(Layer))
        layer->FadeState = fsFadingIn;
}

void TOrderingTable::SetFadeColor(int32_t Layer, uint32_t Color) {
    if (TLayer* layer = LayerAt(Layer))
        layer->FadeColor = Color;
}

void TOrderingTable::SetFadeAlpha(int32_t Layer, float Alpha) {
    if (TLayer* layer = LayerAt(Layer)) {
        layer->FadeAlpha = Alpha;
        // Switching to fsCovered keeps the overlay at exactly this alpha, untouched by Move, until
        // FadeIn or FadeOut.
        layer->FadeState = fsCovered;
    }
}

float TOrderingTable::GetFadeAlpha(int32_t Layer) const {
    const TLayer* layer = LayerAt(Layer);
    return layer != nullptr ? layer->FadeAlpha : 0.0f;
}

void TOrderingTable::SetFadeSpeed(int32_t Layer, float Speed) {
    if (TLayer* layer = LayerAt(Layer))
        layer->FadeSpeed = Speed;
}

uint32_t TOrderingTable::GetFadeColor(int32_t Layer) const {
    const TLayer* layer = LayerAt(Layer);
    return layer != nullptr ? layer->FadeColor : 0;
}

float TOrderingTable::GetFadeSpeed(int32_t Layer) const {
    const TLayer* layer = LayerAt(Layer);
    return layer != nullptr ? layer->FadeSpeed : 0.0f;
}

int32_t TOrderingTable::GetFadeState(int32_t Layer) const {
    const TLayer* layer = LayerAt(Layer);
    return layer != nullptr ? layer->FadeState : fsNone;
}

void TOrderingTable::Move() {
    if (!Moving)
        return;
    // With Moving false, both the objects and the fades freeze.
    for (TLayer& layer : Layers) {
        // By index: an object's Move may add to the table while we walk it.
        for (size_t i = 0; i < layer.Objects.size(); ++i)
            layer.Objects[i]->Move();
        // Single-precision steps on purpose: a 0.1 fade takes exactly ten frames this way.
        switch (layer.FadeState) {
        case fsFadingOut:
            layer.FadeAlpha += layer.FadeSpeed;
            // The comparison is strict, so an alpha of exactly 1.0 stays fsFadingOut for one more
            // frame. A speed of 0 never ends the fade.
            if (layer.FadeAlpha > 1.0f) {
                layer.FadeAlpha = 1.0f;
                layer.FadeState = fsCovered;
            }
            break;
        case fsFadingIn:
            layer.FadeAlpha -= layer.FadeSpeed;
            if (layer.FadeAlpha < 0.0f) {
                layer.FadeAlpha = 0.0f;
                // Reaching fsNone stops the overlay from being drawn.
                layer.FadeState = fsNone;
            }
            break;
        default:
            break;
        }
    }
}

void TOrderingTable::Render() {
    if (!Visible)
        return;
    const int32_t width = DeviceWidth(Device);
    const int32_t height = DeviceHeight(Device);
    // Drawn from the highest index down, so lower-numbered layers cover higher ones.
    for (int32_t i = LayerCount() - 1; i >= 0; --i) {
        TLayer& layer = Layers[static_cast<size_t>(i)];
        for (size_t j = 0; j < layer.Objects.size(); ++j)
            layer.Objects[j]->Render();
        // The overlay is drawn after this layer's objects, so it dims this layer and the ones
        // drawn before it, but not the lower-numbered layers drawn after.
        if (layer.FadeState != fsNone) {
            // An alpha set outside 0..1 by a caller still gives a valid colour.
            const uint32_t alpha = static_cast<uint32_t>(
                std::clamp(Trunc(255.0 * static_cast<double>(layer.FadeAlpha)), int32_t{0}, int32_t{255}));
            FillRect(Device, 0, 0, width, height, (layer.FadeColor & 0x00FFFFFFu) | (alpha << 24),
                     TPowerDraw::EffectBlend);
        }
    }
}
