#include "foundation/af/win/WinAFPulseTaskThread.h"

#include "foundation/af/AFPulseTask.h"
#include "foundation/al/ALTime.h"

void WinAFPulseTaskThread::Run()
{
    while (!manager_->stop_.load(std::memory_order_acquire)) {
        manager_->RunDueTasks();
        const int32_t earliest = manager_->GetEarliestDueTime();
        // Sleep until the earliest due time as a point of the clock (a due
        // time in the past ends the wait at once), or until signalled.
        const OSDeadline until =
            earliest == kAFPulseNever ? OSDeadline::Never() : OSDeadline::At(ALConvertToSystemTime(earliest));
        manager_->event_.WaitUntil(until);
    }
}
