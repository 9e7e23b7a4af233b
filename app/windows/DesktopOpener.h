#pragma once
#include <string>

#include "platform/Windows.h"

// What a desktop request opens, as its boxes name it.
struct TOpened {
    std::string Kind;    // "the help file"
    std::string Target;  // the file or the URL
    std::string Advice;  // "Is a text editor set up for text files?"
};

// How long the desktop's opener is watched: one that fails does so within this time, one still
// running then has handed the request on (an editor or a browser it waits for).
constexpr UINT OpenerWatchMs = 3000;

// Hands Command ("notepad.exe FILE" or "Start URL") to the desktop through WinExecWatched. When
// the desktop's opener is missing or cannot start, a plain message box says so and names What's
// target; when it ends with a failure status within OpenerWatchMs, a box titled with the
// program's name says which, and what to check: a click that does nothing would leave the user
// guessing.
void OpenOnDesktop(const std::string& Command, UINT CmdShow, const TOpened& What);

// "Could not open the help file /usr/share/kelvara/kvhelp.txt: xdg-open ended with status 3. Is a
// text editor set up for text files?"; ExitStatus -1 when a signal ended it.
std::string OpenerFailureText(const TOpened& What, int ExitStatus);
