// What does loading data.vtd at start-up cost, and how much of it is zlib itself?
//
//   BM_ZlibUncompressOnly    the records' coded blocks, already in memory, through zlib's
//                            uncompress: the floor any loader of this archive has to pay
//   BM_ReadEveryRecord       the archive reader: file reads, record checks, decoding, CRC32
//   BM_LoadArchiveHeadless   what the device start-up does: every picture into the image list,
//                            every font, every other record read, on a device without a window
//                            (the pixels are decoded and converted but go to no renderer)
//   BM_LoadArchiveOnDevice   the same on a window device with SDL's software renderer, each
//                            texture drawn once so that it is actually handed to SDL
//
// The archive is whatever the build packed (see BenchSupport.h for where it is looked for);
// counters give the number of records, pictures and fonts it held.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "bench/BenchSupport.h"
#include "engine/AGFImage.h"
#include "engine/AGFImageList.h"
#include "engine/DeviceOps.h"
#include "engine/PowerFont.h"
#include "platform/PowerDraw.h"

namespace {

struct TCodedRecord {
    std::vector<uint8_t> Coded;
    uint32_t DecodedSize = 0;
};

// The coded blocks straight from the file, past the reader, for the zlib baseline. Empty with
// Error set when the archive cannot be read or is not plain zlib (secure or very old).
struct TCodedArchive {
    std::vector<TCodedRecord> Records;
    uint64_t DecodedBytes = 0;
    std::string Error;
};

const TCodedArchive& CodedArchive() {
    static const TCodedArchive archive = [] {
        TCodedArchive result;
        const std::string path = BenchDataVtdPath();
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.size() < VTDbHeaderSize) {
            result.Error = "cannot read " + path;
            return result;
        }
        const TVTDbHeader header = DecodeVTDbHeader(bytes.data());
        if (header.Signature != VTDbSignature || header.Secure || header.Version < VTDbVersion) {
            result.Error = path + " is not a plain zlib archive";
            return result;
        }
        for (uint32_t i = 0; i < header.RecordCount; ++i) {
            const uint64_t at = header.TableOffset + uint64_t{i} * VTDbEntrySize;
            TVTDbEntry entry;
            if (at + VTDbEntrySize > bytes.size() || !DecodeVTDbEntry(bytes.data() + at, entry) ||
                entry.StoredSize < VTDbEntrySize ||
                uint64_t{entry.Offset} + entry.StoredSize > bytes.size()) {
                result.Error = path + " has a damaged record table";
                result.Records.clear();
                return result;
            }
            const uint8_t* block = bytes.data() + entry.Offset + VTDbEntrySize;
            result.Records.push_back(
                {{block, block + (entry.StoredSize - VTDbEntrySize)}, entry.DecodedSize});
            result.DecodedBytes += entry.DecodedSize;
        }
        return result;
    }();
    return archive;
}

