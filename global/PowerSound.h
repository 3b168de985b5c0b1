#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TVTDb;
class TMixerAudio;
class TAudioChunk;

// Every sound of the game in numbered slots, read once from the archive and played on demand.
// Effects are samples: each slot plays on a channel of its own, one playback at a time, and a
// new play restarts it. Music is a stream: the same record is usually loaded into two stream
// slots that take turns (see KeepMusicLooping).
//
// Without an audio device the bank is silent: loads and plays do nothing and the queries give 0.
// Slot numbers outside 0..SampleSlotCount-1 and 0..StreamSlotCount-1 are ignored.
class TPowerSound {
public:
    static constexpr int32_t SampleSlotCount = 129;
    static constexpr int32_t StreamSlotCount = 16;

    // Sounds are read from Archive, which must outlive the bank.
    explicit TPowerSound(TVTDb* Archive);
    TPowerSound(const TPowerSound&) = delete;
    TPowerSound& operator=(const TPowerSound&) = delete;
    ~TPowerSound();

    // An audio device is open.
    bool Ready() const { return IsReady; }
    TVTDb* Archive() const { return Source; }

    // Loads the archive record Name (cut to 31 characters, any letter case) into the slot,
    // releasing what the slot held. A name the archive does not hold leaves the slot as it was;
    // a record that cannot be read or decoded leaves it empty.
    void LoadSample(int32_t Slot, const std::string& Name);
    void LoadStream(int32_t Slot, const std::string& Name);

    // Plays the sample at full volume, centred, once.
    void Play(int32_t Slot);
    // Volume 0..100; Pan -100 (left) .. 100 (right). A sound placed on the screen at x uses
    // Pan = (x - 320) * 100 / 320.
    void PlayEx(int32_t Slot, int32_t Volume, int32_t Pan, bool Loop);
    // Starts the stream from its beginning, whether or not it was playing.
    void PlayStream(int32_t Slot, bool Loop);

    // Non-zero while the stream (sample) plays.
    int32_t IsStreamPlaying(int32_t Slot) const;
    int32_t IsSamplePlaying(int32_t Slot) const;
    // Bytes of output (44100 Hz, 16-bit stereo) played since the stream (sample) was last
    // started: the low 32 bits, read as a signed number.
    int32_t StreamPosition(int32_t Slot) const;
    int32_t SamplePosition(int32_t Slot) const;

    // The archive record a slot was loaded from; null for an empty slot.
    const std::vector<uint8_t>* SampleData(int32_t Slot) const;
    const std::vector<uint8_t>* StreamData(int32_t Slot) const;
    // The slot holds a sound the device accepted.
    bool HasSample(int32_t Slot) const;
    bool HasStream(int32_t Slot) const;

private:
    using TBlock = std::unique_ptr<std::vector<uint8_t>>;

    std::unique_ptr<TMixerAudio> Audio;
    bool IsReady = false;
    TVTDb* Source = nullptr;
    std::array<std::unique_ptr<TAudioChunk>, SampleSlotCount> Samples;
    std::array<TBlock, SampleSlotCount> SampleBlocks;
    std::array<std::unique_ptr<TAudioChunk>, StreamSlotCount> Streams;
    std::array<TBlock, StreamSlotCount> StreamBlocks;

    static bool IsSampleSlot(int32_t Slot) { return Slot >= 0 && Slot < SampleSlotCount; }
    static bool IsStreamSlot(int32_t Slot) { return Slot >= 0 && Slot < StreamSlotCount; }
    // Sample slots use channels 0..128, stream slots the channels after them.
    static int32_t StreamChannel(int32_t Slot) { return SampleSlotCount + Slot; }
    void LoadSlot(const std::string& Name, std::unique_ptr<TAudioChunk>& Chunk, TBlock& Block);
};

// Once the playing copy of the music has played this many bytes, the other copy starts over
// its tail, so that the music never stops.
constexpr int32_t MusicOverlapBytes = 490000;

// The music step of every process tick. BgmSlot is the stream slot (0 or 1) to start next; the
// other one is the copy now playing. When that copy has passed the overlap point or stopped,
// the next copy starts and the two swap roles. Works on anything with the bank's three stream
// calls, so that the step can be checked without a sound device.
template <class TBank> void KeepMusicLooping(TBank& Bank, int32_t& BgmSlot) {
    const int32_t playing = (BgmSlot + 1) & 1;
    if (Bank.StreamPosition(playing) > MusicOverlapBytes || Bank.IsStreamPlaying(playing) == 0) {
        Bank.PlayStream(BgmSlot, false);
        BgmSlot = (BgmSlot + 1) & 1;
    }
}
