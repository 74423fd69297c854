#pragma once
// Rules of ownership and order that classes state in their comments and
// check where breaking one would touch freed memory (an object deleted while
// something it serves still runs or still points at it). A broken rule is a
// fault of the calling code, not of outside data: it is reported on the
// standard error stream and the process ends at once, in every build, so the
// fault shows where it is made instead of as damage later.

// Reports the rule and ends the process.
[[noreturn]] void ALBreakRule(const char* rule);

// Ends the process with the rule's text unless the rule was kept.
inline void ALCheckRule(bool kept, const char* rule)
{
    if (!kept)
        ALBreakRule(rule);
}
