#pragma once
#include <cstddef>
#include <vector>

// Root of the objects that events name as their sender.
class TObject {
public:
    virtual ~TObject() = default;
};

// A non-visual component: it owns the components created with it as owner and frees them when it
// is freed. Before any of them is freed, all are marked as being destroyed, so that the cleanup of
// an owned component can tell an owner-driven teardown from its own (sockets fire no close events
// then). Free notification tells interested components that one they refer to is going away.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    bool Destroying() const { return FDestroying; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }

    // Asks that Notification(AComponent, opRemove) reaches this component when AComponent is freed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

protected:
    enum TOperation { opInsert, opRemove };
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    void MarkDestroying();
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    bool FDestroying = false;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};
