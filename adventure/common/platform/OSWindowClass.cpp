// Window classes: named procedures with their class style and cursor.
#include <string>

#include "platform/OSWindow.h"
#include "platform/internal/OSWindowState.h"

using namespace windowlayer;

bool OSRegisterWindowClass(const OSWindowClassInfo& info)
{
    if (info.name == nullptr || info.name[0] == '\0' || info.windowProc == nullptr)
        return false;
    EnsureDispatcher();
    LayerLock lock;
    auto& classes = State().classes;
    if (classes.count(info.name) != 0)
        return false;
    ClassRecord& c = classes[info.name];
    c.name = info.name;
    c.info = info;
    // The stored record points at its own copy of the name, not at the caller's buffer, so c.name
    // has to be filled before this line.
    c.info.name = c.name.c_str();
    return true;
}

bool OSGetWindowClassInfo(const char* name, OSWindowClassInfo* info)
{
    if (name == nullptr)
        return false;
    LayerLock lock;
    auto it = State().classes.find(name);
    if (it == State().classes.end())
        return false;
    // A null info turns the call into a plain test for the name. The name pointer handed out
    // belongs to the class table and ends with the class's registration.
    if (info != nullptr)
        *info = it->second.info;
    return true;
}

bool OSUnregisterWindowClass(const char* name)
{
    if (name == nullptr)
        return false;
    LayerLock lock;
    // Refused as long as a window record still carries this class name.
    for (auto& [id, r] : State().windows)
        if (r->className == name)
            return false;
    return State().classes.erase(name) != 0;
}
