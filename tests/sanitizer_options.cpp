// Defaults for sanitizer builds of the test programs: a failed allocation
// returns null (tests ask for impossible sizes on purpose) instead of ending
// the run, and the blocks that the system's font configuration library
// loses once while it loads its configuration are not reported as leaks.
#if defined(__SANITIZE_ADDRESS__)
#define ADV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADV_ASAN 1
#endif
#endif

#ifdef ADV_ASAN
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
#define ADV_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ADV_TSAN 1
#endif
#endif

#ifdef ADV_TSAN
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