void BM_ZlibUncompressOnly(benchmark::State& state) {
    const TCodedArchive& archive = CodedArchive();
    if (!archive.Error.empty()) {
        state.SkipWithError(archive.Error.c_str());
        return;
    }
    std::vector<std::vector<uint8_t>> output;
    for (const TCodedRecord& record : archive.Records)
        output.emplace_back(record.DecodedSize + 1);
    for (auto _ : state) {
        for (size_t i = 0; i < archive.Records.size(); ++i) {
            const TCodedRecord& record = archive.Records[i];
            uLongf size = static_cast<uLongf>(output[i].size());
            if (uncompress(output[i].data(), &size, record.Coded.data(),
                           static_cast<uLong>(record.Coded.size())) != Z_OK ||
                size != record.DecodedSize) {
                state.SkipWithError("a record does not inflate to its decoded size");
                return;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.DecodedBytes));
    state.counters["records"] = static_cast<double>(archive.Records.size());
}
BENCHMARK(BM_ZlibUncompressOnly)->Unit(benchmark::kMillisecond);

void BM_ReadEveryRecord(benchmark::State& state) {
    TVTDb archive;
    archive.FileName = BenchDataVtdPath();
    archive.OpenMode = opReadOnly;
    if (archive.Open() != errNone) {
        state.SkipWithError(("cannot open " + archive.FileName).c_str());
        return;
    }
    uint64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        if (archive.Open() != errNone) {
            state.SkipWithError("the archive changed while being measured");
            return;
        }
        for (int32_t i = 0; i < archive.RecordCount(); ++i) {
            std::vector<uint8_t> data;
            uint32_t size = 0;
            if (archive.ReadRecord(archive.RecordName(i), data, size) != errNone) {
                state.SkipWithError(("cannot read record " + archive.RecordName(i)).c_str());
                return;
            }
            bytes += size;
            benchmark::DoNotOptimize(data.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["records"] = archive.RecordCount();
}
BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond);

// Everything the game's device start-up takes from the archive: the image list loads every
// picture, each font record becomes a font, and the other records (sounds) are read as data.
struct TLoadedArchive {
    std::unique_ptr<TAGFImageList> Images;
    std::vector<std::unique_ptr<TPowerFont>> Fonts;
    uint64_t FileBytes = 0;
};

int32_t LoadArchive(TPowerDraw* Device, TLoadedArchive& Loaded) {
    TVTDb archive;
    archive.FileName = BenchDataVtdPath();
    archive.OpenMode = opReadOnly;
    Loaded.Images = std::make_unique<TAGFImageList>(Device);
    if (int32_t code = Loaded.Images->LoadFromArchive(archive); code != errNone)
        return code;
    for (int32_t i = 0; i < archive.RecordCount(); ++i) {
        const std::string name = archive.RecordName(i);
        if (archive.RecordKind(i) == VTDbKindFont) {
            auto font = std::make_unique<TPowerFont>(Device);
            if (int32_t code = font->LoadFromArchive(archive, name, DefaultTextureFormat); code != errNone)
                return code;
            Loaded.Fonts.push_back(std::move(font));
        } else if (archive.RecordKind(i) != VTDbKindImage) {
            std::vector<uint8_t> data;
            uint32_t size = 0;
            if (int32_t code = archive.ReadRecord(name, data, size); code != errNone)
                return code;
            Loaded.FileBytes += size;
        }
    }
    return errNone;
}

// Draws one texel of every texture of Image, which makes the device put it on the renderer.
void TouchTextures(TPowerDraw* Device, TAGFImage* Image) {
    for (int32_t t = 0; t < Image->TextureCount(); ++t)
        DrawQuad(Device, Image, QuadFromBounds(0, 0, 1, 1), Color4(0xFFFFFFFFu),
                 t * Image->PatternsPerTexture(), TPowerDraw::EffectBlend);
}

void ReportContents(benchmark::State& state, const TLoadedArchive& Loaded) {
    int64_t textures = 0;
    for (int32_t i = 0; i < Loaded.Images->Count(); ++i)
        textures += Loaded.Images->Items(i)->TextureCount();
    state.counters["pictures"] = Loaded.Images->Count();
    state.counters["textures"] = static_cast<double>(textures);
    state.counters["fonts"] = static_cast<double>(Loaded.Fonts.size());
}

void BM_LoadArchiveHeadless(benchmark::State& state) {
    TPowerDraw headless;
    TLoadedArchive last;
    for (auto _ : state) {
        TLoadedArchive loaded;
        if (int32_t code = LoadArchive(&headless, loaded); code != errNone) {
            state.SkipWithError(("loading failed: " + EngineErrorText(code)).c_str());
            return;
        }
        last = std::move(loaded);
    }
    ReportContents(state, last);
}
BENCHMARK(BM_LoadArchiveHeadless)->Unit(benchmark::kMillisecond);

void BM_LoadArchiveOnDevice(benchmark::State& state) {
    TPowerDraw* device = TBenchDevice::Get().Device();
    if (device == nullptr) {
        state.SkipWithError(TBenchDevice::Get().Error().c_str());
        return;
    }
    TLoadedArchive last;
    for (auto _ : state) {
        TLoadedArchive loaded;
        if (int32_t code = LoadArchive(device, loaded); code != errNone) {
            state.SkipWithError(("loading failed: " + EngineErrorText(code)).c_str());
            return;
        }
        device->BeginScene();
        for (int32_t i = 0; i < loaded.Images->Count(); ++i)
            TouchTextures(device, loaded.Images->Items(i));
        for (const auto& font : loaded.Fonts)
            TouchTextures(device, font->GlyphImage());
        device->EndScene();
        last = std::move(loaded);
    }
    ReportContents(state, last);
}
BENCHMARK(BM_LoadArchiveOnDevice)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
