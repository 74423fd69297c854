/*
 * Supplies the numbers that windows and their messages are described with, and the packing of a
 * point into a message parameter. The paint and timer code puts OSM_PAINT and OSM_TIMER into the
 * messages it makes, the message loop ends at OSM_QUIT, and the headless backend picks its default
 * answer from the message-box flags. Some groups are single bits to be combined with OR, others
 * are plain values to be compared whole, and the message-box flags mix both kinds.
 * OSMakePointParam and the two OSPointParam functions are inverses for coordinates that fit in 16
 * signed bits.
 */
#pragma once
// Numbers of the window messages, their parameters and the window styles.
// They keep the numbers the programs were written against.
#include <cstdint>

#include "platform/OSMessageIDs.h"

// Messages.
constexpr uint32_t OSM_NULL = 0x0000;
constexpr uint32_t OSM_CREATE = 0x0001;
constexpr uint32_t OSM_DESTROY = 0x0002;
constexpr uint32_t OSM_MOVE = 0x0003;
constexpr uint32_t OSM_SIZE = 0x0005;
constexpr uint32_t OSM_ACTIVATE = 0x0006;
constexpr uint32_t OSM_SETFOCUS = 0x0007;
constexpr uint32_t OSM_KILLFOCUS = 0x0008;
constexpr uint32_t OSM_ENABLE = 0x000A;
constexpr uint32_t OSM_SETTEXT = 0x000C;
// Made on demand by SyntheticMessage while a window has an update area, so it comes back until
// OSBeginPaint clears that area.
constexpr uint32_t OSM_PAINT = 0x000F;
constexpr uint32_t OSM_CLOSE = 0x0010;
// Taken from the message queue's own constant so that both layers agree on the number that makes
// OSGetWindowMessage return false.
constexpr uint32_t OSM_QUIT = OSMessageQuit;
constexpr uint32_t OSM_ERASEBKGND = 0x0014;
constexpr uint32_t OSM_SHOWWINDOW = 0x0018;
constexpr uint32_t OSM_ACTIVATEAPP = 0x001C;
constexpr uint32_t OSM_SETCURSOR = 0x0020;
constexpr uint32_t OSM_GETMINMAXINFO = 0x0024;
constexpr uint32_t OSM_NOTIFY = 0x004E;
constexpr uint32_t OSM_NCCREATE = 0x0081;
constexpr uint32_t OSM_NCDESTROY = 0x0082;
constexpr uint32_t OSM_KEYDOWN = 0x0100;
constexpr uint32_t OSM_KEYUP = 0x0101;
constexpr uint32_t OSM_CHAR = 0x0102;
// The SYS key messages are the plain ones plus 4: 0x0100 becomes 0x0104, 0x0102 becomes 0x0106.
constexpr uint32_t OSM_SYSKEYDOWN = 0x0104;
constexpr uint32_t OSM_SYSKEYUP = 0x0105;
constexpr uint32_t OSM_SYSCHAR = 0x0106;
constexpr uint32_t OSM_COMMAND = 0x0111;
constexpr uint32_t OSM_SYSCOMMAND = 0x0112;
// The wparam carries the timer id given to OSSetTimer.
constexpr uint32_t OSM_TIMER = 0x0113;
constexpr uint32_t OSM_HSCROLL = 0x0114;
constexpr uint32_t OSM_VSCROLL = 0x0115;
constexpr uint32_t OSM_INITMENU = 0x0116;
constexpr uint32_t OSM_CTLCOLORMSGBOX = 0x0132;
constexpr uint32_t OSM_CTLCOLOREDIT = 0x0133;
constexpr uint32_t OSM_CTLCOLORLISTBOX = 0x0134;
constexpr uint32_t OSM_CTLCOLORBTN = 0x0135;
constexpr uint32_t OSM_CTLCOLORDLG = 0x0136;
constexpr uint32_t OSM_CTLCOLORSCROLLBAR = 0x0137;
constexpr uint32_t OSM_CTLCOLORSTATIC = 0x0138;
// First of the range that ends at OSM_MOUSELAST, for tests of the form first <= id <= last. It
// equals OSM_MOUSEMOVE, so the two can't both be labels of one switch.
constexpr uint32_t OSM_MOUSEFIRST = 0x0200;
constexpr uint32_t OSM_MOUSEMOVE = 0x0200;
// Each button takes three numbers in a row, for down, up and double click: left starts at 0x0201,
// right at 0x0204, middle at 0x0207.
constexpr uint32_t OSM_LBUTTONDOWN = 0x0201;
constexpr uint32_t OSM_LBUTTONUP = 0x0202;
constexpr uint32_t OSM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t OSM_RBUTTONDOWN = 0x0204;
constexpr uint32_t OSM_RBUTTONUP = 0x0205;
constexpr uint32_t OSM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t OSM_MBUTTONDOWN = 0x0207;
constexpr uint32_t OSM_MBUTTONUP = 0x0208;
constexpr uint32_t OSM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t OSM_MOUSELAST = 0x0209;
constexpr uint32_t OSM_CAPTURECHANGED = 0x0215;
constexpr uint32_t OSM_MOUSELEAVE = 0x02A3;
constexpr uint32_t OSM_QUERYNEWPALETTE = 0x030F;
constexpr uint32_t OSM_PALETTECHANGED = 0x0311;
constexpr uint32_t OSM_USER = 0x0400;
// Private messages of the programs start here (0x8000 to 0x8009 are taken).
constexpr uint32_t OSM_APP = 0x8000;

