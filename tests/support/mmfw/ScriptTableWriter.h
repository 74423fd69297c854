#pragma once
// Writes script files (".mms") for tests on the resource container writer.
//
// A script file holds tables of fixed-size rows followed by a string area.
// Table types give the row size; each table has a type. Rows are built as
// they are seen in memory after loading (16-bit words, 32-bit fields as two
// words low word first); for a big-endian file every word of the rows is
// written byte-swapped, the string area as it is.
//
// Typical use:
//   ScriptTableWriter w;
//   w.SetFileNumber(0);
//   uint16_t type = w.AddTableType(8);
//   ScriptTableWriter::Table& t = w.AddTable(type);
//   int32_t row = t.AddRow();
//   t.SetShort(row, 0, 7);
//   t.SetString(row, 2, "Hello");
//   t.SetReference(row, 6, ScriptTableWriter::ReferenceTo(0, 0, 1));
//   std::vector<uint8_t> file = w.Build();
// Strings are stored as the bytes given: with a Mac code page set, give
// them in that code page. Container damage goes through Container().
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/mmfw/ResourceContainerWriter.h"

class ScriptTableWriter {
public:
    class Table {
    public:
        Table(uint16_t type, uint16_t rowSize) : type_(type), rowSize_(rowSize) {}

        uint16_t GetType() const { return type_; }
        int32_t GetRowCount() const { return rowCount_; }
        // Adds a zeroed row; returns its number.
        int32_t AddRow();

        void SetByte(int32_t row, int32_t offset, uint8_t value);
        void SetShort(int32_t row, int32_t offset, int16_t value);
        // Two words, low word first.
        void SetLong(int32_t row, int32_t offset, int32_t value);
        void SetBool(int32_t row, int32_t offset, bool value) { SetShort(row, offset, value ? 1 : 0); }
        void SetBox(int32_t row, int32_t offset, int16_t left, int16_t top, int16_t right, int16_t bottom);
        void SetPoint(int32_t row, int32_t offset, int16_t x, int16_t y);
        // Adds text to the string area and stores its offset as the field.
        void SetString(int32_t row, int32_t offset, const std::string& text);
        // A reference field (the raw 32-bit value; see ReferenceTo).
        void SetReference(int32_t row, int32_t offset, int32_t value) { SetLong(row, offset, value); }
        // Adds text with its terminating zero; returns its offset.
        int32_t AddString(const std::string& text);
        // Appends raw bytes to the string area (for damage: no terminator).
        void AppendStringBytes(const std::vector<uint8_t>& bytes);

        // Damage: the row count the file's header gives for this table.
        void SetRawRowCount(uint32_t count) { rawRowCount_ = count; }
        uint32_t GetHeaderRowCount() const { return rawRowCount_ ? *rawRowCount_ : static_cast<uint32_t>(rowCount_); }

        // The subfile's bytes in the given byte order.
        std::vector<uint8_t> Build(bool bigEndian) const;

    private:
        uint8_t* At(int32_t row, int32_t offset, int32_t width);

        uint16_t type_;
        uint16_t rowSize_;
        int32_t rowCount_ = 0;
        std::vector<uint8_t> rows_; // as in memory after loading
        std::vector<uint8_t> strings_;
        std::optional<uint32_t> rawRowCount_;
    };

    ScriptTableWriter();

    ResourceContainerWriter& Container() { return container_; }
    void SetBigEndian(bool big) { container_.SetBigEndian(big); }
    void SetFileNumber(uint16_t number) { container_.SetFileNumber(number); }
    void SetTimeStamps(uint32_t a, uint32_t b) { container_.SetTimeStamps(a, b); }

    // Extension fields.
    void SetExtensionVersion(uint16_t version) { extensionVersion_ = version; }
    // -1: strings need no conversion; else Mac code page 10000 + index.
    void SetMacCodePage(int16_t index) { macCodePage_ = index; }
    void SetAnsiCodePage(int16_t codePage) { ansiCodePage_ = codePage; }
    void SetNegativeBase(uint32_t base) { negativeBase_ = base; }
    void SetSpare(uint32_t spare) { spare_ = spare; }
    void SetBaseFileNumber(uint16_t number) { baseFileNumber_ = number; }
    // Names of the two name pools (read only when names are wanted).
    void AddFirstPoolName(const std::string& name) { firstPool_.push_back(name); }
    void AddSecondPoolName(const std::string& name) { secondPool_.push_back(name); }

    // Adds a table type with its row size; returns the type number.
    uint16_t AddTableType(uint16_t rowSize);
    // Damage: the number of table types the header gives.
    void SetRawTypeCount(uint16_t count) { rawTypeCount_ = count; }
    // Adds a table (the next subfile); the reference stays valid until the
    // next AddTable.
    Table& AddTable(uint16_t type);
    Table& GetTable(int32_t i) { return tables_[static_cast<std::size_t>(i)]; }
    int32_t GetTableCount() const { return static_cast<int32_t>(tables_.size()); }
    // Damage: the type a table claims in the header.
    void SetRawTableType(int32_t table, uint16_t type) { rawTypes_.emplace_back(table, type); }

    // The reference field value naming table `index` of file `fileNumber`
    // from a file whose base file number is baseFileNumber (positive form).
    static int32_t ReferenceTo(uint16_t baseFileNumber, uint16_t fileNumber, uint16_t index);
    // The negative form: the table numbered v = base + k counts from the
    // negative base (k >= 0).
    static int32_t NegativeReference(uint32_t k) { return -static_cast<int32_t>(k) - 1; }

    // The container with the tables as subfiles and the extension in place
    // (for FieldOffset and SubfileOffset, or further damage).
    ResourceContainerWriter Assemble() const;
    std::vector<uint8_t> Build() const;
    bool WriteFile(const std::string& path) const;

private:
    void WriteExtension(ResourceBytes& out) const;
    static void WritePool(ResourceBytes& out, const std::vector<std::string>& names);

    ResourceContainerWriter container_;
    uint16_t extensionVersion_ = 12;
    int16_t macCodePage_ = -1;
    int16_t ansiCodePage_ = 1252;
    uint32_t negativeBase_ = 0;
    uint32_t spare_ = 0;
    uint16_t baseFileNumber_ = 0;
    std::vector<uint16_t> rowSizes_;
    std::optional<uint16_t> rawTypeCount_;
    std::vector<Table> tables_;
    std::vector<std::pair<int32_t, uint16_t>> rawTypes_;
    std::vector<std::string> firstPool_;
    std::vector<std::string> secondPool_;
};
