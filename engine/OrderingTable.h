#pragma once

#include <cstdint>
#include <vector>

#include "engine/GameObject.h"

// What a layer's veil is doing.
constexpr int32_t fsNone = 0;
constexpr int32_t fsFadingOut = 1;
constexpr int32_t fsFadingIn = 2;
constexpr int32_t fsCovered = 3;

// Numbered layers of game objects, each with a coloured veil that can fade. Layer 0 lies on
// top: Render draws from the highest layer down, each layer's objects in the order they were
// added and then its veil, so a veil covers its own layer and every layer behind it.
// The table only refers to its objects; their owners free them.
class TOrderingTable : public TGameObject {
public:
    TOrderingTable(TPowerDraw* Device, int32_t LayerCount);

    int32_t LayerCount() const { return static_cast<int32_t>(Layers.size()); }

    // Layer numbers outside 0..LayerCount−1 are ignored (and read as empty / alpha 0).
    // Appends Object to the layer; adding it twice makes it move and draw twice.
    void AddObject(int32_t Layer, TGameObject* Object);
    void ClearLayer(int32_t Layer);
    void Clear();
    const std::vector<TGameObject*>& LayerObjects(int32_t Layer) const;

    void FadeOut(int32_t Layer);
    void FadeIn(int32_t Layer);
    // Only the low 24 bits (blue, green, red) are used; the alpha comes from FadeAlpha.
    void SetFadeColor(int32_t Layer, uint32_t Color);
    // Also marks the layer covered.
    void SetFadeAlpha(int32_t Layer, float Alpha);
    float GetFadeAlpha(int32_t Layer) const;
    // Change of the alpha per Move while fading.
    void SetFadeSpeed(int32_t Layer, float Speed);
    uint32_t GetFadeColor(int32_t Layer) const;
    float GetFadeSpeed(int32_t Layer) const;
    int32_t GetFadeState(int32_t Layer) const;

    // Moves every object, layer 0 first, and advances each layer's veil after its objects.
    void Move() override;
    void Render() override;

private:
    struct TLayer {
        std::vector<TGameObject*> Objects;
        uint32_t FadeColor = 0;
        float FadeAlpha = 0.0f;
        float FadeSpeed = 1.0f / 60.0f;
        int32_t FadeState = fsNone;
    };
    std::vector<TLayer> Layers;

    TLayer* LayerAt(int32_t Layer);
    const TLayer* LayerAt(int32_t Layer) const;
};
