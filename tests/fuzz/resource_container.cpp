// Opens a script file from the input bytes and reads every table it has,
// every field of every row; then opens the same bytes as a container with the
// named-subfile section, names wanted and the checksum verified.
#include <cstddef>
#include <cstdint>

#include "foundation/af/AFError.h"
#include "foundation/uu/UUMemoryStream.h"
#include "mmfw/resource/MMResourceError.h"
#include "mmfw/resource/MMResourceFile.h"
#include "mmfw/script/MMScriptFile.h"

namespace {

// Overrides supply the kind and signature strings, so the base reader can be opened on a bare
// stream.
class NamedFile : public MMResourceFileWithNamedSubfiles {
public:
    NamedFile() : MMResourceFileWithNamedSubfiles(kMMPictureErrorBase) {}
    const char* GetKind() const override { return "MMP"; }
    const char* GetSignature() const override { return "MMFW Pictures"; }
};

// Volatile, so the final store has to happen and the optimizer can't drop the sums, or the plain
// reads that feed them, as unused.
volatile uint32_t gSink;

// Sums whatever each accessor returns at every even offset, whether or not a field of that type
// starts there. The caps of 256 rows and 128 bytes bound the time one input can take. The loop
// runs while offset <= size, so a row size of 10 also asks for offset 10, the first one past the
// row.
void ReadTable(const MMScript& table)
{
    uint32_t sum = 0;
    const uint32_t rows = table.GetRowCount() < 256 ? table.GetRowCount() : 256;
    const uint32_t size = table.GetRowSize() < 128 ? table.GetRowSize() : 128;
    for (uint32_t row = 0; row < rows; ++row) {
        const auto r = static_cast<int32_t>(row);
        for (uint32_t offset = 0; offset <= size; offset += 2) {
            const auto o = static_cast<uint16_t>(offset);
            sum += table.GetByte(r, o);
            sum += static_cast<uint32_t>(table.GetShort(r, o));
            sum += static_cast<uint32_t>(table.GetLong(r, o));
            // The loop below has no null check, so GetString must return a terminated string for
            // any row and offset.
            const char* text = table.GetString(r, o);
            while (*text != '\0')
                sum += static_cast<uint8_t>(*text++);
            const UUBoxBase box = table.GetBox(r, o);
            sum += static_cast<uint32_t>(box.left + box.bottom);
            sum += static_cast<uint32_t>(table.GetPoint(r, o).y);
            sum += static_cast<uint32_t>(table.GetScriptID(r, o));
        }
        // The value to find is the low 16 bits of the running sum, so it varies with the input.
        sum += static_cast<uint32_t>(table.FindRow(r, 0, 1, static_cast<int16_t>(sum)));
    }
    gSink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Every input runs in the same process, so errors left by one must not carry over into the
    // next.
    AFResetErrorStateForTesting();
    {
        UUMemoryStream stream(data, static_cast<int32_t>(size));
        if (MMScriptLoader* loader = MMOpenScriptStream(&stream, "", "fuzz.mms")) {
            const uint16_t file = loader->GetFileNumber();
            const int32_t tables = loader->GetFile()->GetSubfileCount();
            // Runs one index past the last table: with 3 tables, i goes from 0 to 3, and the last
            // ID names a table the file doesn't have.
            for (int32_t i = 0; i < tables + 1 && i < 2048; ++i) {
                // The table is found by an ID made from the loader's file number, not through the
                // loader pointer, so the loader is deleted only after the last table is read.
                MMScript table(MMMakeResourceID(file, static_cast<uint16_t>(i)));
                ReadTable(table);
            }
            delete loader;
        }
    }
    {
        UUMemoryStream stream(data, static_cast<int32_t>(size));
        NamedFile named;
        if (named.OpenStream(&stream, "", "fuzz.mmp", true, true)) {
            uint32_t sum = 0;
            for (int32_t i = 0; i < named.GetSubfileCount(); ++i)
                sum += named.GetSubfileSize(i) + named.GetSubfileValues()[i] +
                       static_cast<uint8_t>(named.GetSubfileNames()[i].text[0]);
            gSink = sum;
            // Closed while the stream it was opened on still exists.
            named.Close(false);
        }
    }
    return 0;
}
