/*
 * Finds the key code for a virtual key and its exact shift and ctrl state by searching a constant
 * table from the top. A combination without a row gives null, and TranslateKey then reports the
 * key as not handled.
 */
#include "mmfw/input/MMKeyTable.h"

#include "platform/OSKeyboard.h"

namespace {
constexpr uint8_t kShiftAndControl = kMMKeyShift | kMMKeyControl;
} // namespace

// The row count must equal kMMKeyTableRows: one row too many does not compile, and a missing one
// leaves a zeroed row at the end. The function key rows rely on twelve consecutive key values.
const MMKeyTableRow kMMKeyTable[kMMKeyTableRows] = {
    {OS_VK_DELETE, 0, 1},
    {OS_VK_BACK, kMMKeyDropChar, 2},
    {OS_VK_TAB, kMMKeyDropChar, 3},
    {OS_VK_TAB, kMMKeyShift, 4},
    {OS_VK_ESCAPE, kMMKeyDropChar, 5},
    {OS_VK_RETURN, kMMKeyDropChar, 6},
    {OS_VK_RETURN, kMMKeyControl, 7},
    {OS_VK_HELP, 0, 8},
    {OS_VK_INSERT, 0, 9},
    {OS_VK_LEFT, 0, 10},
    {OS_VK_RIGHT, 0, 11},
    {OS_VK_UP, 0, 12},
    {OS_VK_DOWN, 0, 13},
    {OS_VK_HOME, 0, 14},
    {OS_VK_END, 0, 15},
    {OS_VK_HOME, kMMKeyControl, 16},
    {OS_VK_END, kMMKeyControl, 17},
    {OS_VK_LEFT, kMMKeyControl, 18},
    {OS_VK_RIGHT, kMMKeyControl, 19},
    {OS_VK_PRIOR, 0, 20},
    {OS_VK_NEXT, 0, 21},
    {OS_VK_LEFT, kMMKeyShift, 22},
    {OS_VK_RIGHT, kMMKeyShift, 23},
    {OS_VK_UP, kMMKeyShift, 24},
    {OS_VK_DOWN, kMMKeyShift, 25},
    {OS_VK_HOME, kMMKeyShift, 26},
    {OS_VK_END, kMMKeyShift, 27},
    {OS_VK_HOME, kShiftAndControl, 28},
    {OS_VK_END, kShiftAndControl, 29},
    {OS_VK_LEFT, kShiftAndControl, 30},
    {OS_VK_RIGHT, kShiftAndControl, 31},
    {OS_VK_PRIOR, kMMKeyShift, 32},
    {OS_VK_NEXT, kMMKeyShift, 33},
    {OS_VK_F1 + 0, 0, 38},
    {OS_VK_F1 + 1, 0, 39},
    {OS_VK_F1 + 2, 0, 40},
    {OS_VK_F1 + 3, 0, 41},
    {OS_VK_F1 + 4, 0, 42},
    {OS_VK_F1 + 5, 0, 43},
    {OS_VK_F1 + 6, 0, 44},
    {OS_VK_F1 + 7, 0, 45},
    {OS_VK_F1 + 8, 0, 46},
    {OS_VK_F1 + 9, 0, 47},
    {OS_VK_F1 + 10, 0, 48},
    {OS_VK_F1 + 11, 0, 49},
};

const MMKeyTableRow* MMFindKeyRow(uint32_t virtualKey, bool shift, bool control)
{
    // The drop-char bit takes no part in the match. Shift and ctrl with Home make state 3 and find
    // code 28; the same state with Up finds nothing.
    const uint8_t state = static_cast<uint8_t>((shift ? kMMKeyShift : 0) | (control ? kMMKeyControl : 0));
    for (const MMKeyTableRow& row : kMMKeyTable)
        if (row.virtualKey == virtualKey && (row.modifiers & (kMMKeyShift | kMMKeyControl)) == state)
            return &row;
    return nullptr;
}
