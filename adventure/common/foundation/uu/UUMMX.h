#pragma once
// Processor features and the packed-integer row routines.
//
// The packed routines work on 16-byte vectors and replace five of the plain
// 1:1 routines when the processor has the vector unit. They give exactly the
// bytes of the plain routines.
#include <atomic>
#include <cstdint>

#include "foundation/uu/UUImage.h"

struct UUCPUFeatures {
    char vendor[13] = {};      // CPUID function 0: EBX, EDX, ECX
    uint32_t highestFunction = 0;
    uint32_t signature = 0;    // function 1, EAX
    uint32_t features = 0;     // function 1, EDX
    uint32_t moreFeatures = 0; // function 1, ECX
    uint32_t extendedFeatures = 0; // function 7 (sub-function 0), EBX
    uint32_t moreExtendedFeatures = 0; // function 7 (sub-function 0), ECX
    // The register states the system saves (extended control register 0);
    // 0 unless function 1 reports OSXSAVE.
    uint64_t savedStates = 0;
};

// Feature bits of function 1, EDX.
inline constexpr uint32_t kUUCPUFeatureMMX = 1u << 23;
inline constexpr uint32_t kUUCPUFeatureSSE2 = 1u << 26;
// Function 1, ECX.
inline constexpr uint32_t kUUCPUFeatureOSXSAVE = 1u << 27;
inline constexpr uint32_t kUUCPUFeatureAVX = 1u << 28;
// Function 7, EBX.
inline constexpr uint32_t kUUCPUExtendedFeatureAVX2 = 1u << 5;
inline constexpr uint32_t kUUCPUExtendedFeatureAVX512F = 1u << 16;
inline constexpr uint32_t kUUCPUExtendedFeatureAVX512BW = 1u << 30;
// Function 7, ECX.
inline constexpr uint32_t kUUCPUExtendedFeatureAVX512VBMI = 1u << 1;
// Extended control register 0: the 16-byte and 32-byte register states, and
// the mask and 64-byte register states.
inline constexpr uint64_t kUUSavedVectorStates = 0x6;
inline constexpr uint64_t kUUSavedWideVectorStates = 0xE6;

// Asks the processor once per process; later calls return at once. Without
// the identification instruction every value stays 0; when the highest
// function is below 1 the signature and features stay 0.
void UUDetectCPUFeatures();
// The detected values (all 0 before detection).
const UUCPUFeatures& UUGetCPUFeatures();

// The reading itself, with the identification instruction and the reading
// of extended control registers passed in (null: no saved states).
using UUCpuIdFunction = bool (*)(uint32_t function, uint32_t registers[4]);
using UUExtendedControlFunction = bool (*)(uint32_t index, uint64_t* value);
UUCPUFeatures UUReadCPUFeatures(UUCpuIdFunction cpuid, UUExtendedControlFunction readControl = nullptr);

// True when the features allow 32-byte integer vectors: AVX2 reported and
// the system saving the 32-byte register state.
bool UUHasAVX2(const UUCPUFeatures& features);
// True when the features allow 64-byte vectors with byte operations and
// byte permutes (AVX-512 F, BW and VBMI) on top of AVX2, and the system
// saving their registers.
bool UUHasAVX512(const UUCPUFeatures& features);

// Set by UUInitializeBlitter: the processor has MMX (feature bit 23).
extern std::atomic<bool> UUMMXAvailable;

// A per-thread nesting count around packed-integer work: the end of the
// outermost level clears the packed state so floating-point code may run.
// An end without a begin does nothing.
void UUBeginMMX();
void UUEndMMX();
int32_t UUGetMMXNesting();

// True when the processor can run the vector routines below.
bool UUVectorRoutinesSupported();

// The five vector routines (1:1 rows of rowWidth pixels).
void UUCopyRow32MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request);
void UUSkipClearRow32MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request);
void UUBlendRow32MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request);
void UUCopyRow8MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request);
void UUSkipZeroRow8MMX(const uint8_t* source, uint8_t* destination, const UUBlitRequest& request);
