#pragma once

// Coding done by hand in the tests, straight from zlib and the Blowfish block function, so
// that the archive code is checked against something it does not share code with.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <zlib.h>

inline std::vector<uint8_t> Bytes(const std::string& Text) {
    return {Text.begin(), Text.end()};
}

inline std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& Plain) {
    uLongf size = compressBound(static_cast<uLong>(Plain.size()));
    std::vector<uint8_t> packed(size);
    uint8_t none = 0;
    if (compress(packed.data(), &size, Plain.empty() ? &none : Plain.data(),
                 static_cast<uLong>(Plain.size())) != Z_OK) {
        return {};
    }
    packed.resize(size);
    return packed;
}

inline std::vector<uint8_t> ZlibInflate(const std::vector<uint8_t>& Packed, size_t Size) {
    std::vector<uint8_t> plain(Size + 1);
    uLongf plainSize = static_cast<uLongf>(plain.size());
    uLong packedSize = static_cast<uLong>(Packed.size());
    if (uncompress2(plain.data(), &plainSize, Packed.data(), &packedSize) != Z_OK) {
        return {};
    }
    plain.resize(plainSize);
    return plain;
}

// Blowfish-CBC with an all-zero IV, chained by hand over the single-block function.
inline std::vector<uint8_t> BlowfishCbc(const std::vector<uint8_t>& Data, const std::vector<uint8_t>& Key,
                                        bool Encrypt) {
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(Key.size()), Key.data());
    std::vector<uint8_t> out(Data.size());
    uint8_t chain[8] = {};
    for (size_t at = 0; at + 8 <= Data.size(); at += 8) {
        uint8_t block[8];
        if (Encrypt) {
            for (int i = 0; i < 8; ++i) {
                block[i] = Data[at + i] ^ chain[i];
            }
            BF_ecb_encrypt(block, &out[at], &schedule, BF_ENCRYPT);
            std::memcpy(chain, &out[at], 8);
        } else {
            BF_ecb_encrypt(&Data[at], block, &schedule, BF_DECRYPT);
            for (int i = 0; i < 8; ++i) {
                out[at + i] = block[i] ^ chain[i];
            }
            std::memcpy(chain, &Data[at], 8);
        }
    }
    return out;
}

// A secure record's block: the zlib stream, zero-padded to whole cipher blocks, enciphered.
inline std::vector<uint8_t> SecureBlock(const std::vector<uint8_t>& Plain, const std::vector<uint8_t>& Key) {
    std::vector<uint8_t> packed = ZlibCompress(Plain);
    packed.resize((packed.size() + 7) / 8 * 8, 0);
    return BlowfishCbc(packed, Key, true);
}

inline uint32_t Crc32Of(const std::vector<uint8_t>& Data) {
    return static_cast<uint32_t>(crc32(0L, Data.data(), static_cast<uInt>(Data.size())));
}
