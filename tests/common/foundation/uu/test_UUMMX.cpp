/*
 * Tests processor detection, the nesting count around MMX code and the vector row routines.
 * Detection takes its CPUID and control register readers as function pointers, so most of those
 * tests pass fakes that answer from one global table. The row routine tests first check which
 * routine the lookup hands out at a fixed vector level, then run each vector routine beside its
 * plain counterpart and compare the bytes. Tests that switch the level or the routines change
 * state shared by the whole program, so the blitter is initialized again afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "BlitFixture.h"
#include "foundation/uu/UUBlit.h"
#include "foundation/uu/UUMMX.h"

namespace {

// A processor that answers CPUID from a fixed table.
struct FakeCpu {
    bool present = true;
    // Stored in the order EAX, EBX, ECX, EDX, so the vendor text is read from elements 1, 3 and 2.
    // Element 0 is the highest function the processor answers.
    uint32_t leaf0[4] = {1, 0x756E6547, 0x6C65746E, 0x49656E69};  // EBX EDX ECX spell the vendor
    // Element 0 is the signature, and elements 2 and 3 are the two sets of feature bits.
    uint32_t leaf1[4] = {0x000306A9, 0, 0, 0x178BFBFF};
    uint32_t leaf7[4] = {0, 0, 0, 0};
    bool controlReadable = true;
    uint64_t control0 = 0;
    int32_t leaf7Asked = 0;
};
// The fakes are plain functions without a context argument, so they read their answers from here.
// Each test that uses them assigns a fresh table first, or it would see the previous test's
// changes.
FakeCpu gCpu;

// Answers functions 0 and 1 from their own tables and any other number from the function 7 table.
// It counts the requests for function 7, so a test can prove that none was made.
bool FakeCpuId(uint32_t function, uint32_t registers[4])
{
    if (!gCpu.present)
        return false;
    if (function == 7)
        ++gCpu.leaf7Asked;
    std::memcpy(registers, function == 0 ? gCpu.leaf0 : function == 1 ? gCpu.leaf1 : gCpu.leaf7, 16);
    return true;
}

// Fails for any register but 0, and leaves value untouched when it fails.
bool FakeControl(uint32_t index, uint64_t* value)
{
    if (!gCpu.controlReadable || index != 0)
        return false;
    *value = gCpu.control0;
    return true;
}

// A processor with function 7 whose AVX2 the system saves.
FakeCpu AVX2Cpu()
{
    FakeCpu cpu;
    cpu.leaf0[0] = 0xD;
    cpu.leaf1[2] = kUUCPUFeatureOSXSAVE | kUUCPUFeatureAVX;
    cpu.leaf7[1] = kUUCPUExtendedFeatureAVX2;
    // Bits 0 to 2 set means the system saves the x87, SSE and AVX state. The case below with 0x3
    // drops bit 2, the upper halves of the 32-byte registers.
    cpu.control0 = 0x7;
    return cpu;
}

TEST(UUCPUFeatures, ReadsVendorSignatureAndFeatures)
{
    gCpu = FakeCpu();
    const UUCPUFeatures f = UUReadCPUFeatures(&FakeCpuId);
    EXPECT_STREQ(f.vendor, "GenuineIntel");
    EXPECT_EQ(f.highestFunction, 1u);
    EXPECT_EQ(f.signature, 0x000306A9u);
    EXPECT_EQ(f.features, 0x178BFBFFu);
    EXPECT_NE(f.features & kUUCPUFeatureMMX, 0u);
}

TEST(UUCPUFeatures, WithoutTheInstructionOrFunction1ValuesStayZero)
{
    gCpu = FakeCpu();
    gCpu.present = false;
    UUCPUFeatures f = UUReadCPUFeatures(&FakeCpuId);
    EXPECT_STREQ(f.vendor, "");
    EXPECT_EQ(f.highestFunction, 0u);
    EXPECT_EQ(f.features, 0u);

    gCpu = FakeCpu();
    // Function 0 still answers, so the vendor is known, but function 1 is above the highest
    // function. Its table holds nonzero values, so zeros in the result show it was not used.
    gCpu.leaf0[0] = 0;
    f = UUReadCPUFeatures(&FakeCpuId);
    EXPECT_STREQ(f.vendor, "GenuineIntel");
    EXPECT_EQ(f.signature, 0u);
    EXPECT_EQ(f.features, 0u);
}

// The 32-byte routines need the processor's AVX and AVX2 and the system's
// saving of the 32-byte registers; each missing piece rules them out.
TEST(UUCPUFeatures, AVX2NeedsTheProcessorAndTheSystem)
{
    gCpu = AVX2Cpu();
    UUCPUFeatures f = UUReadCPUFeatures(&FakeCpuId, &FakeControl);
    EXPECT_EQ(f.moreFeatures, kUUCPUFeatureOSXSAVE | kUUCPUFeatureAVX);
    EXPECT_EQ(f.extendedFeatures, kUUCPUExtendedFeatureAVX2);
    EXPECT_EQ(f.savedStates, 0x7u);
    EXPECT_TRUE(UUHasAVX2(f));

    struct Case {
        const char* what;
        // Takes one requirement away from a processor that meets them all. The table is rebuilt
        // for each case, so only that one piece can be the reason for the refusal.
        void (*spoil)(FakeCpu&);
    };
    const Case cases[] = {
        {"no function 7", [](FakeCpu& c) { c.leaf0[0] = 6; }},
        {"no AVX2 bit", [](FakeCpu& c) { c.leaf7[1] = 0; }},
        {"no AVX bit", [](FakeCpu& c) { c.leaf1[2] &= ~kUUCPUFeatureAVX; }},
        {"system without OSXSAVE", [](FakeCpu& c) { c.leaf1[2] &= ~kUUCPUFeatureOSXSAVE; }},
        {"upper halves not saved", [](FakeCpu& c) { c.control0 = 0x3; }},
        {"register not readable", [](FakeCpu& c) { c.controlReadable = false; }},
    };
    for (const Case& c : cases) {
        gCpu = AVX2Cpu();
        c.spoil(gCpu);
        f = UUReadCPUFeatures(&FakeCpuId, &FakeControl);
        EXPECT_FALSE(UUHasAVX2(f)) << c.what;
    }
    // Without a way to read the register nothing counts as saved.
    gCpu = AVX2Cpu();
    EXPECT_FALSE(UUHasAVX2(UUReadCPUFeatures(&FakeCpuId)));
    // Function 7 is not asked of a processor whose highest function is below.
    gCpu = AVX2Cpu();
    // The AVX2 bit is still in the function 7 table, but 7 is above the highest function 1.
    gCpu.leaf0[0] = 1;
    gCpu.leaf7Asked = 0;
    UUReadCPUFeatures(&FakeCpuId, &FakeControl);
    EXPECT_EQ(gCpu.leaf7Asked, 0);
}

TEST(UUCPUFeatures, DetectionOfThisProcessor)
{
    UUDetectCPUFeatures();
    const UUCPUFeatures first = UUGetCPUFeatures();
    UUDetectCPUFeatures();
    // The first result is a copy, so a second detection that came out differently would show in
    // the stored one.
    EXPECT_EQ(std::memcmp(&first, &UUGetCPUFeatures(), sizeof first), 0);
#if defined(__x86_64__)
    // Every x86-64 processor has both.
    EXPECT_NE(first.features & kUUCPUFeatureMMX, 0u);
    EXPECT_NE(first.features & kUUCPUFeatureSSE2, 0u);
    EXPECT_EQ(std::strlen(first.vendor), 12u);
    UUInitializeBlitter();
    EXPECT_TRUE(UUMMXAvailable.load());
    EXPECT_EQ(UUGetVectorLevel(), UUBestVectorLevel());
    // Fixes the level, so the routine addresses expected below do not depend on which processor
    // runs the test.
    ASSERT_TRUE(UUUseVectorLevel(UUVectorLevel::kSSE2));
    EXPECT_EQ(UUGetVectorLevel(), UUVectorLevel::kSSE2);
    EXPECT_EQ(UULookUpRowRoutine(UUImageFormat32Bit, UUImageFormat32Bit, 0, false, UUStepClass::OneToOne),
              &UUCopyRow32MMX);
    EXPECT_EQ(UULookUpRowRoutine(UUImageFormat32Bit, UUImageFormat32Bit, 1, false, UUStepClass::OneToOne),
              &UUSkipClearRow32MMX);
    EXPECT_EQ(UULookUpRowRoutine(UUImageFormat32Bit, UUImageFormat32Bit, 2, false, UUStepClass::OneToOne),
              &UUBlendRow32MMX);
    EXPECT_EQ(UULookUpRowRoutine(UUImageFormat8Bit, UUImageFormat8Bit, 0, false, UUStepClass::OneToOne),
              &UUCopyRow8MMX);
    EXPECT_EQ(UULookUpRowRoutine(UUImageFormat8Bit, UUImageFormat8Bit, 1, false, UUStepClass::OneToOne),
              &UUSkipZeroRow8MMX);
    // Only the 1:1 entries without a remap are replaced.
    EXPECT_EQ(UULookUpRowRoutine(UUImageFormat8Bit, UUImageFormat8Bit, 1, true, UUStepClass::OneToOne),
              UUPlainRowRoutine(UUImageFormat8Bit, UUImageFormat8Bit, 1, true, UUStepClass::OneToOne));
    EXPECT_EQ(UULookUpRowRoutine(UUImageFormat32Bit, UUImageFormat32Bit, 0, false, UUStepClass::Mirrored),
              UUPlainRowRoutine(UUImageFormat32Bit, UUImageFormat32Bit, 0, false, UUStepClass::Mirrored));
    // With the vector routines switched off, the lookup must return the plain routine even for a
    // 1:1 entry that was replaced before.
    ASSERT_TRUE(UUUseVectorRowRoutines(false));
    EXPECT_EQ(UULookUpRowRoutine(UUImageFormat32Bit, UUImageFormat32Bit, 2, false, UUStepClass::OneToOne),
              UUPlainRowRoutine(UUImageFormat32Bit, UUImageFormat32Bit, 2, false, UUStepClass::OneToOne));
    // Undoes the fixed level and the switched-off routines for the tests that follow.
    UUInitializeBlitter();
#endif
}

TEST(UUMMXNesting, OnlyTheOutermostEndCloses)
{
    ASSERT_EQ(UUGetMMXNesting(), 0);
    UUEndMMX();  // without a begin: nothing
    EXPECT_EQ(UUGetMMXNesting(), 0);
    UUBeginMMX();
    UUBeginMMX();
    EXPECT_EQ(UUGetMMXNesting(), 2);
    UUEndMMX();
    EXPECT_EQ(UUGetMMXNesting(), 1);
    UUEndMMX();
    EXPECT_EQ(UUGetMMXNesting(), 0);
    // Floating point works after the outermost end.
    volatile double x = 1.5;
    // The volatile operand forces the multiplication to happen at run time; a constant result
    // would prove nothing about the floating point state.
    EXPECT_EQ(x * 2.0, 3.0);
}

TEST(UUMMXNesting, IsCountedPerThreadAndRestoredByRunRows)
{
    std::vector<uint8_t> source(64, 1), target(64, 0);
    const UUBitmap bitmap(UUBoxBase(0, 0, 16, 1), UUImageFormat8Bit, 0, source.data(), 16);
    blitfixture::TestRequest request;
    request.source = &bitmap;
    request.destination = UUBitmap(UUBoxBase(0, 0, 16, 1), UUImageFormat8Bit, 0, target.data(), 16);
    request.rowWidth = 16;
    UUInitializeBlitter();
    ASSERT_TRUE(request.SelectRowFunction(UUImageFormat8Bit));
    // Opens a level before the rows run. Execute must leave the count at 1, neither closing the
    // caller's level nor leaving one of its own open.
    UUBeginMMX();
    ASSERT_TRUE(request.Execute());
    EXPECT_EQ(UUGetMMXNesting(), 1);
    UUEndMMX();
    EXPECT_EQ(target[15], 1);
}

// The vector routines against the plain ones on long rows, every start
// alignment of source and destination and every tail length.
TEST(UUMMXRoutines, GiveThePlainRoutinesBytes)
{
    if (!UUVectorRoutinesSupported())
        GTEST_SKIP() << "no vector unit";
    struct Pair {
        const char* name;
        UURowRoutine vector;
        int32_t format, subFormat;
    };
    const Pair pairs[] = {
        {"copy 32", &UUCopyRow32MMX, UUImageFormat32Bit, 0},
        {"skip 32", &UUSkipClearRow32MMX, UUImageFormat32Bit, 1},
        {"blend 32", &UUBlendRow32MMX, UUImageFormat32Bit, 2},
        {"copy 8", &UUCopyRow8MMX, UUImageFormat8Bit, 0},
        {"skip 8", &UUSkipZeroRow8MMX, UUImageFormat8Bit, 1},
    };
    std::mt19937 rng(5);
    for (const Pair& p : pairs) {
        const UURowRoutine plain = UUPlainRowRoutine(p.format, p.format, p.subFormat, false, UUStepClass::OneToOne);
        ASSERT_NE(plain, nullptr);
        const int32_t bpp = UUBytesPerPixel(p.format);
        const int32_t maxWidth = p.format == UUImageFormat8Bit ? 200 : 70;
        // Takes each width up to 40, then steps of 7, which keeps the run short while the tail
        // length still varies on long rows.
        for (int32_t width = 0; width <= maxWidth; width += (width < 40 ? 1 : 7)) {
            // The shifts move the start within a 16-byte block. Rows of 4-byte pixels shift by
            // whole pixels only, giving 0, 4, 8 and 12.
            for (int32_t sourceShift = 0; sourceShift < 16; sourceShift += bpp == 4 ? 4 : 3) {
                for (int32_t targetShift = 0; targetShift < 16; targetShift += bpp == 4 ? 4 : 1) {
                    std::vector<uint8_t> source(static_cast<std::size_t>(width * bpp + 64));
                    for (std::size_t i = 0; i < source.size(); ++i) {
                        source[i] = static_cast<uint8_t>(rng());
                        // The fourth byte of a 32-bit pixel is its transparency, drawn from six
                        // chosen values so that special cases turn up often. Since the shifts are
                        // multiples of 4, it remains the fourth byte.
                        if (bpp == 4 && i % 4 == 3)
                            source[i] = blitfixture::kTransparencies[rng() % 6];
                        // About a third of the 8-bit pixels become 0, so the skipping routine
                        // meets both kinds within one block.
                        if (bpp == 1 && rng() % 3 == 0)
                            source[i] = 0;
                    }
                    std::vector<uint8_t> a(static_cast<std::size_t>(width * bpp + 64));
                    for (auto& b : a)
                        b = static_cast<uint8_t>(rng());
                    // Both targets start with the same random bytes, so skipped pixels must match
                    // too. The row starts at most 31 bytes in, which leaves at least 33 spare
                    // bytes behind it, and a write just outside the row on either side shows up in
                    // the comparison.
                    std::vector<uint8_t> b = a;
                    blitfixture::TestRequest request;
                    request.rowWidth = static_cast<int16_t>(width);
                    plain(source.data() + sourceShift, a.data() + 16 + targetShift, request);
                    p.vector(source.data() + sourceShift, b.data() + 16 + targetShift, request);
                    ASSERT_EQ(a, b) << p.name << " width " << width << " shifts " << sourceShift << " "
                                    << targetShift;
                }
            }
        }
    }
}

}  // namespace