// OSM_ACTIVATE states (low word of wparam).
constexpr uint32_t OS_WA_INACTIVE = 0;
constexpr uint32_t OS_WA_ACTIVE = 1;
constexpr uint32_t OS_WA_CLICKACTIVE = 2;

// OSM_SIZE kinds (wparam).
constexpr uint32_t OS_SIZE_RESTORED = 0;
constexpr uint32_t OS_SIZE_MINIMIZED = 1;
constexpr uint32_t OS_SIZE_MAXIMIZED = 2;

// Mouse-message key flags (wparam).
constexpr uint32_t OS_MK_LBUTTON = 0x0001;
// Single bits that add up: left button with control held is 0x0009.
constexpr uint32_t OS_MK_RBUTTON = 0x0002;
constexpr uint32_t OS_MK_SHIFT = 0x0004;
constexpr uint32_t OS_MK_CONTROL = 0x0008;
constexpr uint32_t OS_MK_MBUTTON = 0x0010;

// OSM_SETCURSOR hit codes (low word of lparam).
constexpr uint32_t OS_HTCLIENT = 1;

// Class styles.
constexpr uint32_t OS_CS_DBLCLKS = 0x0008;
constexpr uint32_t OS_CS_OWNDC = 0x0020;

// Window styles.
constexpr uint32_t OS_WS_OVERLAPPED = 0x00000000;
// The highest of the 32 bits, so styles have to stay in an unsigned type. OS_WS_OVERLAPPED is 0
// and can't be found with a mask; it is the absence of the other kinds.
constexpr uint32_t OS_WS_POPUP = 0x80000000;
constexpr uint32_t OS_WS_CHILD = 0x40000000;
constexpr uint32_t OS_WS_MINIMIZE = 0x20000000;
constexpr uint32_t OS_WS_VISIBLE = 0x10000000;
constexpr uint32_t OS_WS_DISABLED = 0x08000000;
constexpr uint32_t OS_WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t OS_WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t OS_WS_MAXIMIZE = 0x01000000;

// Flags of OSSetWindowPos.
constexpr uint32_t OS_SWP_NOSIZE = 0x0001;
constexpr uint32_t OS_SWP_NOMOVE = 0x0002;
constexpr uint32_t OS_SWP_NOZORDER = 0x0004;
constexpr uint32_t OS_SWP_NOACTIVATE = 0x0010;
constexpr uint32_t OS_SWP_NOCOPYBITS = 0x0100;

