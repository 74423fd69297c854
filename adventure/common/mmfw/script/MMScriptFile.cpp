/*
 * Reads a script file's extension and turns its subfiles into tables for accessors. AllocateTables
 * must have sized the per-table vectors before ReadHeader fills them, and ReadHeader refuses a
 * file whose tables do not agree with their types or subfiles. LoadTable then reads one subfile
 * afresh on each call, brings its rows to little-endian words and its texts to the system code
 * page, and hands the block to the accessor through Bind. The open functions pass the file through
 * FinishOpen, which ends in either a loader that owns it or its destruction.
 */
#include "mmfw/script/MMScriptFile.h"

#include <cstring>

#include "foundation/al/ALByteOrder.h"
#include "foundation/uu/UUOwned.h"
#include "platform/OSCodePage.h"

MMScriptFile::MMScriptFile() : MMGenericResourceFile(kMMScriptErrorBase) {}

// An index out of range gives 0, here and in the two getters below, which also covers a file whose
// tables have been cleared.
uint16_t MMScriptFile::GetRowSize(int32_t type) const
{
    return type >= 0 && type < rowSizes_.GetCount() ? rowSizes_[type] : 0;
}

uint32_t MMScriptFile::GetRowCount(int32_t table) const
{
    return table >= 0 && table < rowCounts_.GetCount() ? rowCounts_[table] : 0;
}

uint16_t MMScriptFile::GetTableType(int32_t table) const
{
    return table >= 0 && table < tableTypes_.GetCount() ? tableTypes_[table] : 0;
}

bool MMScriptFile::AllocateTables()
{
    if (!MMGenericResourceFile::AllocateTables())
        return false;
    rowSizes_.Clear();
    rowCounts_.Clear();
    tableTypes_.Clear();
    // One zeroed slot per subfile, because ReadHeader reads the counts and types straight into
    // these vectors.
    rowCounts_.Insert(0, subfileCount_, 0u);
    tableTypes_.Insert(0, subfileCount_, static_cast<uint16_t>(0));
    firstPool_.Clear();
    secondPool_.Clear();
    return true;
}

bool MMScriptFile::Reset(bool deleteFile, bool markBad)
{
    rowSizes_.Clear();
    rowCounts_.Clear();
    tableTypes_.Clear();
    firstPool_.Clear();
    secondPool_.Clear();
    return MMGenericResourceFile::Reset(deleteFile, markBad);
}

bool MMScriptFile::ReadPool(UUVector<uint8_t>& pool)
{
    UURandomAccessStream& s = Stream();
    uint16_t count = 0;
    uint32_t size = 0;
    s.ReadShort(count);
    s.ReadLong(size);
    // Three offsets and 20 bytes of text make 32 bytes. The sum is taken in 64 bits since size
    // alone can fill 32, and it is held against the remaining stream before any memory is asked
    // for.
    const int64_t bytes = 4 * static_cast<int64_t>(count) + size;
    if (bytes > INT32_MAX || !s.CheckRemaining(bytes))
        return false;
    // Unwanted names must still be stepped over, because the next part of the extension follows
    // directly.
    if (!WantsNames())
        return s.Seek(bytes, UUSeekCurrent);
    // Kept as read: the offsets, then the texts.
    pool.Clear();
    pool.Insert(0, static_cast<int32_t>(bytes), 0);
    return bytes == 0 || s.Read(pool.Begin(), static_cast<int32_t>(bytes));
}

bool MMScriptFile::ReadHeader()
{
    if (!MMGenericResourceFile::ReadHeader())
        return false;
    if (!ReadSectionVersion(kExtensionVersion))
        return false;
    UURandomAccessStream& s = Stream();
    uint16_t typeCount = 0;
    s.ReadShort(macCodePage_);
    s.ReadShort(ansiCodePage_);
    s.ReadLong(negativeBase_);
    s.ReadLong(spare_);
    s.ReadShort(baseFileNumber_);
    s.ReadShort(typeCount);
    if (!s.CheckRemaining(2 * static_cast<int64_t>(typeCount)))
        return ReportError(kMMErrorBadRead);
    rowSizes_.Clear();
    rowSizes_.Insert(0, typeCount, static_cast<uint16_t>(0));
    if (typeCount > 0)
        s.ReadShorts(rowSizes_.Begin(), typeCount);
    if (!CheckStream(kMMErrorBadRead) || !ReadPool(firstPool_))
        return ReportError(kMMErrorBadRead);
    const int32_t n = subfileCount_;
    // Each table takes 4 bytes of row count and 2 of type, so 10 tables need 60 bytes.
    if (!s.CheckRemaining(6 * static_cast<int64_t>(n)))
        return ReportError(kMMErrorBadRead);
    if (n > 0) {
        s.ReadLongs(rowCounts_.Begin(), n);
        s.ReadShorts(tableTypes_.Begin(), n);
    }
    if (!CheckStream(kMMErrorBadRead) || !ReadPool(secondPool_))
        return ReportError(kMMErrorBadRead);
    // Each table's type must exist and its rows must fit in its subfile.
    for (int32_t i = 0; i < n; ++i) {
        if (tableTypes_[i] >= typeCount)
            return ReportError(kMMErrorBadHeader);
        // Five rows of 12 bytes take 60 bytes: a 64-byte subfile keeps 4 for texts, a 48-byte one
        // is refused. Rows of size 0 need their own test, as their product is 0 and would fit
        // anywhere.
        const uint16_t rowSize = rowSizes_[tableTypes_[i]];
        const uint64_t rows = static_cast<uint64_t>(rowCounts_[i]) * rowSize;
        if (rows > GetSubfileSize(i) || (rowSize == 0 && rowCounts_[i] != 0))
            return ReportError(kMMErrorBadHeader);
    }
    return true;
}

