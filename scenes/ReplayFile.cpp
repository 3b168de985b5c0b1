/*
 * Converts replays between the seed-and-runs form the game keeps and the bytes of a replay file,
 * and reads and writes whole files. Encoding writes the twelve-byte header, then ten bytes per
 * run. Decoding checks magic and version, takes the seed, then reads runs through a zero-padding
 * reader until its position passes the end. The file functions wrap these two and turn stream
 * failures into leUnreadable or false.
 */
#include "scenes/ReplayFile.h"

#include <fstream>
#include <iterator>
#include <new>

const char* const ReplayFileFilter = "しずくリプレイデータ(*.rrp)|*.rrp|すべてのファイル(*.*)|*.*";

namespace {

void PutU16(std::vector<uint8_t>& Out, uint16_t Value) {
    Out.push_back(static_cast<uint8_t>(Value & 0xFFu));
    Out.push_back(static_cast<uint8_t>(Value >> 8));
}

void PutU32(std::vector<uint8_t>& Out, uint32_t Value) {
    for (int shift = 0; shift < 32; shift += 8)
        Out.push_back(static_cast<uint8_t>((Value >> shift) & 0xFFu));
}

// Reads little-endian values from a block; bytes past its end read as 0.
class TReader {
public:
    TReader(const uint8_t* Data, size_t Size) : Data(Data), Size(Size) {}

    bool AtEnd() const { return Pos >= Size; }
    size_t Left() const { return Pos < Size ? Size - Pos : 0; }

    // Assembles Count bytes low byte first. Pos advances on every byte, even past Size, so a
    // 4-byte read with 3 bytes left gets 0 as its top byte and leaves AtEnd true.
    uint32_t Bytes(int Count) {
        uint32_t value = 0;
        for (int i = 0; i < Count; ++i, ++Pos)
            if (Pos < Size)
                value |= static_cast<uint32_t>(Data[Pos]) << (8 * i);
        return value;
    }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

} // namespace

std::vector<uint8_t> EncodeReplay(const TReplayData& Replay) {
    std::vector<uint8_t> out;
    // Exact size: 12 bytes plus 10 per run, so three runs make 42.
    out.reserve(ReplayHeaderSize + ReplayRunSize * Replay.Runs.size());
    PutU32(out, ReplayMagic);
    PutU32(out, ReplayVersion);
    PutU32(out, Replay.Seed);
    for (const TRainRecord& run : Replay.Runs) {
        // The 16-bit casts keep the bit pattern and decoding casts back through int16_t, so an x
        // of -5 is stored as 0xFFFB and read back as -5.
        PutU16(out, static_cast<uint16_t>(run.X));
        PutU16(out, static_cast<uint16_t>(run.Y));
        PutU16(out, run.Buttons);
        PutU32(out, static_cast<uint32_t>(run.Count));
    }
    return out;
}

int32_t DecodeReplay(const uint8_t* Data, size_t Size, TReplayData& Replay) {
    // Cleared first, so every early error return leaves an empty replay rather than data from an
    // earlier call.
    Replay = TReplayData();
    TReader in(Data, Size);
    if (in.Left() < 4 || in.Bytes(4) != ReplayMagic)
        return leInvalidData;
    if (in.Left() < 4 || in.Bytes(4) != ReplayVersion)
        return leWrongVersion;
    // A seed cut short would start some other game than the one recorded.
    if (in.Left() < 4)
        return leInvalidData;
    Replay.Seed = in.Bytes(4);
    // One extra slot for a trailing partial run: 25 bytes after the seed give two full runs and
    // one padded run.
    Replay.Runs.reserve(in.Left() / ReplayRunSize + 1);
    // A file of exactly twelve bytes skips this loop and decodes to a seed with no runs and
    // leNone.
    while (!in.AtEnd()) {
        TRainRecord run;
        run.X = static_cast<int16_t>(in.Bytes(2));
        run.Y = static_cast<int16_t>(in.Bytes(2));
        run.Buttons = static_cast<uint16_t>(in.Bytes(2));
        run.Count = static_cast<int32_t>(in.Bytes(4));
        Replay.Runs.push_back(run);
    }
    return leNone;
}

int32_t ReadReplayFile(const std::string& FileName, TReplayData& Replay) {
    Replay = TReplayData();
    try {
        std::ifstream file(FileName, std::ios::binary);
        if (!file)
            return leUnreadable;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A folder opens on Linux but fails at the first read.
        if (file.bad())
            return leUnreadable;
        return DecodeReplay(bytes.data(), bytes.size(), Replay);
    } catch (const std::bad_alloc&) {
        return leUnreadable;
    } catch (const std::ios_base::failure&) {
        return leUnreadable;
    }
}

bool WriteReplayFile(const std::string& FileName, const TReplayData& Replay) {
    const std::vector<uint8_t> bytes = EncodeReplay(Replay);
    // trunc makes a shorter replay replace a longer file entirely.
    std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // A full disk shows only when the data is flushed: a half-written replay is no saved replay.
    return !file.fail();
}

// leInvalidData and any unknown code share the default message; leNone gives an empty text.
std::string ReplayLoadErrorText(int32_t LoadError) {
    switch (LoadError) {
    case leNone:
        return std::string();
    case leWrongVersion:
        return "リプレイデータのバージョンが違います。";
    case leUnreadable:
        return "リプレイデータを読み込めませんでした。";
    default:
        return "リプレイデータが不正です。";
    }
}

// Only '/' separates parts: "rec" becomes "rec.rrp", "v1.2/rec" becomes "v1.2/rec.rrp" because its
// dot lies in a folder, "rec." becomes "rec.rrp", and "rec.dat" stays as it is.
std::string WithReplayExtension(const std::string& FileName) {
    // The extension is what follows the last dot of the name's last part.
    const size_t slash = FileName.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = FileName.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return FileName + ".rrp";
    if (dot + 1 == FileName.size())
        return FileName.substr(0, dot) + ".rrp";
    return FileName;
}
