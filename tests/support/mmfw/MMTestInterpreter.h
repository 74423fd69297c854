#pragma once
// An interpreter that records what the act gives it.
#include <string>
#include <vector>

#include "mmfw/input/MMMouseInterpreter.h"

class MMTestInterpreter : public MMMouseInterpreter {
public:
    MMTestInterpreter(MMAct* act, std::string name, std::vector<std::string>* log, MMCursor* cursor = nullptr)
        : MMMouseInterpreter(act, cursor), name_(std::move(name)), log_(log)
    {
    }
    bool HandleEvent(const MMMouseEvent& event) override
    {
        log_->push_back(name_ + " event");
        events.push_back(event);
        // Captures while a button is held, as a modal interpreter does.
        return captures && (event.flags & kMMMouseButtonDown) != 0;
    }
    void OnEnter() override { log_->push_back(name_ + " enter"); }
    void OnLeave() override { log_->push_back(name_ + " leave"); }

    bool captures = false;
    std::vector<MMMouseEvent> events;

private:
    std::string name_;
    std::vector<std::string>* log_;
};
