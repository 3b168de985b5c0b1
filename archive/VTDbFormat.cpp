/*
 * Converts the archive header and table entries between their structs and fixed 64-byte
 * little-endian images, and supplies the name rules (31-byte keys, ASCII-only case folding) and
 * the password-to-key rule that reader and writer share. Encoders zero the whole image first, so
 * reserved bytes are always zero; decoders read the fixed offsets back with no check but the name
 * length.
 */
#include "archive/VTDbFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "archive/Codec.h"

namespace {

// Least significant byte first: 0x12345678 is written as 78 56 34 12.
void PutU32(uint8_t* Out, uint32_t Value) {
    Out[0] = static_cast<uint8_t>(Value);
    Out[1] = static_cast<uint8_t>(Value >> 8);
    Out[2] = static_cast<uint8_t>(Value >> 16);
    Out[3] = static_cast<uint8_t>(Value >> 24);
}

uint32_t GetU32(const uint8_t* In) {
    return static_cast<uint32_t>(In[0]) | static_cast<uint32_t>(In[1]) << 8 |
           static_cast<uint32_t>(In[2]) << 16 | static_cast<uint32_t>(In[3]) << 24;
}

// Only a to z change, so bytes of multibyte encodings, including those that read as negative
// chars, pass unchanged.
char UpperAscii(char C) {
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

} // namespace

void EncodeVTDbHeader(const TVTDbHeader& Header, uint8_t* Out) {
    std::memset(Out, 0, VTDbHeaderSize);
    PutU32(Out, Header.Signature);
    // bit_cast stores the float's exact bit pattern, which DecodeVTDbHeader restores unchanged.
    PutU32(Out + 4, std::bit_cast<uint32_t>(Header.Version));
    PutU32(Out + 8, std::bit_cast<uint32_t>(Header.MinVersion));
    PutU32(Out + 12, Header.RecordCount);
    PutU32(Out + 16, Header.TableOffset);
    Out[20] = Header.Secure ? 1 : 0;
}

TVTDbHeader DecodeVTDbHeader(const uint8_t* In) {
    TVTDbHeader header;
    header.Signature = GetU32(In);
    header.Version = std::bit_cast<float>(GetU32(In + 4));
    header.MinVersion = std::bit_cast<float>(GetU32(In + 8));
    header.RecordCount = GetU32(In + 12);
    header.TableOffset = GetU32(In + 16);
    header.Secure = In[20] != 0;
    return header;
}

void EncodeVTDbEntry(const TVTDbEntry& Entry, uint8_t* Out) {
    std::memset(Out, 0, VTDbEntrySize);
    // A longer name is cut to 31 bytes here; the bytes of the field past the length stay zero.
    size_t length = std::min(Entry.Name.size(), VTDbMaxNameLength);
    Out[0] = static_cast<uint8_t>(length);
    std::memcpy(Out + 1, Entry.Name.data(), length);
    PutU32(Out + 32, Entry.Kind);
    PutU32(Out + 36, Entry.Offset);
    PutU32(Out + 40, Entry.CRC);
    PutU32(Out + 44, Entry.StoredSize);
    PutU32(Out + 48, Entry.DecodedSize);
}

bool DecodeVTDbEntry(const uint8_t* In, TVTDbEntry& Entry) {
    // A length of 0 is accepted and gives an empty name; bytes past the length are ignored.
    if (In[0] > VTDbMaxNameLength) {
        return false;
    }
    Entry.Name.assign(reinterpret_cast<const char*>(In + 1), In[0]);
    Entry.Kind = GetU32(In + 32);
    Entry.Offset = GetU32(In + 36);
    Entry.CRC = GetU32(In + 40);
    Entry.StoredSize = GetU32(In + 44);
    Entry.DecodedSize = GetU32(In + 48);
    return true;
}

std::string VTDbRecordKey(const std::string& Name) {
    return Name.substr(0, VTDbMaxNameLength);
}

std::string VTDbUpperCase(const std::string& Text) {
    std::string upper = Text;
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
    return upper;
}

bool VTDbSameName(const std::string& A, const std::string& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                              [](char X, char Y) { return UpperAscii(X) == UpperAscii(Y); });
}

std::vector<uint8_t> VTDbCipherKey(const std::string& Password) {
    // A 2-byte password gives a 4-byte key of its 2 bytes and two zeros, and a 60-byte password is
    // cut to its first 56 bytes.
    size_t length = std::clamp<size_t>(Password.size(), CodecMinKeyLength, CodecMaxKeyLength);
    std::vector<uint8_t> key(length, 0);
    std::memcpy(key.data(), Password.data(), std::min(Password.size(), length));
    return key;
}
