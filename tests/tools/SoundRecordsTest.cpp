#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"

// The sounds of the archive the build packed: every record the shell loads into the sound
// bank is there, and each is a sound the mixer plays at the output rate without resampling,
// of a sensible length and level. The music's length is bound by the way the shell loops it.

namespace {

constexpr int32_t OutputRate = 44100;
// The shell starts the other copy of the music once the playing one has produced this many
// bytes of 16-bit stereo output.
constexpr uint64_t MusicOverlapBytes = 490000;
constexpr uint64_t OutputBytesPerFrame = 4;

std::string BuiltArchive() {
    const char* dir = std::getenv("SHIZUKU_BUILD_DIR");
    return dir == nullptr ? std::string() : (std::filesystem::path(dir) / "data.vtd").string();
}

uint16_t Le16(const uint8_t* P) {
    return static_cast<uint16_t>(P[0] | P[1] << 8);
}
uint32_t Le32(const uint8_t* P) {
    return static_cast<uint32_t>(Le16(P)) | static_cast<uint32_t>(Le16(P + 2)) << 16;
}
uint64_t Le64(const uint8_t* P) {
    return static_cast<uint64_t>(Le32(P)) | static_cast<uint64_t>(Le32(P + 4)) << 32;
}

// A RIFF WAVE file of 16-bit PCM, read the way a strict reader would: every chunk must lie
// inside the file, and the format's fields must agree with each other.
struct TWave {
    std::string Problem;
    int32_t Rate = 0;
    int32_t Channels = 0;
    // Interleaved samples of the data chunk.
    std::vector<int16_t> Samples;

    int64_t Frames() const { return Channels == 0 ? 0 : static_cast<int64_t>(Samples.size()) / Channels; }
    double Seconds() const { return Rate == 0 ? 0.0 : static_cast<double>(Frames()) / Rate; }

    bool Parse(const std::vector<uint8_t>& Data) {
        if (Data.size() < 12 || std::memcmp(Data.data(), "RIFF", 4) != 0 ||
            std::memcmp(Data.data() + 8, "WAVE", 4) != 0) {
            return Fail("not a RIFF WAVE file");
        }
        if (static_cast<uint64_t>(Le32(Data.data() + 4)) + 8 > Data.size()) {
            return Fail("RIFF size runs past the end of the record");
        }
        bool haveFormat = false;
        size_t pos = 12;
        while (pos + 8 <= Data.size()) {
            const uint8_t* chunk = Data.data() + pos;
            const uint32_t size = Le32(chunk + 4);
            if (pos + 8 + static_cast<uint64_t>(size) > Data.size()) {
                return Fail("chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                            "' is cut off");
            }
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                if (size < 16) {
                    return Fail("format chunk too short");
                }
                const uint16_t tag = Le16(chunk + 8);
                Channels = Le16(chunk + 10);
                Rate = static_cast<int32_t>(Le32(chunk + 12));
                const uint32_t byteRate = Le32(chunk + 16);
                const uint16_t blockAlign = Le16(chunk + 20);
                const uint16_t bits = Le16(chunk + 22);
                if (tag != 1 || bits != 16) {
                    return Fail("not 16-bit PCM");
                }
                if (Channels < 1 || Channels > 2 || blockAlign != Channels * 2 ||
                    byteRate != static_cast<uint32_t>(Rate) * blockAlign) {
                    return Fail("inconsistent format fields");
                }
                haveFormat = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (!haveFormat) {
                    return Fail("data before format");
                }
                if (size % (Channels * 2) != 0) {
                    return Fail("data is not a whole number of frames");
                }
                Samples.resize(size / 2);
                for (size_t i = 0; i < Samples.size(); ++i) {
                    Samples[i] = static_cast<int16_t>(Le16(chunk + 8 + 2 * i));
                }
                return true;
            }
            pos += 8 + size + (size & 1);
        }
        return Fail(haveFormat ? "no data chunk" : "no format chunk");
    }

