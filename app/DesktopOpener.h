#pragma once
#include <string>

#include "platform/Windows.h"

// Hands Command ("notepad.exe FILE" or "Start URL") to the desktop through WinExec. When the
// desktop's opener is missing or cannot start, a plain message box says so and names What: a
// click that does nothing would leave the user guessing.
void OpenOnDesktop(const std::string& Command, UINT CmdShow, const std::string& What);
