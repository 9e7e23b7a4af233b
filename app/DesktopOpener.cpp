/*
 * Opens a command through WinExec and, if it fails to start, explains the failure in a message box
 * titled with the application's name.
 */
#include "app/DesktopOpener.h"

void OpenOnDesktop(const std::string& Command, UINT CmdShow, const std::string& What) {
    // WinExec's values up to 31 are its failures.
    if (WinExec(Command.c_str(), CmdShow) > 31) return;
    const std::string Text = "Could not open " + What +
                             ": the desktop's opener (xdg-open) is missing or could not start";
    MessageBoxA(nullptr, Text.c_str(), ApplicationTitle().c_str(), MB_OK);
}
