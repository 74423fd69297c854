/*
 * Checks how a scene takes part in its act: registration, key focus, pausing, event notifications,
 * and the visibility and focus callbacks of its molecules. The fixture holds one stage, one act
 * and one log; the tests create scenes on the act's scene services and hang molecules on them.
 * Calls on those molecules append lines to the log, so comparing the whole log checks the order of
 * calls and also that nothing extra happened. Where time matters, a test moves it by calling
 * RunUntil on the stage's task manager with an absolute time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mmfw/act/MMMolecule.h"
#include "mmfw/scene/MMScene.h"
#include "mmfw/sound/MMSoundGroup.h"
#include "mmfw/task/MMLightweightThread.h"
#include "support/mmfw/MMTestCallbacks.h"
#include "support/mmfw/MMTestStage.h"

namespace {

using Log = std::vector<std::string>;

// Logs a call before passing it to MMMolecule, so the real state still changes and HasKeyFocus or
// GetVisibility can be tested beside the log. HandleKey is the exception: it does not call the
// base. The log is borrowed and must outlive the molecule.
class RecordingMolecule : public MMMolecule {
public:
    RecordingMolecule(MMScene* scene, std::string name, Log* log) : MMMolecule(scene), name_(std::move(name)), log_(log)
    {
    }
    void GainKeyFocus() override
    {
        log_->push_back(name_ + " gain");
        MMMolecule::GainKeyFocus();
    }
    void LoseKeyFocus() override
    {
        log_->push_back(name_ + " lose");
        MMMolecule::LoseKeyFocus();
    }
    bool HandleKey(const MMKeyEvent& event) override
    {
        // The character is written as a decimal number, so 'y' is logged as 121.
        log_->push_back(name_ + " key " + std::to_string(event.character));
        // Reports the key as handled; act.HandleKey passes this result back to the tests.
        return true;
    }
    void ApplyVisibility(MMVisibility visibility) override
    {
        log_->push_back(name_ + " visibility " + std::to_string(visibility));
        MMMolecule::ApplyVisibility(visibility);
    }

private:
    std::string name_;
    Log* log_;
};

class SceneTest : public ::testing::Test {
protected:
    MMKeyEvent Char(uint8_t c)
    {
        MMKeyEvent event;
        event.character = c;
        return event;
    }

    // The act is built on the stage, so the stage must be declared first; destruction then runs in
    // the reverse order.
    MMTestStage stage;
    MMTestAct act{&stage};
    Log log;
};

TEST_F(SceneTest, SceneRegistersWithTheActAndMakesItsGroups)
{
    // Made on the heap so that the test can destroy it and see the act's list become empty again.
    auto* scene = ALMake<MMScene>(&act.GetSceneServices(), nullptr);
    EXPECT_TRUE(act.GetScenes().Contains(scene));
    ASSERT_NE(scene->GetTaskGroup(), nullptr);
    EXPECT_EQ(scene->GetTaskGroup()->GetTaskManager(), &stage.taskManager);
    ASSERT_NE(scene->GetSoundGroup(), nullptr);
    EXPECT_EQ(scene->GetSoundGroup()->GetSoundManager(), &stage.soundManager);
    EXPECT_EQ(scene->GetStage(), &stage);
    UUOwned<MMScene>::DestroyObject(scene);
    EXPECT_TRUE(act.GetScenes().IsEmpty());
}

TEST_F(SceneTest, KeyFocusSetWhileInactiveWaitsForActivation)
{
    MMScene scene(&act.GetSceneServices(), nullptr);
    RecordingMolecule a(&scene, "a", &log);
    RecordingMolecule b(&scene, "b", &log);
    // The scene is not active yet, so the choice is only stored; the molecule gains the focus when
    // Activate runs.
    scene.SetKeyFocus(&a);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(a.HasKeyFocus());

    scene.Activate();
    scene.SetKeyFocus(&b);
    // Setting the same molecule again must do nothing, or the log would show a second lose and
    // gain for b.
    scene.SetKeyFocus(&b);
    scene.Deactivate();
    EXPECT_EQ(log, (Log{"a gain", "a lose", "b gain", "b lose"}));
}

TEST_F(SceneTest, KeysReachTheKeyFocusMoleculeThroughActAndScene)
{
    MMScene scene(&act.GetSceneServices(), nullptr);
    RecordingMolecule field(&scene, "field", &log);
    EXPECT_FALSE(scene.HandleKey(Char('x'))); // no key focus
    field.TakeKeyFocus();
    // No explicit Activate is needed: TakeKeyFocus has already made this the act's focus scene, so
    // the key goes from act to scene to field.
    EXPECT_TRUE(act.HandleKey(Char('y')));
    EXPECT_EQ(log, (Log{"field gain", "field key 121"}));
}

TEST_F(SceneTest, DeletingTheFocusSceneLeavesKeysGoingNowhere)
{
    auto* scene = ALMake<MMScene>(&act.GetSceneServices(), nullptr);
    RecordingMolecule field(scene, "field", &log);
    field.TakeKeyFocus();
    ASSERT_EQ(act.GetFocusScene(), scene);
    // The molecule is owned elsewhere in this test: leave it out first.
    scene->SetKeyFocus(nullptr);
    UUOwned<MMScene>::DestroyObject(scene);
    EXPECT_EQ(act.GetFocusScene(), nullptr);
    EXPECT_FALSE(act.HandleKey(Char('z')));
    // The lose comes from SetKeyFocus(nullptr) while the scene was still active; destroying the
    // scene afterwards adds nothing to the log.
    EXPECT_EQ(log, (Log{"field gain", "field lose"}));
}

TEST_F(SceneTest, TakeKeyFocusOnAnInactiveSceneActivatesActAndSceneFirst)
{
    MMScene scene(&act.GetSceneServices(), nullptr);
    RecordingMolecule field(&scene, "field", &log);
    ASSERT_FALSE(act.IsActive());
    field.TakeKeyFocus();
    EXPECT_TRUE(act.IsActive());
    EXPECT_TRUE(scene.IsActive());
    EXPECT_EQ(act.GetFocusScene(), &scene);
    EXPECT_TRUE(field.HasKeyFocus());
    field.TakeKeyFocus(); // holds it already: nothing
    EXPECT_EQ(log, (Log{"field gain"}));
}

TEST_F(SceneTest, KeyFocusMovesBetweenScenes)
{
    MMScene first(&act.GetSceneServices(), nullptr);
    MMScene second(&act.GetSceneServices(), nullptr);
    RecordingMolecule a(&first, "a", &log);
    RecordingMolecule b(&second, "b", &log);
    a.TakeKeyFocus();
    b.TakeKeyFocus();
    // Taking the focus in the second scene deactivates the first, and a loses the focus before b
    // gains it.
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(log, (Log{"a gain", "a lose", "b gain"}));
}

TEST_F(SceneTest, DestroyingTheKeyFocusMoleculeClearsTheScenesKeyFocus)
{
    MMScene scene(&act.GetSceneServices(), nullptr);
    auto* field = ALMake<RecordingMolecule>(&scene, "field", &log);
    field->TakeKeyFocus();
    UUOwned<MMMolecule>::DestroyObject(field);
    EXPECT_EQ(scene.GetKeyFocus(), nullptr);
    EXPECT_FALSE(act.HandleKey(Char('q')));

    // Also when the scene is inactive and never gave the molecule the focus.
    MMScene idle(&act.GetSceneServices(), nullptr);
    auto* other = ALMake<RecordingMolecule>(&idle, "other", &log);
    // An inactive scene keeps only a pointer to its future focus molecule. Destroying the molecule
    // must clear that pointer too, or a later activation would use a dead object.
    idle.SetKeyFocus(other);
    UUOwned<MMMolecule>::DestroyObject(other);
    EXPECT_EQ(idle.GetKeyFocus(), nullptr);
}

TEST_F(SceneTest, PausingASceneFreezesOnlyItsOwnTasksAndSounds)
{
    MMScene paused(&act.GetSceneServices(), nullptr);
    MMScene running(&act.GetSceneServices(), nullptr);
    int32_t pausedRuns = 0;
    int32_t runningRuns = 0;
    // The time 10 is in the group's own time, which is why a pause can postpone the task.
    paused.GetTaskGroup()->ScheduleAt(MMTestCallback([&] { ++pausedRuns; }), 10);
    running.GetTaskGroup()->ScheduleAt(MMTestCallback([&] { ++runningRuns; }), 10);

    paused.Pause();
    paused.Pause();
    paused.Resume(); // counted: still paused
    // Two pauses and one resume leave a count of 1, so only the running scene's task is executed
    // by 50.
    stage.taskManager.RunUntil(50);
    EXPECT_EQ(pausedRuns, 0);
    EXPECT_EQ(runningRuns, 1);
    MMSoundGroup* pausedSounds = paused.GetSoundGroup();
    EXPECT_EQ(pausedSounds->GetPauseCount(), 1);
    EXPECT_FALSE(running.GetSoundGroup()->IsPaused());

    // Group time stood still while paused: the task is still 10 away.
    paused.Resume();
    EXPECT_FALSE(pausedSounds->IsPaused());
    // The paused group still stands at 0 when it resumes at 50, so its task falls due at 50 + 10 =
    // 60: not at 55, but at 60.
    stage.taskManager.RunUntil(55);
    EXPECT_EQ(pausedRuns, 0);
    stage.taskManager.RunUntil(60);
    EXPECT_EQ(pausedRuns, 1);
}

// Counts its steps, one every 10 ms of its group's time.
class Ticker : public MMLightweightThread {
public:
    using MMLightweightThread::MMLightweightThread;
    // Returning true after Wait(10) lets the thread be stepped again once the wait is over.
    bool Run() override
    {
        ++steps;
        Wait(10);
        return true;
    }
    int32_t steps = 0;
};

TEST_F(SceneTest, PausingASceneFreezesItsLightweightThreadsOnly)
{
    MMScene paused(&act.GetSceneServices(), nullptr);
    MMScene running(&act.GetSceneServices(), nullptr);
    Ticker frozen(paused.GetTaskGroup());
    Ticker ticking(running.GetTaskGroup());
    frozen.Start();
    ticking.Start();
    stage.taskManager.RunUntil(5); // both step once at 0
    paused.Pause();
    // The running ticker steps at 0, 10, 20, 30 and 40, which makes five; the frozen one keeps its
    // single step from time 0.
    stage.taskManager.RunUntil(45);
    EXPECT_EQ(frozen.steps, 1);
    EXPECT_EQ(ticking.steps, 5);
    paused.Resume();
    // The frozen group stopped at 5 and resumed at 45, so at 50 it reaches its own time 10 and the
    // second step falls due.
    stage.taskManager.RunUntil(50); // 5 ms of the paused scene's time had passed
    EXPECT_EQ(frozen.steps, 2);
    frozen.Stop();
    ticking.Stop();
}

TEST_F(SceneTest, NotificationsFireTheirSceneEvents)
{
    MMScene scene(&act.GetSceneServices(), nullptr);
    std::vector<int32_t> fired;
    bool firingSeen = false;
    scene.AddNotification(kMMSceneStagePause, MMTestCallback([&] {
                              fired.push_back(kMMSceneStagePause);
                              // Sampled inside the callback, because the flag is set only while
                              // the event is being fired; the last check sees it cleared.
                              firingSeen = scene.IsFiring();
                          }));
    scene.AddNotification(kMMSceneWindowActivate, MMTestCallback([&] { fired.push_back(kMMSceneWindowActivate); }));
    act.OnStagePause();
    act.OnWindowActivate();
    // Nothing was added for this event, so the list of fired events must stay at two.
    act.OnApplicationActivate();
    EXPECT_EQ(fired, (std::vector<int32_t>{kMMSceneStagePause, kMMSceneWindowActivate}));
    EXPECT_TRUE(firingSeen);
    EXPECT_FALSE(scene.IsFiring());
}

TEST_F(SceneTest, SetVisibilityAppliesOnlyChanges)
{
    MMScene scene(&act.GetSceneServices(), nullptr);
    RecordingMolecule m(&scene, "m", &log);
    // A new molecule is already visible, so this call applies nothing and leaves no log line.
    m.SetVisibility(kMMVisible);
    m.SetVisibility(kMMHidden);
    m.SetVisibility(kMMHidden);
    EXPECT_EQ(log, (Log{"m visibility 0"}));
}

TEST_F(SceneTest, HideAndKeyFocusCallbacksRunAsTasksOfTheScene)
{
    MMScene scene(&act.GetSceneServices(), nullptr);
    RecordingMolecule m(&scene, "m", &log);
    MMTaskCallback hide = m.MakeHideCallback();
    MMTaskCallback focus = m.MakeKeyFocusCallback();
    EXPECT_EQ(hide.GetTaskGroup(), scene.GetTaskGroup());
    hide.Post();
    focus.Post();
    // Post only queues the callbacks; they take effect when the task manager runs.
    EXPECT_TRUE(log.empty());
    stage.taskManager.RunUntil(1);
    EXPECT_EQ(m.GetVisibility(), kMMHidden);
    EXPECT_TRUE(m.HasKeyFocus());
    // The tasks run in the order they were posted. Being hidden does not keep the molecule from
    // taking the focus, and the focus callback works although the scene was never activated by
    // hand.
    EXPECT_EQ(log, (Log{"m visibility 0", "m gain"}));
}

} // namespace