    // Highest sample magnitude, 0..32768.
    int32_t Peak() const {
        int32_t peak = 0;
        for (int16_t s : Samples) {
            peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
        }
        return peak;
    }

    // How loud the sound is heard, roughly: the RMS of its loudest 100 ms (channels averaged),
    // in dB of full scale.
    double LoudestDb() const {
        const int64_t frames = Frames();
        const int64_t window = Rate / 10;
        std::vector<double> sum(static_cast<size_t>(frames) + 1, 0.0);
        for (int64_t f = 0; f < frames; ++f) {
            double mono = 0.0;
            for (int32_t c = 0; c < Channels; ++c) {
                mono += Samples[static_cast<size_t>(f * Channels + c)] / 32768.0;
            }
            mono /= Channels;
            sum[static_cast<size_t>(f + 1)] = sum[static_cast<size_t>(f)] + mono * mono;
        }
        double best = 0.0;
        for (int64_t start = 0; start < frames; start += window / 10) {
            const int64_t end = std::min(frames, start + window);
            best = std::max(best, (sum[static_cast<size_t>(end)] - sum[static_cast<size_t>(start)]) / window);
        }
        return best > 0.0 ? 10.0 * std::log10(best) : -200.0;
    }

private:
    bool Fail(const std::string& What) {
        Problem = What;
        return false;
    }
};

// An Ogg Vorbis file: the identification header of its first page, and the length from the
// granule position of its last page (for Vorbis the number of sample frames decoded).
struct TOggVorbis {
    std::string Problem;
    int32_t Rate = 0;
    int32_t Channels = 0;
    uint64_t Frames = 0;

    bool Parse(const std::vector<uint8_t>& Data) {
        size_t pos = 0;
        int32_t pages = 0;
        bool ended = false;
        while (pos < Data.size()) {
            if (ended) {
                return Fail("data after the end-of-stream page");
            }
            if (pos + 27 > Data.size() || std::memcmp(Data.data() + pos, "OggS", 4) != 0 ||
                Data[pos + 4] != 0) {
                return Fail("page " + std::to_string(pages) + " has no Ogg page header");
            }
            const uint8_t* page = Data.data() + pos;
            const uint8_t flags = page[5];
            const uint8_t segments = page[26];
            if (pos + 27 + segments > Data.size()) {
                return Fail("segment table cut off");
            }
            size_t body = 0;
            for (int32_t i = 0; i < segments; ++i) {
                body += page[27 + i];
            }
            const size_t bodyStart = pos + 27 + segments;
            if (bodyStart + body > Data.size()) {
                return Fail("page " + std::to_string(pages) + " is cut off");
            }
            if (pages == 0) {
                if ((flags & 2) == 0) {
                    return Fail("first page does not begin the stream");
                }
                // Identification header: type 1, "vorbis", version, channels, rate, three
                // bitrates, block sizes, framing bit.
                const uint8_t* id = Data.data() + bodyStart;
                if (body < 30 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) {
                    return Fail("first packet is not a Vorbis identification header");
                }
                if (Le32(id + 7) != 0 || (id[29] & 1) == 0) {
                    return Fail("bad Vorbis version or framing bit");
                }
                Channels = id[11];
                Rate = static_cast<int32_t>(Le32(id + 12));
            }
            if ((flags & 4) != 0) {
                ended = true;
                Frames = Le64(page + 6);
            }
            ++pages;
            pos = bodyStart + body;
        }
        if (!ended) {
            return Fail("no end-of-stream page: the file is cut off");
        }
        return true;
    }

private:
    bool Fail(const std::string& What) {
        Problem = What;
        return false;
    }
};

struct TEffect {
    int32_t Slot;
    const char* Name;
};

// The sample slots the shell fills, in its loading order.
const TEffect Effects[] = {
    {0, "suteru_se"}, {1, "cup_se"},     {2, "akikan_se"},   {3, "nabe_se"},    {4, "tarai_se"},
    {5, "max_se"},    {6, "tatami_se"},  {16, "tatami2_se"}, {7, "goki_se"},    {8, "toru_se"},
    {9, "oku_se"},    {10, "monku1_se"}, {11, "monku2_se"},  {12, "monku3_se"}, {13, "popup_se"},
    {14, "ranc1_se"}, {15, "ranc2_se"},  {17, "tume_v"},     {18, "baka_v"},    {19, "korosu_v"},
};

class SoundRecordsTest : public ::testing::Test {
protected:
    TVTDb Archive;

