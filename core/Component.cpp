/*
 * Keeps an ownership tree and two-way free-notification links between components. Destruction
 * first marks the whole owned subtree as destroying, then tells each linked component, then
 * deletes owned components from the back. Each child's destructor removes itself from its owner's
 * list, which is what lets that loop end.
 */
#include "core/Component.h"

#include <algorithm>

namespace {
void EraseOne(std::vector<TComponent*>& List, TComponent* Item) {
    auto It = std::find(List.begin(), List.end(), Item);
    if (It != List.end()) List.erase(It);
}
}  // namespace

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    MarkDestroying();
    // Tell everyone who asked, then free what we own; each owned component removes itself.
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // Unlinking first means the other side, when freed later, never reaches this
        // half-destroyed component.
        EraseOne(Other->FFreeNotifies, this);
        Other->Notification(this, opRemove);
    }
    while (!FComponents.empty()) delete FComponents.back();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::MarkDestroying() {
    if (FDestroying) return;
    FDestroying = true;
    for (TComponent* Child : FComponents) Child->MarkDestroying();
}

void TComponent::InsertComponent(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    EraseOne(FComponents, AComponent);
    AComponent->FOwner = nullptr;
    // When a child is deleted from its owner's destructor, this call reaches only the base
    // Notification, since a destructor no longer runs the overrides of derived classes.
    Notification(AComponent, opRemove);
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(AComponent);
        AComponent->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    EraseOne(FFreeNotifies, AComponent);
    EraseOne(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent*, TOperation) {}
