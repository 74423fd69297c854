#pragma once
// The processor's identification instruction. Only this layer talks to the
// instruction itself; callers see the four result registers.
#include <cstdint>

// The registers that CPUID returns for one function.
struct OSCpuIdResult {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Asks function `function` (sub-function 0) of the processor. Returns false,
// leaving `result` all zero, when the processor has no identification
// instruction (other processor families, or an x86 whose flags register does
// not let the ID bit be toggled).
bool OSCpuId(uint32_t function, OSCpuIdResult& result);

// Reads extended control register `index` (XGETBV): which register states
// the operating system saves across task switches. Returns false, leaving
// `value` 0, where the processor or the system does not offer the
// instruction; callers test the processor's OSXSAVE feature bit first.
bool OSCpuReadExtendedControl(uint32_t index, uint64_t& value);

// Returns the vector unit to the state floating-point code expects after
// packed-integer work on the old 64-bit registers; does nothing where there
// are none.
void OSCpuEndPackedState();
