/*
 * Ties the backend's installation to the object's lifetime and drains messages in a peek, count,
 * dispatch loop.
 */
#include "support/platform/HeadlessHarness.h"

#include <cstdlib>

HeadlessHarness::HeadlessHarness()
{
    backend_ = static_cast<OSHeadlessBackend*>(OSMakeHeadlessBackend());
    if (!OSInstallBackend(backend_))
        std::abort();
}

HeadlessHarness::~HeadlessHarness() { OSRemoveBackend(); }

int32_t HeadlessHarness::PumpMessages()
{
    int32_t count = 0;
    OSMessage message;
    while (OSPeekWindowMessage(message, true)) {
        ++count;
        // Leaves after counting but before dispatching, so one ordinary message followed by a quit
        // returns 2.
        if (message.id == OSM_QUIT)
            break;
        OSDispatchMessage(message);
        // A paint that nobody validates would come back for ever.
        if (message.id == OSM_PAINT)
            OSBeginPaint(message.window, nullptr);
    }
    return count;
}