void MMScriptFile::LoadTable(MMScript& script, uint16_t index)
{
    MMScriptTableInfo info;
    // The file-wide values are set before any check, so an accessor that ends up without rows
    // still reports them.
    info.tableCount = static_cast<uint16_t>(subfileCount_);
    info.negativeBase = negativeBase_;
    info.spare = spare_;
    info.baseFileNumber = baseFileNumber_;
    info.bigEndian = IsBigEndian();
    if (!IsOpen() || index >= subfileCount_) {
        script.Bind(info);
        return;
    }
    const uint32_t size = GetSubfileSize(index);
    const uint32_t rowSize = GetRowSize(GetTableType(index));
    const uint32_t rowCount = GetRowCount(index);
    info.rowCount = rowCount;
    info.rowSize = rowSize;
    UURandomAccessStream& s = Stream();
    // The stream reads by int32_t lengths, hence the upper limit on the size.
    bool ok = size <= INT32_MAX && static_cast<uint64_t>(rowCount) * rowSize <= size;
    if (ok) {
        info.data.Reset(ALMake<MMScriptTableData>(size));
        ok = info.data->Get() != nullptr;
    }
    if (ok)
        ok = s.Seek(GetSubfileOffset(index), UUSeekStart) && (size == 0 || s.Read(info.data->Get(), static_cast<int32_t>(size)));
    if (!ok) {
        // This table has no rows; the next one is read afresh.
        s.SetError(0);
        info.data.Clear();
        info.rowCount = 0;
        script.Bind(info);
        return;
    }
    uint8_t* bytes = info.data->Get();
    // The product fits in 32 bits because it was found above to be no larger than size.
    const uint32_t rowBytes = rowCount * rowSize;
    // Only the rows are swapped; texts are single bytes. Swapping by 16-bit words means a 32-bit
    // field has its low word first in either byte order: 56 78 12 34 becomes 78 56 34 12, which
    // GetLong reads as 0x12345678.
    if (info.bigEndian)
        ALSwapShorts(bytes, static_cast<int32_t>(rowBytes / 2));
    if (macCodePage_ != -1) {
        // Texts convert one by one in place; a last text without its zero
        // ends at the end of the area.
        uint32_t at = rowBytes;
        while (at < size) {
            char* text = reinterpret_cast<char*>(bytes + at);
            const void* zero = std::memchr(text, 0, size - at);
            const uint32_t length =
                zero != nullptr ? static_cast<uint32_t>(static_cast<const char*>(zero) - text) : size - at;
            if (length > 0)
                OSConvertMacText(macCodePage_, text, static_cast<int32_t>(length));
            // The extra 1 steps over the zero. With the area at 24 and size 29, texts of 2 and 1
            // characters start at 24 and 27, and the walk ends at 29. Texts stay where they are,
            // so the offsets held in the rows remain right.
            at += length + 1;
        }
    }
    script.Bind(info);
}

MMScriptLoader::MMScriptLoader(MMScriptFile* file) : MMScriptCollection(file->GetFileNumber()), file_(file) {}

MMScriptLoader::~MMScriptLoader()
{
    UUOwned<MMScriptFile>::DestroyObject(file_);
}

void MMScriptLoader::LoadTable(MMScript& script, uint16_t index)
{
    file_->LoadTable(script, index);
}

namespace {

// Owns the file from here on: a refusal destroys it, and success passes it to the loader. The
// loader is made last because making it registers the tables, so a refused file never enters the
// registry.
MMScriptLoader* FinishOpen(MMScriptFile* file, bool opened)
{
    if (!opened || !file->CheckTimeStamp()) {
        UUOwned<MMScriptFile>::DestroyObject(file);
        return nullptr;
    }
    // The language matters only when texts are to be converted. A file with a Mac code page and
    // ANSI page 1250 is refused, while one with Mac code page -1 passes whatever its ANSI page.
    if (file->GetMacCodePage() != -1 && file->GetAnsiCodePage() != kMMSystemAnsiCodePage) {
        MMReportError(MME_SCRIPT_FILE_WRONG_LANGUAGE, file->GetDirectory(), file->GetFileName(), 0);
        UUOwned<MMScriptFile>::DestroyObject(file);
        return nullptr;
    }
    return ALMake<MMScriptLoader>(file);
}

} // namespace

MMScriptLoader* MMOpenScriptFile(const UUDirectory& directory, const char* name)
{
    auto* file = ALMake<MMScriptFile>();
    return FinishOpen(file, file->Open(directory, name, false, false));
}

MMScriptLoader* MMOpenScriptStream(UURandomAccessStream* stream, const char* directory, const char* name)
{
    auto* file = ALMake<MMScriptFile>();
    return FinishOpen(file, file->OpenStream(stream, directory, name, false, false));
}
