/*
 * Maps each container kind to the number of drops it holds and fixes a container's capacity once,
 * from its kind, at construction.
 */
#include "room/RainObjectsBase.h"

int32_t ContainerCapacity(uint8_t Kind) {
    static constexpr int32_t capacities[ContainerKinds] = {8, 12, 15, 20};
    // An unknown kind gets the cup's capacity of 8.
    return Kind < ContainerKinds ? capacities[Kind] : capacities[0];
}

TRainObjectBase::TRainObjectBase(TPowerDraw* Device, TAGFImage* Image, uint8_t Kind)
    : TPowerSprite(Device, Image), Kind(Kind), Capacity(ContainerCapacity(Kind)) {}
