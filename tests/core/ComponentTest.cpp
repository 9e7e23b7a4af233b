/*
 * Tests TComponent ownership: deleting an owner frees every component below it, a component
 * deleted on its own leaves its owner's list, and a free notification tells a watcher that its
 * target is going. TProbe writes to the shared Log when destroyed and when it drops its watched
 * pointer, so each test clears Log and compares the exact order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Component.h"

namespace {
std::vector<std::string> Log;

class TProbe : public TComponent {
public:
    TProbe(TComponent* Owner, std::string Name) : TComponent(Owner), Name(std::move(Name)) {}
    // Destroying() is read inside the destructor, so the entry shows whether an owner marked this
    // component before freeing it.
    ~TProbe() override { Log.push_back(Name + (Destroying() ? " marked" : " unmarked")); }
    TComponent* Watched = nullptr;

protected:
    void Notification(TComponent* C, TOperation Op) override {
        if (Op == opRemove && C == Watched) {
            Watched = nullptr;
            Log.push_back(Name + " forgot");
        }
    }

private:
    std::string Name;
};
}  // namespace

TEST(Component, OwnerFreesWhatItOwnsAllMarkedFirst) {
    Log.clear();
    auto* Root = new TProbe(nullptr, "root");
    auto* Child = new TProbe(Root, "child");
    new TProbe(Child, "grandchild");
    // Only the direct child counts; the grandchild is owned by Child.
    EXPECT_EQ(Root->ComponentCount(), 1);
    EXPECT_FALSE(Child->Destroying());
    // Root is deleted directly, so only it logs unmarked; its child and grandchild are marked
    // before any destructor runs.
    delete Root;
    EXPECT_EQ(Log,
              (std::vector<std::string>{"root unmarked", "child marked", "grandchild marked"}));
}

TEST(Component, SelfDestructionIsUnmarkedAndLeavesTheOwner) {
    Log.clear();
    TProbe Root(nullptr, "root");
    auto* Child = new TProbe(&Root, "child");
    delete Child;
    EXPECT_EQ(Root.ComponentCount(), 0);
    EXPECT_EQ(Log, (std::vector<std::string>{"child unmarked"}));
}

TEST(Component, FreeNotificationClearsAReference) {
    Log.clear();
    TProbe Watcher(nullptr, "watcher");
    auto* Target = new TProbe(nullptr, "target");
    Watcher.Watched = Target;
    Target->FreeNotification(&Watcher);
    delete Target;
    EXPECT_EQ(Watcher.Watched, nullptr);
    EXPECT_EQ(Log, (std::vector<std::string>{"target unmarked", "watcher forgot"}));
}
