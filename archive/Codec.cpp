#include "archive/Codec.h"

#include <algorithm>
#include <cstring>

// Blowfish lives on only in OpenSSL's deprecated low-level interface (the EVP one needs the
// legacy provider module at run time); the low-level one is always built in, so we use it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/crypto.h>
#include <zlib.h>

namespace {

constexpr size_t BlowfishBlock = 8;

// The key belongs to the thread that set it, so that two threads reading secure archives
// at once cannot decode with each other's key.
struct TCipherKey {
    BF_KEY Schedule;
    bool Set = false;
};
thread_local TCipherKey CipherKey;

// Inflates a whole zlib stream into Dest. Bytes after the end of the stream (the cipher's
// block padding) are ignored.
uint32_t Inflate(const uint8_t* Source, size_t SourceSize, uint8_t* Dest, size_t DestSize) {
    if (SourceSize > UINT32_MAX || DestSize > UINT32_MAX) {
        return 0;
    }
    uint8_t spare = 0;
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(Source);
    stream.avail_in = static_cast<uInt>(SourceSize);
    // With no room expected, zlib still gets one spare byte, so that a stream that is not
    // empty shows up as output rather than as a stall.
    stream.next_out = DestSize > 0 ? Dest : &spare;
    stream.avail_out = DestSize > 0 ? static_cast<uInt>(DestSize) : 1;
    if (inflateInit(&stream) != Z_OK) {
        return 0;
    }
    int result = inflate(&stream, Z_FINISH);
    uLong decoded = stream.total_out;
    inflateEnd(&stream);
    return result == Z_STREAM_END && decoded <= DestSize ? static_cast<uint32_t>(decoded) : 0;
}

void CbcDecrypt(const uint8_t* Source, size_t Size, uint8_t* Dest) {
    unsigned char iv[BlowfishBlock] = {};
    BF_cbc_encrypt(Source, Dest, static_cast<long>(Size), &CipherKey.Schedule, iv, BF_DECRYPT);
}

void CbcEncrypt(const uint8_t* Source, size_t Size, uint8_t* Dest) {
    unsigned char iv[BlowfishBlock] = {};
    BF_cbc_encrypt(Source, Dest, static_cast<long>(Size), &CipherKey.Schedule, iv, BF_ENCRYPT);
}

} // namespace

uint32_t CodecDecodeBlock(const uint8_t* Source, size_t SourceSize, uint8_t* Dest, size_t DestSize,
                          int32_t Mode) {
    switch (Mode) {
    case CodecModeStored:
        if (SourceSize > DestSize || SourceSize > UINT32_MAX) {
            return 0;
        }
        if (SourceSize > 0) {
            std::memcpy(Dest, Source, SourceSize);
        }
        return static_cast<uint32_t>(SourceSize);
    case CodecModeZlib:
        return Inflate(Source, SourceSize, Dest, DestSize);
    case CodecModeZlibBlowfish: {
        // OpenSSL would read a whole block past a ragged end, so such a block is refused here.
        if (!CipherKey.Set || SourceSize == 0 || SourceSize % BlowfishBlock != 0 ||
            SourceSize > static_cast<size_t>(INT32_MAX)) {
            return 0;
        }
        std::vector<uint8_t> plain(SourceSize);
        CbcDecrypt(Source, SourceSize, plain.data());
        uint32_t decoded = Inflate(plain.data(), plain.size(), Dest, DestSize);
        OPENSSL_cleanse(plain.data(), plain.size());
        return decoded;
    }
    default:
        return 0;
    }
}

bool CodecEncodeBlock(const uint8_t* Source, size_t Size, int32_t Mode, std::vector<uint8_t>& Coded) {
    Coded.clear();
    if (Size > UINT32_MAX) {
        return false;
    }
    switch (Mode) {
    case CodecModeStored:
        Coded.assign(Source, Source + Size);
        return true;
    case CodecModeZlib:
    case CodecModeZlibBlowfish: {
        if (Mode == CodecModeZlibBlowfish && !CipherKey.Set) {
            return false;
        }
        uLongf codedSize = compressBound(static_cast<uLong>(Size));
        std::vector<uint8_t> packed(codedSize);
        uint8_t empty = 0;
        if (compress2(packed.data(), &codedSize, Size > 0 ? Source : &empty, static_cast<uLong>(Size),
                      Z_BEST_COMPRESSION) != Z_OK) {
            return false;
        }
        packed.resize(codedSize);
        if (Mode == CodecModeZlib) {
            Coded = std::move(packed);
            return true;
        }
        // Zero bytes pad the stream to whole cipher blocks; inflate stops at the stream's end
        // and never looks at them.
        packed.resize((packed.size() + BlowfishBlock - 1) / BlowfishBlock * BlowfishBlock, 0);
        if (packed.size() > static_cast<size_t>(INT32_MAX)) {
            return false;
        }
        Coded.resize(packed.size());
        CbcEncrypt(packed.data(), packed.size(), Coded.data());
        OPENSSL_cleanse(packed.data(), packed.size());
        return true;
    }
    default:
        return false;
    }
}

uint32_t CodecCRC32(const uint8_t* Data, size_t Size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // crc32 takes at most 4 GiB at a time.
    while (Size > 0) {
        uInt chunk = static_cast<uInt>(std::min<size_t>(Size, 1u << 30));
        crc = crc32(crc, Data, chunk);
        Data += chunk;
        Size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

void CodecSetBFishKey(const uint8_t* Key, uint16_t Length) {
    CodecBurnKey();
    if (Length == 0) {
        return;
    }
    BF_set_key(&CipherKey.Schedule, Length, Key);
    CipherKey.Set = true;
}

void CodecBurnKey() {
    OPENSSL_cleanse(&CipherKey.Schedule, sizeof(CipherKey.Schedule));
    CipherKey.Set = false;
}

void CodecWipe(void* Data, size_t Size) {
    OPENSSL_cleanse(Data, Size);
}