    void SetUp() override {
        const std::string file = BuiltArchive();
        ASSERT_FALSE(file.empty()) << "SHIZUKU_BUILD_DIR is not set";
        Archive.FileName = file;
        ASSERT_EQ(Archive.Open(), errNone) << file;
    }

    // The record as the sound bank gets it: found by name, a plain file record.
    std::vector<uint8_t> Record(const std::string& Name) {
        const int32_t index = Archive.FindRecord(Name);
        EXPECT_GE(index, 0) << Name << " is missing";
        if (index < 0) {
            return {};
        }
        EXPECT_EQ(Archive.RecordKind(index), VTDbKindFile) << Name;
        std::vector<uint8_t> data;
        int32_t kind = 0;
        uint32_t size = 0;
        EXPECT_EQ(Archive.ReadRecord(Name, data, kind, size), errNone) << Name;
        return data;
    }
};

TEST_F(SoundRecordsTest, EveryEffectIsAWaveAtTheOutputRateWithSensibleLengthAndLevel) {
    std::vector<std::pair<std::string, double>> loudness;
    for (const TEffect& effect : Effects) {
        SCOPED_TRACE(std::string(effect.Name) + " (slot " + std::to_string(effect.Slot) + ")");
        const std::vector<uint8_t> data = Record(effect.Name);
        if (data.empty()) {
            continue;
        }
        TWave wave;
        if (!wave.Parse(data)) {
            ADD_FAILURE() << wave.Problem;
            continue;
        }
        EXPECT_EQ(wave.Rate, OutputRate);
        // Long enough to be heard, short enough that a sample replayed at every caught drop
        // does not pile up.
        EXPECT_GE(wave.Seconds(), 0.05);
        EXPECT_LE(wave.Seconds(), 3.0);
        // Audible, and not clipped: nothing sits at full scale.
        const int32_t peak = wave.Peak();
        EXPECT_GT(peak, 32768 / 32) << "practically silent";
        EXPECT_LT(peak, 32767) << "clipped";
        loudness.emplace_back(effect.Name, wave.LoudestDb());
    }
    ASSERT_FALSE(loudness.empty());

    // No effect drowns the others or gets lost under them: each is heard within 6 dB of the
    // typical one (the gentler and harder variants are meant to differ by a few dB).
    std::vector<double> sorted;
    for (const auto& [name, db] : loudness) {
        sorted.push_back(db);
    }
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (const auto& [name, db] : loudness) {
        EXPECT_NEAR(db, median, 6.0) << name << " stands out from the others";
    }
}

TEST_F(SoundRecordsTest, MusicIsStereoVorbisThatOutlastsTheOverlapAndEndsBeforeItsRestart) {
    const std::vector<uint8_t> data = Record("bgm");
    ASSERT_FALSE(data.empty());
    TOggVorbis music;
    ASSERT_TRUE(music.Parse(data)) << music.Problem;
    EXPECT_EQ(music.Rate, OutputRate);
    EXPECT_EQ(music.Channels, 2);
    const uint64_t outputBytes = music.Frames * OutputBytesPerFrame;
    // Shorter than the overlap point, a copy would stop before the next one starts.
    EXPECT_GT(outputBytes, MusicOverlapBytes);
    // A copy is started again as soon as the other has passed the overlap point, which
    // stops it wherever it is: music beyond twice that would be cut off audibly.
    EXPECT_LT(outputBytes, 2 * MusicOverlapBytes);
}

} // namespace
