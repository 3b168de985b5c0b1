/*
 * Checks the sound bank, which loads archive records into numbered sample and stream slots and
 * plays them through SDL_mixer, and the helper that loops music across two stream copies. The
 * fixture builds WAV, Ogg Vorbis and broken records, writes them into a temporary archive and
 * opens it read-only. Each test then makes a bank on the dummy audio driver. Positions are read in
 * output bytes, four per frame, so lengths are checked as frames times four. Playback runs on the
 * audio thread, so the tests poll with WaitUntil. The music-loop tests drive KeepMusicLooping with
 * a fake bank whose positions they set.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisenc.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbWriter.h"
#include "global/GlobalData.h"
#include "global/PowerSound.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t Rate = 44100;
// Two channels of 16-bit samples make four bytes, the unit in which SamplePosition and
// StreamPosition count.
constexpr int32_t OutputFrameBytes = 4;

// Appends the low Bytes bytes of Value, least significant first, as RIFF headers store them.
void PutLE(std::vector<uint8_t>& Out, uint32_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i)
        Out.push_back(static_cast<uint8_t>(Value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& Out, const char* Tag) {
    for (int i = 0; i < 4; ++i)
        Out.push_back(static_cast<uint8_t>(Tag[i]));
}

// A 16-bit PCM WAV file of a sine tone, the same on every channel.
std::vector<uint8_t> SineWav(int32_t Frames, int32_t SampleRate = Rate, int32_t Channels = 2,
                             double Hz = 440.0) {
    // The data size is frames times channels times 2 bytes; for example, 11025 stereo frames give
    // 44100 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(Frames * Channels * 2);
    std::vector<uint8_t> wav;
    wav.reserve(44 + dataBytes);
    PutTag(wav, "RIFF");
    // The RIFF size counts everything after its own field: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data header, hence 36 plus the data.
    PutLE(wav, 36 + dataBytes, 4);
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2); // PCM
    PutLE(wav, static_cast<uint32_t>(Channels), 2);
    PutLE(wav, static_cast<uint32_t>(SampleRate), 4);
    // The byte rate and block align follow from the format: 44100 Hz stereo gives 176400 bytes a
    // second and 4 bytes a frame.
    PutLE(wav, static_cast<uint32_t>(SampleRate * Channels * 2), 4);
    PutLE(wav, static_cast<uint32_t>(Channels * 2), 2);
    PutLE(wav, 16, 2);
    PutTag(wav, "data");
    PutLE(wav, dataBytes, 4);
    for (int32_t f = 0; f < Frames; ++f) {
        const auto sample =
            static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * Hz * f / SampleRate)));
        for (int32_t c = 0; c < Channels; ++c)
            PutLE(wav, static_cast<uint16_t>(sample), 2);
    }
    return wav;
}

// The same tone as an Ogg Vorbis file, stereo at 44100 Hz.
std::vector<uint8_t> SineOgg(int32_t Frames) {
    std::vector<uint8_t> out;
    auto append = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, 2, Rate, 0.3f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, headerComment, headerCode;
    // The three header packets are flushed into pages of their own before any audio, as Ogg Vorbis
    // streams begin.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);

    // The whole tone goes into one analysis buffer with the same samples on both channels. The
    // later call with 0 frames marks the end of input, so the encoder emits its last blocks.
    float** buffer = vorbis_analysis_buffer(&dsp, Frames);
    for (int32_t f = 0; f < Frames; ++f)
        buffer[0][f] = buffer[1][f] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 440.0 * f / Rate));
    vorbis_analysis_wrote(&dsp, Frames);
    vorbis_analysis_wrote(&dsp, 0);
    // Each block is analysed and passed through bitrate management before packets come out. Pages
    // are appended as they fill, and the final flush writes the partial last page.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0)
                append(page);
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        append(page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> Bytes(const std::string& Text) {
    return {Text.begin(), Text.end()};
}

// Polls until Done holds; the limit is generous because the test machine may be busy.
bool WaitUntil(const std::function<bool()>& Done,
               std::chrono::milliseconds Limit = std::chrono::seconds(10)) {
    // The steady clock cannot jump with wall-clock changes. The function returns false once the
    // limit passes without Done holding.
    const auto end = std::chrono::steady_clock::now() + Limit;
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Sets an environment variable for the life of the object and puts the old value back.
class TEnvSetting {
public:
    // Only the pointer to Name is kept, so it must outlive the object; every use here passes a
    // string literal.
    TEnvSetting(const char* Name, const char* Value) : Name(Name) {
        if (const char* old = std::getenv(Name))
            Old = old;
        setenv(Name, Value, 1);
    }
    ~TEnvSetting() {
        if (Old)
            setenv(Name, Old->c_str(), 1);
        else
            unsetenv(Name);
    }

private:
    const char* Name;
    std::optional<std::string> Old;
};

// The bank cuts names to 31 characters, so this name with any suffix still finds its record.
const std::string LongName = "a_sound_with_a_rather_long_name"; // 31 characters

class TPowerSoundTest : public testing::Test {
protected:
    // Lengths in frames at 44100 Hz.
    static constexpr int32_t ShortFrames = Rate / 4;
    // ShortFrames is 11025 frames, a quarter second, and LongFrames is 88200 frames, two seconds.
    static constexpr int32_t LongFrames = Rate * 2;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "shizuku-sound-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so each run gets a fresh directory that TearDown
        // removes.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;

        // tone_b has 5512 frames, half of ShortFrames. mono_tone has 5512 frames at 22050 Hz,
        // which resample to about ShortFrames at 44100 Hz. broken starts like a RIFF file but
        // holds no sound.
        Records = {
            {"tone_a", SineWav(ShortFrames)},
            {"tone_b", SineWav(ShortFrames / 2, Rate, 2, 660.0)},
            {"long_tone", SineWav(LongFrames)},
            {"bgm", SineWav(ShortFrames, Rate, 2, 220.0)},
            {"mono_tone", SineWav(ShortFrames / 2, Rate / 2, 1)},
            {"vorbis", SineOgg(ShortFrames)},
            {"broken", Bytes("RIFF this is no sound at all")},
            {LongName, SineWav(ShortFrames / 4)},
        };
        TVTDbWriter writer;
        for (const auto& [name, data] : Records)
            ASSERT_EQ(writer.AddRecord(name, 2, data), errNone) << name;
        ASSERT_EQ(writer.SaveToFile((Dir / "data.vtd").string()), errNone);
        Archive.FileName = (Dir / "data.vtd").string();
        Archive.OpenMode = opReadOnly;
        ASSERT_EQ(Archive.Open(), errNone);
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }

    // Throws std::out_of_range for a name not in Records, so a misspelt record fails the test
    // instead of comparing against nothing.
    const std::vector<uint8_t>& Record(const std::string& Name) const {
        for (const auto& [name, data] : Records)
            if (name == Name)
                return data;
        throw std::out_of_range(Name);
    }

    // The tests drive the dummy driver even when run outside CTest.
    TEnvSetting Driver{"SDL_AUDIODRIVER", "dummy"};
    fs::path Dir;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Records;
    TVTDb Archive;
};

// A fresh bank has empty sample slots from the first to the last (0 and 128), and stream 0 reports
// neither position nor playback.
TEST_F(TPowerSoundTest, OpensTheDummyDevice) {
    TPowerSound bank(&Archive);
    EXPECT_TRUE(bank.Ready());
    EXPECT_EQ(bank.Archive(), &Archive);
    for (int32_t slot : {0, 19, 128})
        EXPECT_FALSE(bank.HasSample(slot));
    EXPECT_EQ(bank.StreamPosition(0), 0);
    EXPECT_EQ(bank.IsStreamPlaying(0), 0);
}

TEST_F(TPowerSoundTest, WithoutAudioDeviceEverythingIsSilentAndHarmless) {
    // A driver name SDL cannot open leaves the bank not ready, and every load, play and query then
    // does nothing and returns zero or null. KeepMusicLooping, run on it, starts nothing either.
    TEnvSetting noDriver("SDL_AUDIODRIVER", "nonexistent");
    auto bank = std::make_unique<TPowerSound>(&Archive);
    EXPECT_FALSE(bank->Ready());

    bank->LoadSample(0, "tone_a");
    bank->LoadStream(0, "bgm");
    bank->LoadStream(1, "bgm");
    EXPECT_FALSE(bank->HasSample(0));
    EXPECT_FALSE(bank->HasStream(0));
    EXPECT_EQ(bank->SampleData(0), nullptr);
    EXPECT_EQ(bank->StreamData(0), nullptr);

    bank->Play(0);
    bank->PlayEx(0, 100, -50, true);
    bank->PlayStream(0, false);
    int32_t bgmSlot = 1;
    for (int step = 0; step < 3; ++step)
        KeepMusicLooping(*bank, bgmSlot);
    for (int32_t slot : {0, 1}) {
        EXPECT_EQ(bank->IsStreamPlaying(slot), 0);
        EXPECT_EQ(bank->StreamPosition(slot), 0);
    }
    EXPECT_EQ(bank->IsSamplePlaying(0), 0);
    EXPECT_EQ(bank->SamplePosition(0), 0);
    // The failed bank is destroyed before the next one is made, so the check below covers
    // everything its start left behind.
    bank.reset();

    // A failed start leaves nothing behind that would keep the next bank from sounding.
    TEnvSetting dummy("SDL_AUDIODRIVER", "dummy");
    TPowerSound next(&Archive);
    EXPECT_TRUE(next.Ready());
}

// The device belongs to one bank at a time. A second bank made while the first lives is not ready,
// and its loads and plays do nothing.
TEST_F(TPowerSoundTest, OnlyOneBankHoldsTheDeviceAtATime) {
    TPowerSound first(&Archive);
    ASSERT_TRUE(first.Ready());
    {
        TPowerSound second(&Archive);
        EXPECT_FALSE(second.Ready());
        second.LoadSample(0, "tone_a");
        second.Play(0);
    }
    // The silent second bank did not take the first one's channels away.
    first.LoadSample(0, "tone_a");
    first.PlayEx(0, 100, 0, true);
    EXPECT_NE(first.IsSamplePlaying(0), 0);
}

// Sample slots run from 0 to 128 and stream slots from 0 to 15. Lookup ignores case, so TONE_B
// finds tone_b, and SampleData returns the record's raw bytes rather than decoded audio.
TEST_F(TPowerSoundTest, LoadsRecordsIntoEverySlotOfTheRange) {
    TPowerSound bank(&Archive);
    ASSERT_TRUE(bank.Ready());
    const struct {
        int32_t Slot;
        std::string Name;
        std::string Record;
    } samples[] = {
        {0, "tone_a", "tone_a"},
        {19, "TONE_B", "tone_b"},
        {128, "long_tone", "long_tone"},
        {7, "mono_tone", "mono_tone"},
        {8, "vorbis", "vorbis"},
        // Names are cut to 31 characters before the lookup.
        {9, LongName + "_and_more", LongName},
    };
    for (const auto& c : samples) {
        bank.LoadSample(c.Slot, c.Name);
        ASSERT_TRUE(bank.HasSample(c.Slot)) << c.Name;
        ASSERT_NE(bank.SampleData(c.Slot), nullptr);
        EXPECT_EQ(*bank.SampleData(c.Slot), Record(c.Record)) << c.Name;
    }
    for (int32_t slot : {0, 15}) {
        bank.LoadStream(slot, "bgm");
        ASSERT_TRUE(bank.HasStream(slot));
        EXPECT_EQ(*bank.StreamData(slot), Record("bgm"));
    }
    EXPECT_FALSE(bank.HasStream(1));
}

TEST_F(TPowerSoundTest, ReloadingASlotReleasesTheOldSoundAndItsRecord) {
    TPowerSound bank(&Archive);
    ASSERT_TRUE(bank.Ready());

    bank.LoadSample(3, "long_tone");
    bank.PlayEx(3, 100, 0, true);
    ASSERT_NE(bank.IsSamplePlaying(3), 0);
    bank.LoadSample(3, "tone_b");
    // The old sound went with its record: it no longer plays, and the slot holds the new one.
    EXPECT_EQ(bank.IsSamplePlaying(3), 0);
    EXPECT_TRUE(bank.HasSample(3));
    EXPECT_EQ(*bank.SampleData(3), Record("tone_b"));
    // Played again, the slot counts the new sound once, however its last playback ended.
    bank.Play(3);
    EXPECT_NE(bank.IsSamplePlaying(3), 0);
    ASSERT_TRUE(WaitUntil([&] { return bank.IsSamplePlaying(3) == 0; }));
    // tone_b is 5512 frames, so a full play ends at 5512 * 4 = 22048 bytes. Any count carried over
    // from long_tone would read higher.
    EXPECT_EQ(bank.SamplePosition(3), ShortFrames / 2 * OutputFrameBytes);

    bank.LoadStream(1, "bgm");
    bank.PlayStream(1, true);
    ASSERT_NE(bank.IsStreamPlaying(1), 0);
    bank.LoadStream(1, "long_tone");
    EXPECT_EQ(bank.IsStreamPlaying(1), 0);
    EXPECT_TRUE(bank.HasStream(1));
    EXPECT_EQ(*bank.StreamData(1), Record("long_tone"));
}

// A missing record leaves a slot untouched, so long_tone keeps playing on slot 5, bgm stays on
// stream 0 and slot 6 stays empty.
TEST_F(TPowerSoundTest, AMissingRecordLeavesTheSlotAsItWas) {
    TPowerSound bank(&Archive);
    ASSERT_TRUE(bank.Ready());

    bank.LoadSample(5, "long_tone");
    bank.PlayEx(5, 100, 0, true);
    bank.LoadStream(0, "bgm");
    bank.LoadSample(5, "no_such_sound");
    bank.LoadStream(0, "no_such_sound");
    bank.LoadSample(6, "no_such_sound");

    EXPECT_NE(bank.IsSamplePlaying(5), 0);
    EXPECT_EQ(*bank.SampleData(5), Record("long_tone"));
    EXPECT_EQ(*bank.StreamData(0), Record("bgm"));
    EXPECT_FALSE(bank.HasSample(6));
    EXPECT_EQ(bank.SampleData(6), nullptr);
}

TEST_F(TPowerSoundTest, ARecordThatIsNoSoundEmptiesTheSlot) {
    TPowerSound bank(&Archive);
    ASSERT_TRUE(bank.Ready());
    // Unlike a missing record, one that exists but will not decode clears the slot, and playing it
    // then does nothing.
    bank.LoadSample(2, "tone_a");
    bank.LoadSample(2, "broken");
    EXPECT_FALSE(bank.HasSample(2));
    bank.Play(2);
    EXPECT_EQ(bank.IsSamplePlaying(2), 0);

    bank.LoadStream(0, "broken");
    EXPECT_FALSE(bank.HasStream(0));
    bank.PlayStream(0, false);
    EXPECT_EQ(bank.IsStreamPlaying(0), 0);
    EXPECT_EQ(bank.StreamPosition(0), 0);
}

TEST_F(TPowerSoundTest, SlotsOutsideTheRangesAreIgnored) {
    TPowerSound bank(&Archive);
    ASSERT_TRUE(bank.Ready());
    bank.LoadSample(0, "long_tone");
    bank.LoadStream(0, "long_tone");

    // These values are outside 0 to 128. INT_MIN and INT_MAX check that no arithmetic on the slot
    // wraps it into range.
    for (int32_t slot : {-1, 129, 145, INT_MIN, INT_MAX}) {
        bank.LoadSample(slot, "tone_a");
        bank.Play(slot);
        bank.PlayEx(slot, 100, 0, true);
        EXPECT_FALSE(bank.HasSample(slot)) << slot;
        EXPECT_EQ(bank.SampleData(slot), nullptr) << slot;
        EXPECT_EQ(bank.IsSamplePlaying(slot), 0) << slot;
        EXPECT_EQ(bank.SamplePosition(slot), 0) << slot;
    }
    // Stream slots must not reach into the sample channels or past the last stream channel.
    for (int32_t slot : {-1, -129, 16, 17, INT_MIN, INT_MAX}) {
        bank.LoadStream(slot, "tone_a");
        bank.PlayStream(slot, true);
        EXPECT_FALSE(bank.HasStream(slot)) << slot;
        EXPECT_EQ(bank.StreamData(slot), nullptr) << slot;
        EXPECT_EQ(bank.IsStreamPlaying(slot), 0) << slot;
        EXPECT_EQ(bank.StreamPosition(slot), 0) << slot;
    }
    // Slot 0 on both sides was loaded but never played, so none of the stray calls was mapped onto
    // it.
    EXPECT_EQ(bank.IsSamplePlaying(0), 0);
    EXPECT_EQ(bank.IsStreamPlaying(0), 0);
}

TEST_F(TPowerSoundTest, StreamPositionCountsTheBytesPlayed) {
    TPowerSound bank(&Archive);
    ASSERT_TRUE(bank.Ready());
    bank.LoadStream(1, "bgm");
    bank.PlayStream(1, false);

    // Waiting for the first byte before waiting for the end matters because a stream that has not
    // yet started also reads as not playing.
    ASSERT_TRUE(WaitUntil([&] { return bank.StreamPosition(1) > 0; }));
    ASSERT_TRUE(WaitUntil([&] { return bank.IsStreamPlaying(1) == 0; }));
    // Played to the end: the whole record in output bytes, and there it stays.
    EXPECT_EQ(bank.StreamPosition(1), ShortFrames * OutputFrameBytes);

    // A stream that has played out starts again from its beginning.
    bank.PlayStream(1, false);
    EXPECT_LT(bank.StreamPosition(1), ShortFrames * OutputFrameBytes);
    ASSERT_TRUE(WaitUntil([&] { return bank.IsStreamPlaying(1) == 0; }));
    EXPECT_EQ(bank.StreamPosition(1), ShortFrames * OutputFrameBytes);

    // Sounds at other rates and in Vorbis are converted to the output format.
    bank.LoadStream(2, "mono_tone");
    bank.LoadStream(3, "vorbis");
    bank.PlayStream(2, false);
    bank.PlayStream(3, false);
    ASSERT_TRUE(WaitUntil([&] { return bank.IsStreamPlaying(2) == 0 && bank.IsStreamPlaying(3) == 0; }));
    // Resampling may round the length by a frame; Vorbis decodes exactly what was encoded.
    EXPECT_NEAR(bank.StreamPosition(2), ShortFrames * OutputFrameBytes, 4 * OutputFrameBytes);
    EXPECT_EQ(bank.StreamPosition(3), ShortFrames * OutputFrameBytes);
}

TEST_F(TPowerSoundTest, ALoopingStreamGoesOnPastItsEnd) {
    TPowerSound bank(&Archive);
    ASSERT_TRUE(bank.Ready());
    bank.LoadStream(0, "bgm");
    bank.PlayStream(0, true);
    // Twice the record in output bytes is 88200. Passing it while the stream is still reported
    // playing shows the loop wrapped at least twice.
    ASSERT_TRUE(WaitUntil([&] { return bank.StreamPosition(0) > 2 * ShortFrames * OutputFrameBytes; }));
    EXPECT_NE(bank.IsStreamPlaying(0), 0);
}

TEST_F(TPowerSoundTest, PlayingASampleAgainRestartsIt) {
    TPowerSound bank(&Archive);
    ASSERT_TRUE(bank.Ready());
    bank.LoadSample(14, "long_tone");
    // long_tone is 88200 frames, or 352800 bytes, so half is 176400 bytes.
    const int32_t half = LongFrames * OutputFrameBytes / 2;

    bank.Play(14);
    ASSERT_TRUE(WaitUntil([&] { return bank.SamplePosition(14) >= half; }));
    bank.Play(14);
    // Back at the start, still one playback on the slot's channel.
    EXPECT_LT(bank.SamplePosition(14), half);
    EXPECT_NE(bank.IsSamplePlaying(14), 0);
    bank.Play(14);
    EXPECT_LT(bank.SamplePosition(14), half);
    ASSERT_TRUE(WaitUntil([&] { return bank.IsSamplePlaying(14) == 0; }));
    // It played out once from the last start, not the sum of the three.
    EXPECT_EQ(bank.SamplePosition(14), LongFrames * OutputFrameBytes);
}

// Loudness of each side of what the mixer sends to the device.
std::atomic<uint64_t> LeftLevel{0};
std::atomic<uint64_t> RightLevel{0};

// Len counts bytes, so the buffer holds Len / 2 samples interleaved left then right, taken in
// pairs. The totals are atomic because this runs on the audio thread while the test resets and
// reads them.
void SDLCALL MeasureOutput(void*, Uint8* Stream, int Len) {
    const auto* samples = reinterpret_cast<const int16_t*>(Stream);
    uint64_t left = 0, right = 0;
    for (int i = 0; i + 1 < Len / 2; i += 2) {
        left += static_cast<uint64_t>(std::abs(samples[i]));
        right += static_cast<uint64_t>(std::abs(samples[i + 1]));
    }
    LeftLevel += left;
    RightLevel += right;
}

TEST_F(TPowerSoundTest, VolumeAndPanShapeTheOutput) {
    TPowerSound bank(&Archive);
    ASSERT_TRUE(bank.Ready());
    bank.LoadSample(1, "long_tone");
    // The post-mix hook receives each mixed buffer just before it goes to the device.
    Mix_SetPostMix(MeasureOutput, nullptr);

    // One after another on the same slot, so that each play must set both again.
    const struct {
        int32_t Volume, Pan;
        bool Left, Right;
    } cases[] = {
        {100, -100, true, false}, {100, 100, false, true}, {100, 0, true, true},
        {0, 0, false, false},     {100, -50, true, true},  {50, 100, false, true},
    };
    for (const auto& c : cases) {
        bank.PlayEx(1, c.Volume, c.Pan, true);
        // Let whatever was mixed before this play reach the device first.
        const int32_t start = bank.SamplePosition(1);
        ASSERT_TRUE(WaitUntil([&] { return bank.SamplePosition(1) > start + 8192; }));
        // The levels are cleared only after 8192 bytes of the new setting have passed. Then a
        // further 16384 bytes, 4096 frames, are measured.
        LeftLevel = 0;
        RightLevel = 0;
        const int32_t from = bank.SamplePosition(1);
        ASSERT_TRUE(WaitUntil([&] { return bank.SamplePosition(1) > from + 16384; }));
        EXPECT_EQ(LeftLevel > 0, c.Left) << "volume " << c.Volume << " pan " << c.Pan;
        EXPECT_EQ(RightLevel > 0, c.Right) << "volume " << c.Volume << " pan " << c.Pan;
    }
    Mix_SetPostMix(nullptr, nullptr);
}

TEST_F(TPowerSoundTest, GlobalDataMakesTheBankAndCanMakeItAgain) {
    TGlobalData data;
    data.CreateSoundBank(&Archive);
    ASSERT_NE(data.SoundBank, nullptr);
    EXPECT_TRUE(data.SoundBank->Ready());
    EXPECT_EQ(data.SoundBank->Archive(), &Archive);
    // The second bank gets the device the first one held.
    data.CreateSoundBank(&Archive);
    EXPECT_TRUE(data.SoundBank->Ready());
}

// Stands in for the bank: two music copies whose position and state the test sets.
struct TFakeMusic {
    std::array<int32_t, 2> Position{};
    std::array<int32_t, 2> Playing{};
    std::vector<int32_t> Started;

    int32_t StreamPosition(int32_t Slot) const { return Position.at(static_cast<size_t>(Slot)); }
    int32_t IsStreamPlaying(int32_t Slot) const { return Playing.at(static_cast<size_t>(Slot)); }
    void PlayStream(int32_t Slot, bool Loop) {
        EXPECT_FALSE(Loop);
        Started.push_back(Slot);
        Position.at(static_cast<size_t>(Slot)) = 0;
        Playing.at(static_cast<size_t>(Slot)) = 1;
    }
};

// BgmSlot is the copy to start next, and the other copy is the one checked. A start happens when
// the other copy's position is above the threshold or it has stopped, and BgmSlot then flips. The
// rows put the threshold between 490000 and 490001 bytes.
TEST(MusicLoopTest, StartsTheNextCopyOnceThePlayingOnePassesTheOverlapOrStops) {
    const struct {
        int32_t BgmSlot;
        int32_t OtherPosition;
        int32_t OtherPlaying;
        int32_t Starts; // -1: nothing started
        int32_t NextBgmSlot;
    } cases[] = {
        {1, 0, 1, -1, 1},
        {1, 489999, 1, -1, 1},
        {1, 490000, 1, -1, 1},
        {1, 490001, 1, 1, 0},
        {0, 490001, 1, 0, 1},
        {0, 1000000, 1, 0, 1},
        {1, 1000, 0, 1, 0},
        {0, 0, 0, 0, 1},
        // Past 2 GiB the position reads negative; a copy that still plays is left alone.
        {1, INT_MIN, 1, -1, 1},
    };
    for (const auto& c : cases) {
        TFakeMusic music;
        // The other copy is BgmSlot + 1 masked to one bit, so slot 1 checks copy 0 and slot 0
        // checks copy 1.
        const auto other = static_cast<size_t>((c.BgmSlot + 1) & 1);
        music.Position[other] = c.OtherPosition;
        music.Playing[other] = c.OtherPlaying;
        int32_t bgmSlot = c.BgmSlot;
        KeepMusicLooping(music, bgmSlot);
        const std::vector<int32_t> expected =
            c.Starts < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.Starts};
        EXPECT_EQ(music.Started, expected) << "slot " << c.BgmSlot << " at " << c.OtherPosition;
        EXPECT_EQ(bgmSlot, c.NextBgmSlot) << "slot " << c.BgmSlot << " at " << c.OtherPosition;
    }
}

TEST(MusicLoopTest, TheCopiesTakeTurnsAndTheMusicNeverStops) {
    // 60 steps a second of 44100 Hz 16-bit stereo, and music a little longer than the overlap.
    constexpr int32_t bytesPerStep = 44100 * 4 / 60;
    constexpr int32_t musicBytes = 600000;
    TFakeMusic music;
    // Copy 0 is already playing, so copy 1 is the first to be started.
    music.PlayStream(0, false);
    int32_t bgmSlot = 1;

    std::vector<int> startSteps;
    for (int step = 1; step <= 3000; ++step) {
        for (size_t s = 0; s < 2; ++s) {
            if (music.Playing[s] != 0) {
                // Each playing copy advances one step and stops at the music's length, as a stream
                // that does not loop would.
                music.Position[s] = std::min(music.Position[s] + bytesPerStep, musicBytes);
                music.Playing[s] = music.Position[s] < musicBytes ? 1 : 0;
            }
        }
        const size_t before = music.Started.size();
        KeepMusicLooping(music, bgmSlot);
        if (music.Started.size() != before)
            startSteps.push_back(step);
        // At every step at least one copy must be playing, so each new copy starts before the
        // current one ends.
        ASSERT_TRUE(music.Playing[0] != 0 || music.Playing[1] != 0) << "silence at step " << step;
    }

    ASSERT_GE(music.Started.size(), 10u);
    for (size_t i = 0; i < music.Started.size(); ++i)
        EXPECT_EQ(music.Started[i], static_cast<int32_t>(i % 2));
    // Each copy starts on the first step at which the other has played more than the overlap.
    const int stepsPerTurn = MusicOverlapBytes / bytesPerStep + 1;
    for (size_t i = 1; i < startSteps.size(); ++i)
        EXPECT_EQ(startSteps[i] - startSteps[i - 1], stepsPerTurn);
}

} // namespace
