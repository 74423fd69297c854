/*
 * Prints the broken rule, flushing because abort need not, then aborts.
 */
#include "foundation/al/ALRule.h"

#include <cstdio>
#include <cstdlib>

void ALBreakRule(const char* rule)
{
    std::fprintf(stderr, "broken rule: %s\n", rule != nullptr ? rule : "(unnamed)");
    std::fflush(stderr);
    std::abort();
}
