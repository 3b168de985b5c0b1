#include "platform/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <limits>

namespace {

// About 23 ms of sound per mix: short enough for effects to follow the action.
constexpr int MixBufferFrames = 1024;

// The mixer's channels and effect table are process-wide, so only one object may own them.
std::atomic<bool> DeviceTaken{false};

Mix_Chunk* AsChunk(void* Handle) {
    return static_cast<Mix_Chunk*>(Handle);
}

// Runs on the mixer thread with the audio device locked; Len is the number of bytes this
// channel contributes to the current output buffer.
void SDLCALL CountPlayedBytes(int, void*, int Len, void* Counter) {
    if (Len > 0)
        static_cast<std::atomic<uint64_t>*>(Counter)->fetch_add(static_cast<uint64_t>(Len),
                                                                std::memory_order_relaxed);
}

} // namespace

TAudioChunk::~TAudioChunk() {
    // The mixer stops any channel that still plays the chunk before freeing it.
    Mix_FreeChunk(AsChunk(Handle));
}

uint32_t TAudioChunk::Length() const {
    return AsChunk(Handle)->alen;
}

TMixerAudio::TMixerAudio() {
    if (DeviceTaken.exchange(true))
        return;
    OwnsDevice = true;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    AudioSubsystem = true;

    // Without Vorbis support only WAV sounds play; that is no reason to stay silent.
    Mix_Init(MIX_INIT_OGG);

    // The device must run at exactly this format (SDL converts for the hardware if need be):
    // the music's play position is counted in output bytes and its loop point is a fixed
    // number of bytes at 44100 Hz, 16-bit stereo.
    if (Mix_OpenAudioDevice(Frequency, AUDIO_S16SYS, 2, MixBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_SAMPLES_CHANGE) != 0)
        return;
    IsReady = true;
    // The mixer starts with a few channels of its own; none are used until we allocate ours.
    Mix_AllocateChannels(0);
}

TMixerAudio::~TMixerAudio() {
    if (IsReady) {
        Mix_HaltChannel(-1);
        Mix_AllocateChannels(0);
        Mix_CloseAudio();
    }
    if (AudioSubsystem) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (OwnsDevice)
        DeviceTaken.store(false);
}

bool TMixerAudio::AllocateChannels(int32_t Count) {
    if (!IsReady || Count < 0)
        return false;
    // Channels that go away are halted, and their effects with them; only then may their
    // counters go.
    Mix_HaltChannel(-1);
    if (Mix_AllocateChannels(Count) != Count) {
        Mix_AllocateChannels(0);
        Channels = 0;
        Counters.reset();
        return false;
    }
    for (int32_t i = 0; i < Count; ++i)
        Mix_UnregisterAllEffects(i);
    Counters = std::make_unique<std::atomic<uint64_t>[]>(static_cast<size_t>(Count));
    Channels = Count;
    // Nothing else may pick one of our channels as a free one.
    Mix_ReserveChannels(Count);
    return true;
}

std::unique_ptr<TAudioChunk> TMixerAudio::LoadChunk(const uint8_t* Data, size_t Size) {
    if (!IsReady || Data == nullptr || Size == 0 ||
        Size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    SDL_RWops* source = SDL_RWFromConstMem(Data, static_cast<int>(Size));
    if (source == nullptr)
        return nullptr;
    // The mixer closes the source whatever happens.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
    if (chunk == nullptr)
        return nullptr;
    return std::unique_ptr<TAudioChunk>(new TAudioChunk(chunk));
}

bool TMixerAudio::Play(int32_t Channel, TAudioChunk* Chunk, int32_t Volume, int32_t Pan, bool Loop) {
    if (!IsReady || !ValidChannel(Channel) || Chunk == nullptr)
        return false;

    // Halting removes the channel's effects (panning and the byte count with them), but a
    // channel stopped by freeing its chunk keeps them: clear them either way so that none is
    // registered twice.
    Mix_HaltChannel(Channel);
    Mix_UnregisterAllEffects(Channel);
    // No mixing happens on a halted channel, so the count can start again here.
    Counters[static_cast<size_t>(Channel)].store(0);

    Volume = std::clamp(Volume, 0, 100);
    Pan = std::clamp(Pan, -100, 100);
    Mix_Volume(Channel, Volume * MIX_MAX_VOLUME / 100);
    // Panning to one side quietens the other; the near side stays at full volume.
    const int left = Pan > 0 ? 255 * (100 - Pan) / 100 : 255;
    const int right = Pan < 0 ? 255 * (100 + Pan) / 100 : 255;
    Mix_SetPanning(Channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
    Mix_RegisterEffect(Channel, CountPlayedBytes, nullptr, &Counters[static_cast<size_t>(Channel)]);

    return Mix_PlayChannel(Channel, AsChunk(Chunk->Handle), Loop ? -1 : 0) == Channel;
}

void TMixerAudio::Halt(int32_t Channel) {
    if (IsReady && ValidChannel(Channel))
        Mix_HaltChannel(Channel);
}

bool TMixerAudio::IsActive(int32_t Channel) const {
    return IsReady && ValidChannel(Channel) && Mix_Playing(Channel) != 0;
}

uint64_t TMixerAudio::PlayedBytes(int32_t Channel) const {
    if (!ValidChannel(Channel))
        return 0;
    return Counters[static_cast<size_t>(Channel)].load();
}
