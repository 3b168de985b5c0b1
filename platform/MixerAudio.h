#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// A sound decoded into the output format (44100 Hz, 16-bit, stereo), ready to be played on a
// channel. Made only by TMixerAudio::LoadChunk; it holds its own copy of the samples, so the
// bytes it was loaded from may go away.
class TAudioChunk {
public:
    TAudioChunk(const TAudioChunk&) = delete;
    TAudioChunk& operator=(const TAudioChunk&) = delete;
    // A channel still playing the chunk stops first.
    ~TAudioChunk();

    // Length of the decoded sound in output bytes.
    uint32_t Length() const;

private:
    friend class TMixerAudio;
    explicit TAudioChunk(void* Handle) : Handle(Handle) {}
    void* Handle;
};

// The game's audio output: one mixer device at 44100 Hz, 16-bit stereo, with numbered channels
// that each play one chunk at a time. Every channel counts the bytes of output it has produced
// since its last start, which is how the music knows how far it has got.
//
// When no audio device can be opened (no sound server, no driver) the object is not Ready:
// loads give nothing, plays do nothing, positions stay 0, and the game runs silent.
// Only one device is opened at a time; a second object made while the first is open stays
// silent rather than fighting over the shared channels.
class TMixerAudio {
public:
    static constexpr int32_t Frequency = 44100;
    static constexpr int32_t BytesPerFrame = 4;

    TMixerAudio();
    TMixerAudio(const TMixerAudio&) = delete;
    TMixerAudio& operator=(const TMixerAudio&) = delete;
    // Closes the device. Chunks should be freed first.
    ~TMixerAudio();

    bool Ready() const { return IsReady; }

    // Sets the number of channels, numbered from 0; all of them are kept for explicit use.
    // False when not Ready or the mixer refuses.
    bool AllocateChannels(int32_t Count);
    int32_t ChannelCount() const { return Channels; }

    // Decodes a WAV or OGG Vorbis file held in memory. Null when not Ready or the data is not a
    // sound the mixer can read.
    std::unique_ptr<TAudioChunk> LoadChunk(const uint8_t* Data, size_t Size);

    // Stops whatever the channel plays and starts Chunk on it from the beginning, at Volume
    // 0..100 and Pan -100 (left only) .. 100 (right only), once or looping for ever. The byte
    // count of the channel starts again at 0. False when nothing was started.
    bool Play(int32_t Channel, TAudioChunk* Chunk, int32_t Volume, int32_t Pan, bool Loop);
    void Halt(int32_t Channel);
    bool IsActive(int32_t Channel) const;
    // Output bytes the channel has produced since its last start; it keeps its value once the
    // chunk has played out. 0 for a channel that does not exist.
    uint64_t PlayedBytes(int32_t Channel) const;

private:
    bool IsReady = false;
    bool OwnsDevice = false;
    bool AudioSubsystem = false;
    int32_t Channels = 0;
    // Written by the mixer thread, read by the game; one per channel.
    std::unique_ptr<std::atomic<uint64_t>[]> Counters;

    bool ValidChannel(int32_t Channel) const { return Channel >= 0 && Channel < Channels; }
};
