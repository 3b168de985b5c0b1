/*
 * Keeps each slot's record bytes and the mixer chunk made from them side by side. LoadSlot reads a
 * record from the archive into an owned vector and has the mixer decode it. Plays and queries map
 * slot numbers to mixer channels: sample slot n uses channel n and stream slot n uses channel 129
 * + n. Every public call checks the slot range first, so an out-of-range slot never reaches the
 * mixer.
 */
#include "global/PowerSound.h"

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "platform/MixerAudio.h"

namespace {

int32_t LowBits(uint64_t Bytes) {
    // Keeps the low 32 bits and reads them as signed: 3000000000 bytes gives -1294967296, and
    // 5000000000 gives 705032704.
    return static_cast<int32_t>(static_cast<uint32_t>(Bytes & 0xFFFFFFFFu));
}

} // namespace

TPowerSound::TPowerSound(TVTDb* Archive) : Audio(std::make_unique<TMixerAudio>()), Source(Archive) {
    // Asks for 145 channels, 129 for samples and 16 for streams. If either step fails, IsReady
    // stays false and LoadSlot returns at once.
    IsReady = Audio->Ready() && Audio->AllocateChannels(SampleSlotCount + StreamSlotCount);
}

TPowerSound::~TPowerSound() {
    // Every chunk goes before the device that decoded it.
    for (auto& sample : Samples)
        sample.reset();
    for (auto& stream : Streams)
        stream.reset();
    Audio.reset();
}

void TPowerSound::LoadSlot(const std::string& Name, std::unique_ptr<TAudioChunk>& Chunk, TBlock& Block) {
    // A failed check returns before the slot is touched, so an absent name keeps the old sound.
    if (!IsReady || Source == nullptr || Source->FindRecord(Name) < 0)
        return;
    // The old sound and its bytes are released before the new ones are read, so that a slot
    // never holds two records at once.
    Chunk.reset();
    Block.reset();

    auto data = std::make_unique<std::vector<uint8_t>>();
    uint32_t size = 0;
    // A read failure returns after both resets, leaving the slot empty.
    if (Source->ReadRecord(Name, *data, size) != errNone)
        return;
    Block = std::move(data);
    // The block is moved into the slot first, so the chunk is made from bytes the slot owns and
    // SampleData/StreamData point at them.
    Chunk = Audio->LoadChunk(Block->data(), Block->size());
}

void TPowerSound::LoadSample(int32_t Slot, const std::string& Name) {
    if (IsSampleSlot(Slot))
        LoadSlot(Name, Samples[static_cast<size_t>(Slot)], SampleBlocks[static_cast<size_t>(Slot)]);
}

void TPowerSound::LoadStream(int32_t Slot, const std::string& Name) {
    if (IsStreamSlot(Slot))
        LoadSlot(Name, Streams[static_cast<size_t>(Slot)], StreamBlocks[static_cast<size_t>(Slot)]);
}

void TPowerSound::Play(int32_t Slot) {
    PlayEx(Slot, 100, 0, false);
}

void TPowerSound::PlayEx(int32_t Slot, int32_t Volume, int32_t Pan, bool Loop) {
    if (IsSampleSlot(Slot))
        Audio->Play(Slot, Samples[static_cast<size_t>(Slot)].get(), Volume, Pan, Loop);
}

void TPowerSound::PlayStream(int32_t Slot, bool Loop) {
    if (IsStreamSlot(Slot))
        Audio->Play(StreamChannel(Slot), Streams[static_cast<size_t>(Slot)].get(), 100, 0, Loop);
}

int32_t TPowerSound::IsStreamPlaying(int32_t Slot) const {
    // The range check short-circuits, so an invalid slot gives 0 without asking the mixer.
    return IsStreamSlot(Slot) && Audio->IsActive(StreamChannel(Slot)) ? 1 : 0;
}

int32_t TPowerSound::IsSamplePlaying(int32_t Slot) const {
    return IsSampleSlot(Slot) && Audio->IsActive(Slot) ? 1 : 0;
}

int32_t TPowerSound::StreamPosition(int32_t Slot) const {
    return IsStreamSlot(Slot) ? LowBits(Audio->PlayedBytes(StreamChannel(Slot))) : 0;
}

int32_t TPowerSound::SamplePosition(int32_t Slot) const {
    return IsSampleSlot(Slot) ? LowBits(Audio->PlayedBytes(Slot)) : 0;
}

const std::vector<uint8_t>* TPowerSound::SampleData(int32_t Slot) const {
    return IsSampleSlot(Slot) ? SampleBlocks[static_cast<size_t>(Slot)].get() : nullptr;
}

const std::vector<uint8_t>* TPowerSound::StreamData(int32_t Slot) const {
    return IsStreamSlot(Slot) ? StreamBlocks[static_cast<size_t>(Slot)].get() : nullptr;
}

bool TPowerSound::HasSample(int32_t Slot) const {
    return IsSampleSlot(Slot) && Samples[static_cast<size_t>(Slot)] != nullptr;
}

bool TPowerSound::HasStream(int32_t Slot) const {
    return IsStreamSlot(Slot) && Streams[static_cast<size_t>(Slot)] != nullptr;
}
