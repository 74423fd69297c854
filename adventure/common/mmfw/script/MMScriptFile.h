#pragma once
// Script files (".mms", "MMFW Scripts"): a resource container whose subfiles
// are script tables, with the table types and counts in its extension.
//
// Extension, directly after the subfile offsets (in the file's byte order):
//   u16 version (12), i16 Mac code page index (-1 = no conversion), i16 ANSI
//   code page, u32 negative reference base, u32 spare, u16 base file number,
//   u16 k, k x u16 row sizes, name pool, n x u32 row counts, n x u16 table
//   types, name pool. A pool is u16 c, u32 s, c x u32 offsets, s bytes.
#include <cstdint>

#include "foundation/uu/UUVector.h"
#include "mmfw/resource/MMResourceFile.h"
#include "mmfw/script/MMScript.h"

// The code page that strings are in once loaded.
inline constexpr int16_t kMMSystemAnsiCodePage = 1252;

class MMScriptFile : public MMGenericResourceFile {
public:
    static constexpr uint16_t kExtensionVersion = 12;

    MMScriptFile();
    ~MMScriptFile() override = default;

    const char* GetKind() const override { return "MMS"; }
    const char* GetSignature() const override { return "MMFW Scripts"; }
    bool ReadHeader() override;
    bool AllocateTables() override;
    bool Reset(bool deleteFile, bool markBad) override;

    int16_t GetMacCodePage() const { return macCodePage_; }
    int16_t GetAnsiCodePage() const { return ansiCodePage_; }
    uint32_t GetNegativeBase() const { return negativeBase_; }
    uint32_t GetSpare() const { return spare_; }
    uint16_t GetBaseFileNumber() const { return baseFileNumber_; }
    int32_t GetTypeCount() const { return rowSizes_.GetCount(); }
    uint16_t GetRowSize(int32_t type) const;
    uint32_t GetRowCount(int32_t table) const;
    uint16_t GetTableType(int32_t table) const;
    // The pools, when names were wanted (empty otherwise).
    const UUVector<uint8_t>& GetFirstPool() const { return firstPool_; }
    const UUVector<uint8_t>& GetSecondPool() const { return secondPool_; }

    // Reads table `index` into the accessor (no rows when it cannot be read).
    void LoadTable(MMScript& script, uint16_t index);

private:
    bool ReadPool(UUVector<uint8_t>& pool);

    int16_t macCodePage_ = -1;
    int16_t ansiCodePage_ = 0;
    uint32_t negativeBase_ = 0;
    uint32_t spare_ = 0;
    uint16_t baseFileNumber_ = 0;
    UUVector<uint16_t> rowSizes_;
    UUVector<uint32_t> rowCounts_;
    UUVector<uint16_t> tableTypes_;
    UUVector<uint8_t> firstPool_;
    UUVector<uint8_t> secondPool_;
};

// The collection of an open script file; it owns the file.
class MMScriptLoader : public MMScriptCollection {
public:
    // Takes the open file.
    explicit MMScriptLoader(MMScriptFile* file);
    ~MMScriptLoader() override;

    void LoadTable(MMScript& script, uint16_t index) override;
    MMScriptFile* GetFile() const { return file_; }

private:
    MMScriptFile* file_;
};

// Opens a script file without names or checksum verification and checks its
// time stamp and language; null (with the error recorded) on failure.
MMScriptLoader* MMOpenScriptFile(const UUDirectory& directory, const char* name);
// The same over a stream the caller keeps alive as long as the loader.
MMScriptLoader* MMOpenScriptStream(UURandomAccessStream* stream, const char* directory, const char* name);