// Virtual-key codes the layer produces.
constexpr uint32_t OS_VK_LBUTTON = 0x01;
constexpr uint32_t OS_VK_RBUTTON = 0x02;
constexpr uint32_t OS_VK_MBUTTON = 0x04;
constexpr uint32_t OS_VK_BACK = 0x08;
constexpr uint32_t OS_VK_TAB = 0x09;
constexpr uint32_t OS_VK_RETURN = 0x0D;
constexpr uint32_t OS_VK_SHIFT = 0x10;
constexpr uint32_t OS_VK_CONTROL = 0x11;
constexpr uint32_t OS_VK_MENU = 0x12;
constexpr uint32_t OS_VK_PAUSE = 0x13;
constexpr uint32_t OS_VK_CAPITAL = 0x14;
constexpr uint32_t OS_VK_ESCAPE = 0x1B;
constexpr uint32_t OS_VK_SPACE = 0x20;
constexpr uint32_t OS_VK_PRIOR = 0x21;
constexpr uint32_t OS_VK_NEXT = 0x22;
constexpr uint32_t OS_VK_END = 0x23;
constexpr uint32_t OS_VK_HOME = 0x24;
// The arrows run left, up, right, down without a gap, so key - OS_VK_LEFT gives 0 to 3.
constexpr uint32_t OS_VK_LEFT = 0x25;
constexpr uint32_t OS_VK_UP = 0x26;
constexpr uint32_t OS_VK_RIGHT = 0x27;
constexpr uint32_t OS_VK_DOWN = 0x28;
constexpr uint32_t OS_VK_INSERT = 0x2D;
constexpr uint32_t OS_VK_DELETE = 0x2E;
constexpr uint32_t OS_VK_HELP = 0x2F;
// Only the first pad digit is named; the ten digits fill 0x60 to 0x69, right up to OS_VK_MULTIPLY.
constexpr uint32_t OS_VK_NUMPAD0 = 0x60;
constexpr uint32_t OS_VK_MULTIPLY = 0x6A;
constexpr uint32_t OS_VK_ADD = 0x6B;
constexpr uint32_t OS_VK_SUBTRACT = 0x6D;
constexpr uint32_t OS_VK_DECIMAL = 0x6E;
constexpr uint32_t OS_VK_DIVIDE = 0x6F;
constexpr uint32_t OS_VK_F1 = 0x70;
// Function keys are consecutive, so F10 is 0x70 + 9 = 0x79.
constexpr uint32_t OS_VK_F10 = OS_VK_F1 + 9;
// Letters and digits are their upper-case characters ('A', '0').

// Message-box flags and answers.
constexpr uint32_t OS_MB_OK = 0x00000000;
// The button set is a number in the low four bits, not separate flags: mask with 0xF and compare,
// as the headless backend does.
constexpr uint32_t OS_MB_OKCANCEL = 0x00000001;
constexpr uint32_t OS_MB_YESNO = 0x00000004;
constexpr uint32_t OS_MB_ICONERROR = 0x00000010;
// Contains the bit of OS_MB_ICONERROR (0x30 has 0x10 set), so the icon has to be compared as a
// whole and not tested bit by bit.
constexpr uint32_t OS_MB_ICONWARNING = 0x00000030;
constexpr uint32_t OS_MB_ICONINFORMATION = 0x00000040;
constexpr uint32_t OS_MB_TASKMODAL = 0x00002000;
constexpr int32_t OS_IDOK = 1;
constexpr int32_t OS_IDCANCEL = 2;
constexpr int32_t OS_IDYES = 6;
constexpr int32_t OS_IDNO = 7;

// Packs a point into a message's lparam the way mouse messages carry it:
// x in the low 16 bits, y in the next 16, both signed.
constexpr int64_t OSMakePointParam(int32_t x, int32_t y)
{
    // The casts to 16 bits keep a negative x from spilling its sign bits over y: x = -5, y = 10
    // gives 0x000AFFFB. Coordinates outside -32768 to 32767 wrap, so 40000 reads back as -25536.
    // The value is widened from unsigned, so the packed parameter is never negative.
    return static_cast<int64_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                static_cast<uint16_t>(x));
}
// The cast to int16_t restores the sign: 0xFFFB reads back as -5.
constexpr int32_t OSPointParamX(int64_t lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
constexpr int32_t OSPointParamY(int64_t lparam) { return static_cast<int16_t>((lparam >> 16) & 0xFFFF); }
