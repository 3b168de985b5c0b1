// Writes the starting corpora of the fuzz targets: small, valid blocks and archives that reach
// every branch of the loaders on the first run, so the fuzzer spends its time on mutations
// rather than on rediscovering the formats.
//
//   fuzz_seeds OUTDIR [data.vtd]
//
// makes OUTDIR/archive, OUTDIR/agf and OUTDIR/fnt2. With an archive given, its pictures and
// fonts of at most 32 KiB are added as further seeds.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "archive/VTDbFormat.h"
#include "archive/VTDbWriter.h"
#include "fuzz/FuzzPassword.h"

namespace {

using TBytes = std::vector<uint8_t>;

constexpr size_t MaxRecordSeed = 32 * 1024;

void PutU32(TBytes& Out, uint32_t Value) {
    for (int i = 0; i < 4; ++i)
        Out.push_back(static_cast<uint8_t>(Value >> (8 * i)));
}

// An AGF block whose texels run through a pattern of colours and alphas (some fully
// transparent, some opaque), so that every channel of every conversion sees varied values.
TBytes MakeAGF(uint32_t Width, uint32_t Height, uint32_t PatternWidth, uint32_t PatternHeight,
               uint32_t Count) {
    TBytes out;
    out.insert(out.end(), {'A', 'G', 'F', 'X'});
    for (uint32_t v : {Width, Height, PatternWidth, PatternHeight, Count})
        PutU32(out, v);
    for (uint32_t i = 0; i < Width * Height * Count; ++i) {
        const uint32_t alpha = i % 3 == 0 ? 0x00u : (i % 3 == 1 ? 0xFFu : 0x80u);
        PutU32(out, alpha << 24 | (i * 0x3D1F29u & 0xFFFFFFu));
    }
    return out;
}

// An FNT2 block of Count glyphs from FirstChar, each Cell × Cell pixels in one texture row.
TBytes MakeFNT2(uint32_t Count, uint32_t FirstChar, uint32_t Cell) {
    TBytes out;
    out.insert(out.end(), {'F', 'N', 'T', '2'});
    PutU32(out, Count);
    PutU32(out, FirstChar);
    PutU32(out, 0);
    out.resize(32, 0);
    for (uint32_t i = 0; i < Count; ++i) {
        PutU32(out, Cell - i % 2); // advance
        PutU32(out, Cell);         // height
    }
    const TBytes image = MakeAGF(Cell * (Count == 0 ? 1 : Count), Cell, Cell, Cell, 1);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

bool Write(const std::filesystem::path& Path, const TBytes& Bytes) {
    std::ofstream file(Path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", Path.c_str());
        return false;
    }
    return true;
}

bool Archive(const std::filesystem::path& Path, bool Secure,
             const std::vector<std::pair<std::string, TBytes>>& Records, const std::vector<uint32_t>& Kinds,
             float Version = VTDbVersion) {
    TVTDbWriter writer;
    writer.Secure = Secure;
    writer.Password = FuzzArchivePassword;
    for (size_t i = 0; i < Records.size(); ++i)
        if (writer.AddRecord(Records[i].first, static_cast<int32_t>(Kinds[i]), Records[i].second) != errNone)
            return false;
    TBytes bytes;
    if (writer.SaveToMemory(bytes) != errNone)
        return false;
    if (Version != VTDbVersion) {
        // An archive from before record kinds: the reader takes each kind's low byte as the
        // coding mode instead.
        std::memcpy(&bytes[4], &Version, 4);
    }
    return Write(Path, bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR [data.vtd]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const char* name : {"archive", "agf", "fnt2"})
        std::filesystem::create_directories(root / name);

    const TBytes small = MakeAGF(4, 4, 0, 0, 1);
    const TBytes grid = MakeAGF(8, 8, 4, 4, 2);
    const TBytes ragged = MakeAGF(5, 3, 2, 2, 1); // texels right of and below the last whole cell
    const TBytes font = MakeFNT2(4, 'A', 4);
    const TBytes sound = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};

    bool ok = true;
    ok &= Write(root / "agf" / "small", small);
    ok &= Write(root / "agf" / "grid", grid);
    ok &= Write(root / "agf" / "ragged", ragged);
    ok &= Write(root / "agf" / "one_texel", MakeAGF(1, 1, 1, 1, 1));
    ok &= Write(root / "agf" / "three_textures", MakeAGF(2, 2, 1, 2, 3));

    ok &= Write(root / "fnt2" / "four_glyphs", font);
    ok &= Write(root / "fnt2" / "digits", MakeFNT2(10, '0', 3));
    ok &= Write(root / "fnt2" / "no_glyphs", MakeFNT2(0, 0x20, 2));

    const std::vector<std::pair<std::string, TBytes>> records = {
        {"ROOM", grid}, {"FONT", font}, {"cup_se", sound}, {"EMPTY", {}}};
    const std::vector<uint32_t> kinds = {VTDbKindImage, VTDbKindFont, VTDbKindFile, VTDbKindFile};
    ok &= Archive(root / "archive" / "plain", false, records, kinds);
    ok &= Archive(root / "archive" / "secure", true, records, kinds);
    ok &= Archive(root / "archive" / "empty", false, {}, {});
    ok &= Archive(root / "archive" / "version_1_0", false, {{"ROOM", small}, {"SUJIFONT", font}},
                  {VTDbKindImage, VTDbKindFont}, 1.0f);

    if (argc == 3) {
        TVTDb data;
        data.FileName = argv[2];
        data.OpenMode = opReadOnly;
        if (data.Open() != errNone) {
            std::fprintf(stderr, "fuzz_seeds: cannot open %s\n", argv[2]);
            return 1;
        }
        for (int32_t i = 0; i < data.RecordCount(); ++i) {
            const int32_t kind = data.RecordKind(i);
            if ((kind != VTDbKindImage && kind != VTDbKindFont) || data.RecordSize(i) > MaxRecordSeed)
                continue;
            TBytes block;
            uint32_t size = 0;
            if (data.ReadRecord(data.RecordName(i), block, size) != errNone)
                continue;
            ok &= Write(root / (kind == VTDbKindImage ? "agf" : "fnt2") / ("data_" + data.RecordName(i)),
                        block);
        }
    }
    return ok ? 0 : 1;
}
