// Feeds arbitrary bytes to the archive reader as a data.vtd: Open, then every record of the
// table read back by name. Besides the sanitizers, the reader's promises are checked: a failed
// read hands out no data, a successful one exactly the record's decoded size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/Codec.h"
#include "archive/EngineErrors.h"
#include "archive/VTDb.h"
#include "fuzz/FuzzPassword.h"
#include "fuzz/FuzzSupport.h"

namespace {

void CheckRead(const TVTDb& Archive, const std::string& Key) {
    std::vector<uint8_t> data{1, 2, 3};
    int32_t kind = -1;
    uint32_t size = 12345;
    const int32_t code = Archive.ReadRecord(Key, data, kind, size);
    FUZZ_CHECK(code <= 0);
    if (code != errNone) {
        FUZZ_CHECK(data.empty() && size == 0 && kind == 0);
        return;
    }
    FUZZ_CHECK(size == data.size());
    const int32_t index = Archive.FindRecord(Key);
    // The table was read from the same bytes, so the record read must be the one it lists.
    if (index >= 0) {
        FUZZ_CHECK(Archive.RecordSize(index) == size);
        FUZZ_CHECK(Archive.RecordKind(index) == kind);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TVTDb archive;
    archive.FileName = FuzzWriteScratch(Data, Size);
    archive.OpenMode = opReadOnly;
    archive.Password = FuzzArchivePassword;

    if (archive.Open() != errNone) {
        FUZZ_CHECK(archive.RecordCount() == 0);
        // Reading does not depend on Open: it parses the file again by itself.
        CheckRead(archive, "FONT");
        return 0;
    }
    const int32_t count = archive.RecordCount();
    FUZZ_CHECK(count >= 0);
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = archive.RecordName(i);
        FUZZ_CHECK(name.size() <= 31);
        const int32_t found = archive.FindRecord(name);
        FUZZ_CHECK(found >= 0 && found <= i);
        CheckRead(archive, name);
    }
    // Out-of-range questions answer with nothing rather than reading past the table.
    FUZZ_CHECK(archive.RecordName(count).empty() && archive.RecordKind(-1) == 0 &&
               archive.RecordSize(count) == 0);
    return 0;
}
