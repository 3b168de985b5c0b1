#pragma once

// The password the fuzz targets give the archive reader, and the seed generator writes its
// secure archives with, so that enciphered records decode and the fuzzer gets past the cipher.
inline constexpr const char* FuzzArchivePassword = "drip";
