/*
 * Gives the script tests a sample file with known rows and a fixture that opens files and checks
 * failures. MakeScript returns the writer rather than finished bytes, so a test can change or
 * damage it before calling Build. OpenBytes then wraps the bytes in a stream and returns the
 * loader, or null on failure. Loaders stay registered between calls within a test, and TearDown
 * removes them and restores the error code table.
 */
#pragma once
// A script file of known tables, opened from memory, for the script tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uu/UUMemoryStream.h"
#include "mmfw/script/MMScriptFile.h"
#include "support/mmfw/ErrorRecord.h"
#include "support/mmfw/ScriptTableWriter.h"

inline constexpr uint16_t kFile = 3;

// Two table types: 12-byte rows {i16 key, i32 string, i32 reference, u8, pad}
// and 12-byte rows {box, point}.
inline ScriptTableWriter MakeScript(bool big)
{
    ScriptTableWriter w;
    w.SetBigEndian(big);
    w.SetFileNumber(kFile);
    w.SetBaseFileNumber(kFile);
    w.SetNegativeBase(40000);
    w.SetSpare(0xCAFEF00D);
    const uint16_t keyed = w.AddTableType(12);
    const uint16_t geometry = w.AddTableType(12);
    ScriptTableWriter::Table& t0 = w.AddTable(keyed);
    // Key 5 stands in rows 0, 2 and 4 so that searches can skip matches; -3 checks that keys are
    // read as signed.
    const int16_t keys[] = {5, 7, 5, 9, 5, -3};
    for (int16_t key : keys) {
        const int32_t row = t0.AddRow();
        t0.SetShort(row, 0, key);
        t0.SetString(row, 2, "row " + std::to_string(row));
        // Values from 0xF0 up have the top bit set, which would expose a sign-extending byte read.
        t0.SetByte(row, 10, static_cast<uint8_t>(0xF0 + row));
    }
    t0.SetReference(0, 6, ScriptTableWriter::ReferenceTo(kFile, kFile, 1));
    t0.SetReference(1, 6, 32768);
    t0.SetReference(2, 6, ScriptTableWriter::NegativeReference(0));
    t0.SetReference(3, 6, 0);
    t0.SetReference(4, 6, -0x12345);
    t0.SetLong(5, 6, -123456789);
    ScriptTableWriter::Table& t1 = w.AddTable(geometry);
    t1.AddRow();
    t1.SetBox(0, 0, -10, 20, 630, 470);
    t1.SetPoint(0, 8, -1, 32767);
    t1.AddRow();
    t1.SetBool(1, 0, true);
    t1.SetShort(1, 2, static_cast<int16_t>(0x8001));
    w.AddTable(keyed); // a table without rows
    return w;
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override { ClearErrors(); }
    void TearDown() override
    {
        // The collections go first, while the streams they were opened on still exist; streams_ is
        // destroyed with the fixture, after TearDown.
        MMDeleteScriptCollections();
        AFSelectErrorCodeTable(AFErrorCodeTable::WithFilms);
        ClearErrors();
    }

    // Opens bytes from memory; the stream lives as long as the fixture.
    MMScriptLoader* OpenBytes(const std::vector<uint8_t>& bytes)
    {
        streams_.push_back(std::make_unique<UUMemoryStream>(bytes.data(), static_cast<int32_t>(bytes.size())));
        return MMOpenScriptStream(streams_.back().get(), "/data/", "Tamsel.mms");
    }
    // Call this with no script file open, since it ends by expecting an empty registry. Errors are
    // cleared first so that FirstError belongs to this attempt.
    void ExpectOpenFailure(const std::vector<uint8_t>& bytes, int32_t code)
    {
        ClearErrors();
        EXPECT_EQ(OpenBytes(bytes), nullptr);
        EXPECT_EQ(FirstError().code, code);
        EXPECT_STREQ(FirstError().fileName, "Tamsel.mms");
        EXPECT_EQ(MMScriptRegistry.GetCount(), 0);
    }

    std::vector<std::unique_ptr<UUMemoryStream>> streams_;
};
