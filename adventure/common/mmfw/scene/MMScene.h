#pragma once
// A scene: molecules shown through an enclosure, with a task group and a
// sound group of its own so that pausing it stops its timed work and its
// sounds. One molecule of the scene holds the key focus.
#include <cstdint>

#include "foundation/al/ALAllocator.h"
#include "foundation/uu/UUList.h"
#include "mmfw/act/MMActServices.h"
#include "mmfw/input/MMInputStrategyEvent.h"
#include "mmfw/task/MMTaskCallback.h"

class MMAct;
class MMEnclosure;
class MMMolecule;
class MMSoundGroup;
class MMStage;
class MMTaskGroup;

// Scene events fired by the notifications.
enum MMSceneEvent : int32_t {
    kMMSceneApplicationActivate = 0,
    kMMSceneApplicationDeactivate = 1,
    kMMSceneWindowActivate = 2,
    kMMSceneWindowDeactivate = 3,
    kMMSceneStagePause = 4,
    kMMSceneStageResume = 5,
};

class MMScene : public ALObject {
public:
    struct NotificationRegistration {
        UUCallbackRef callback;
        int32_t event;
    };

    MMScene(MMSceneServices* services, MMEnclosure* enclosure);
    virtual ~MMScene();
    MMScene(const MMScene&) = delete;
    MMScene& operator=(const MMScene&) = delete;

    // Run before deletion: gives up the act's focus.
    virtual void Detach();
    virtual bool HandleKey(const MMKeyEvent& event);
    virtual void OnApplicationActivate() { FireEvent(kMMSceneApplicationActivate); }
    virtual void OnApplicationDeactivate() { FireEvent(kMMSceneApplicationDeactivate); }
    virtual void OnWindowActivate() { FireEvent(kMMSceneWindowActivate); }
    virtual void OnWindowDeactivate() { FireEvent(kMMSceneWindowDeactivate); }
    virtual void Activate();
    virtual void Deactivate();
    virtual void OnStagePause() { FireEvent(kMMSceneStagePause); }
    virtual void OnStageResume() { FireEvent(kMMSceneStageResume); }
    virtual void Pause();
    virtual void Resume();

    // Makes this the act's focus scene, taking the stage's focus first.
    void TakeFocus();
    void SetKeyFocus(MMMolecule* molecule);
    MMMolecule* GetKeyFocus() const { return keyFocus_; }

    void AddNotification(int32_t event, UUCallbackRef callback);
    void FireEvent(int32_t event);
    bool IsFiring() const { return firing_; }

    MMSceneServices* GetServices() const { return services_; }
    MMAct* GetAct() const { return services_ != nullptr ? services_->GetAct() : nullptr; }
    MMStage* GetStage() const;
    MMEnclosure* GetEnclosure() const { return enclosure_; }
    MMTaskGroup* GetTaskGroup() const { return taskGroup_; }
    MMSoundGroup* GetSoundGroup() const { return soundGroup_; }
    bool IsActive() const { return active_; }

private:
    MMSceneServices* services_;
    MMTaskGroup* taskGroup_ = nullptr;
    MMSoundGroup* soundGroup_ = nullptr;
    bool active_ = false;
    MMMolecule* keyFocus_ = nullptr;
    MMEnclosure* enclosure_;
    UUList<NotificationRegistration> registrations_;
    bool firing_ = false;
};
