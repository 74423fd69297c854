/*
 * Ties a scene's key focus, task and sound groups and event callbacks to its services and stage.
 * The focus molecule is remembered apart from activity: one chosen while the scene is inactive
 * gains focus in Activate, and Deactivate takes the focus away without forgetting the molecule.
 * Pause and Resume act on both groups together.
 */
#include "mmfw/scene/MMScene.h"

#include "mmfw/act/MMAct.h"
#include "mmfw/act/MMMolecule.h"
#include "mmfw/sound/MMSoundGroup.h"
#include "mmfw/stage/MMStageInterface.h"
#include "mmfw/task/MMTaskManager.h"

MMScene::MMScene(MMSceneServices* services, MMEnclosure* enclosure) : services_(services), enclosure_(enclosure)
{
    if (services_ != nullptr)
        services_->AddScene(this);
    MMStage* stage = GetStage();
    // Without an act or a stage no groups are made, so Pause and Resume test for them.
    if (stage != nullptr) {
        taskGroup_ = ALMake<MMTaskGroup>(stage->GetTaskManager());
        soundGroup_ = ALMake<MMSoundGroup>(stage->GetSoundManager());
    }
}

MMScene::~MMScene()
{
    if (services_ != nullptr)
        services_->RemoveScene(this);
    registrations_.Clear();
    delete soundGroup_;
    delete taskGroup_;
}

void MMScene::Detach()
{
    // Gives up the focus only when this scene holds it, leaving another scene's focus alone.
    if (services_ != nullptr && services_->GetFocusScene() == this)
        services_->SetFocusScene(nullptr);
}

MMStage* MMScene::GetStage() const
{
    MMAct* act = GetAct();
    return act != nullptr ? act->GetStage() : nullptr;
}

void MMScene::TakeFocus()
{
    if (active_ || services_ == nullptr)
        return;
    services_->TakeFocus();
    services_->SetFocusScene(this);
}

void MMScene::SetKeyFocus(MMMolecule* molecule)
{
    if (molecule == keyFocus_)
        return;
    // The old molecule loses focus before the new one gains it. HasKeyFocus is tested because a
    // molecule set while the scene was inactive may not have gained it.
    if (keyFocus_ != nullptr && keyFocus_->HasKeyFocus())
        keyFocus_->LoseKeyFocus();
    keyFocus_ = molecule;
    if (keyFocus_ != nullptr && active_)
        keyFocus_->GainKeyFocus();
}

bool MMScene::HandleKey(const MMKeyEvent& event)
{
    return keyFocus_ != nullptr && keyFocus_->HandleKey(event);
}

void MMScene::Activate()
{
    active_ = true;
    if (keyFocus_ != nullptr)
        keyFocus_->GainKeyFocus();
}

void MMScene::Deactivate()
{
    if (keyFocus_ != nullptr)
        keyFocus_->LoseKeyFocus();
    active_ = false;
}

void MMScene::Pause()
{
    if (taskGroup_ != nullptr)
        taskGroup_->Pause();
    if (soundGroup_ != nullptr)
        soundGroup_->Pause();
}

void MMScene::Resume()
{
    if (taskGroup_ != nullptr)
        taskGroup_->Resume();
    if (soundGroup_ != nullptr)
        soundGroup_->Resume();
}

void MMScene::AddNotification(int32_t event, UUCallbackRef callback)
{
    registrations_.PushBack(NotificationRegistration{std::move(callback), event});
}

void MMScene::FireEvent(int32_t event)
{
    firing_ = true;
    // Matching callbacks run in the order they were added, with firing_ true meanwhile.
    for (auto& registration : registrations_)
        if (registration.event == event && registration.callback)
            registration.callback->Call();
    firing_ = false;
}
