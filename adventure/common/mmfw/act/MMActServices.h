#pragma once
// The two service objects through which scenes and views register with the
// act that shows them (the view services are declared with the views).
#include "foundation/uu/UUGeometry.h"
#include "mmfw/view/MMView.h"

class MMAct;
class MMScene;
class MMView;

class MMSceneServices {
public:
    virtual ~MMSceneServices() = default;
    virtual void AddScene(MMScene* scene) = 0;
    virtual void RemoveScene(MMScene* scene) = 0;
    virtual void TakeFocus() = 0;
    virtual void SetFocusScene(MMScene* scene) = 0;
    virtual MMScene* GetFocusScene() const = 0;
    virtual MMAct* GetAct() const = 0;
};


// Forwards the scene services to an act of type T.
template <class T>
class MMClassSceneServices : public MMSceneServices {
public:
    explicit MMClassSceneServices(T* owner) : owner_(owner) {}
    void AddScene(MMScene* scene) override { owner_->AddScene(scene); }
    void RemoveScene(MMScene* scene) override { owner_->RemoveScene(scene); }
    void TakeFocus() override { owner_->TakeFocus(); }
    void SetFocusScene(MMScene* scene) override { owner_->SetFocusScene(scene); }
    MMScene* GetFocusScene() const override { return owner_->GetFocusScene(); }
    MMAct* GetAct() const override { return owner_; }

private:
    T* owner_;
};

// Forwards the view services to an act of type T.
template <class T>
class MMClassViewServices : public MMViewServices {
public:
    explicit MMClassViewServices(T* owner) : owner_(owner) {}
    MMAct* GetAct() override { return owner_; }
    void AddView(MMView* view) override { owner_->AddView(view); }
    void RemoveView(MMView* view) override { owner_->RemoveView(view); }
    void SortViews() override { owner_->SortViews(); }
    void OnViewVisibilityChanged(MMView*) override {}
    void InvalidateRect(const UUBoxBase& box) override { owner_->InvalidateRect(box); }
    void ReleaseMouseContext(MMView* view) override { owner_->ReleaseMouseContext(view); }

private:
    T* owner_;
};
