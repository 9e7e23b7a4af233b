#pragma once
#include <string>

#include "core/Component.h"

// What the socket's synchronous waits need of a countdown control. The control itself is a widget
// (controls/Wait.h); the socket sees it only through this, so the network layer stays free of the
// GUI layer. Being a component, the control tells the socket through free notification when it
// goes away.
class TWaitControl : public TComponent {
public:
    using TComponent::TComponent;

    // The countdown start in whole seconds, as decimal text.
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& Value) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool Value) = 0;
    // True while the countdown runs.
    virtual bool Running() const = 0;
    // Begins counting down from Caption.
    virtual void Start() = 0;
    // Ends the countdown at once.
    virtual void Stop() = 0;
    // Starts the countdown and keeps processing the application's messages until it has stopped,
    // by Stop or by running out.
    virtual void RunModal() = 0;
};
