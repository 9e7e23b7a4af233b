#pragma once
#include <functional>

// Windows owned by the application object: created on first use, kept for the rest of the run and
// destroyed only when the application shuts down.

// Creates a T into Reference unless Reference already holds one; returns it.
template <class T>
T* CreateOwnedByApplication(T*& Reference);

// Destroys every window created above, newest first, and empties their references. The program
// calls it when its message loop has ended; tests call it to start again from nothing.
void DestroyApplicationWindows();

// The program's run once its application object exists: removes the document folders of runs
// that were killed, makes termination signals end the run (see EndRunOnTerminationSignals),
// shows the main window, turns the message loop until it closes and destroys the windows.
// Shown, when given, runs once the main window shows. Returns the message loop's status.
int RunMainWindow(const std::function<void()>& Shown = {});

// Registers how a window created for the application is destroyed.
void RegisterApplicationWindow(std::function<void()> Destroy);

template <class T>
T* CreateOwnedByApplication(T*& Reference) {
    if (!Reference) {
        Reference = new T(nullptr);
        RegisterApplicationWindow([&Reference] {
            delete Reference;
            Reference = nullptr;
        });
    }
    return Reference;
}
