/*
 * Exercises callbacks that bind a target object and a method, with up to two stored arguments, or
 * a plain function, and run later through Call. Target and FreeFunction write what they receive to
 * logs, which shows both the order of calls and the values stored at binding. Probe counts its own
 * destruction to show that shared references delete a callback once, after the last is released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/uu/UUCallback.h"

namespace {

struct Target {
    void Ping() { log.push_back("ping"); }
    int Count() { return ++counter; }
    void Say(std::string text) { log.push_back(text); }
    void SayRef(const std::string& text) { log.push_back(text); }
    void SayTwice(const std::string& text, int& times)
    {
        ++times;
        log.push_back(text + std::to_string(times));
    }
    void Accumulate(int step, int& total)
    {
        total += step;
        log.push_back(std::to_string(total));
    }
    std::vector<std::string> log;
    int counter = 0;
};

// FreeFunction has no object to log to, so this must point to a live vector before its callback is
// called.
std::vector<std::string>* gFunctionLog = nullptr;
void FreeFunction()
{
    gFunctionLog->push_back("function");
}

TEST(UUCallback, BindsTargetsAndArguments)
{
    Target t;
    UUCallbackRef ping = UUMakeCallback(&t, &Target::Ping);
    UUCallbackRef count = UUMakeCallback(&t, &Target::Count); // result discarded
    UUCallbackRef say = UUMakeCallback(&t, &Target::Say, std::string("hello"));
    ping->Call();
    say->Call();
    count->Call();
    count->Call();
    EXPECT_EQ(t.log, (std::vector<std::string>{"ping", "hello"}));
    EXPECT_EQ(t.counter, 2);

    std::vector<std::string> log;
    gFunctionLog = &log;
    UUCallbackRef function = UUMakeFunctionCallback(&FreeFunction);
    function->Call();
    EXPECT_EQ(log, (std::vector<std::string>{"function"}));
}

TEST(UUCallback, SecondStoredArgumentKeepsChanges)
{
    Target t;
    // The stored 100 binds to the int& parameter, so each call adds 5 to the callback's own copy:
    // 105, 110, 115.
    UUCallbackRef add = UUMakeCallback(&t, &Target::Accumulate, 5, 100);
    add->Call();
    add->Call();
    add->Call();
    EXPECT_EQ(t.log, (std::vector<std::string>{"105", "110", "115"}));
}

TEST(UUCallback, ArgumentsTakenByReferenceAreStoredAsValues)
{
    Target t;
    std::string text = "stored";
    UUCallbackRef say = UUMakeCallback(&t, &Target::SayRef, text);
    // The literal 0 can bind to int& only because the callback stores it first. The count then
    // rises from one call to the next, giving "stored1" and "stored2".
    UUCallbackRef twice = UUMakeCallback(&t, &Target::SayTwice, text, 0);
    // The caller's object changes (or goes) before the callbacks run.
    text = "changed";
    say->Call();
    twice->Call();
    twice->Call();
    EXPECT_EQ(t.log, (std::vector<std::string>{"stored", "stored1", "stored2"}));
}

// Counts destructions through a pointer, so the count can still be read once the object is gone.
struct Probe : UUCallback {
    explicit Probe(int* deletes) : deletes_(deletes) {}
    ~Probe() override { ++*deletes_; }
    void Call() override {}
    int* deletes_;
};

TEST(UUCallback, QueuedTwiceIsDeletedAfterBothReleases)
{
    int deletes = 0;
    UUCallbackRef first(ALMake<Probe>(&deletes));
    UUCallbackRef second = first;
    // Releases one of two references. The object must survive this, since second is still to be
    // called.
    first.Clear();
    EXPECT_EQ(deletes, 0);
    second->Call();
    second.Clear();
    EXPECT_EQ(deletes, 1);
}

} // namespace
