#include "platform/OSCpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <mmintrin.h>
#endif

bool OSCpuId(uint32_t function, OSCpuIdResult& result)
{
    result = OSCpuIdResult();
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid_max tests the ID bit of the flags register on 32-bit
    // processors and answers 0 when CPUID is missing.
    unsigned int signature = 0;
    if (__get_cpuid_max(0, &signature) == 0)
        return false;
    unsigned int a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(function, 0, a, b, c, d);
    result.eax = a;
    result.ebx = b;
    result.ecx = c;
    result.edx = d;
    return true;
#else
    (void)function;
    return false;
#endif
}

bool OSCpuReadExtendedControl(uint32_t index, uint64_t& value)
{
    value = 0;
#if defined(__x86_64__) || defined(__i386__)
    OSCpuIdResult leaf1;
    // The instruction exists only when the system enabled it (OSXSAVE,
    // function 1, ECX bit 27); without that it faults.
    if (!OSCpuId(0, leaf1) || leaf1.eax < 1 || !OSCpuId(1, leaf1) || (leaf1.ecx & (1u << 27)) == 0)
        return false;
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(index));
    value = static_cast<uint64_t>(high) << 32 | low;
    return true;
#else
    (void)index;
    return false;
#endif
}

void OSCpuEndPackedState()
{
#if defined(__x86_64__) || (defined(__i386__) && defined(__MMX__))
    _mm_empty();
#endif
}
