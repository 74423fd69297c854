#pragma once
// The worker thread of a pulse-task manager.
#include "foundation/al/ALThread.h"

class AFPulseTaskManager;

class WinAFPulseTaskThread : public ALUserThread {
public:
    explicit WinAFPulseTaskThread(AFPulseTaskManager* manager) : manager_(manager) {}

    // Until the manager says stop: a pass over the due tasks, then a sleep
    // until the earliest due time or until the manager's event is signalled.
    void Run() override;

private:
    AFPulseTaskManager* manager_;
};
