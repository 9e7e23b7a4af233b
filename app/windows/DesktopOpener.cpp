/*
 * Runs a desktop open request through WinExecWatched and reports each failure in a message box: an
 * opener that ends badly within OpenerWatchMs is described by OpenerFailureText from the watch's
 * callback, and a command that WinExec rejects gets a plain box naming the target.
 */
#include "app/windows/DesktopOpener.h"

#include "app/documents/DownloadFailure.h"

std::string OpenerFailureText(const TOpened& What, int ExitStatus) {
    // A negative status is read as an end by a signal; zero or more is printed as the status.
    const std::string How = ExitStatus < 0 ? "was ended by a signal"
                                           : "ended with status " + std::to_string(ExitStatus);
    return "Could not open " + What.Kind + " " + What.Target + ": xdg-open " + How + ". " +
           What.Advice;
}

void OpenOnDesktop(const std::string& Command, UINT CmdShow, const TOpened& What) {
    const auto Failed = [What](int ExitStatus) {
        MessageBoxA(nullptr, OpenerFailureText(What, ExitStatus).c_str(), ProgramName,
                    MB_OK | MB_ICONERROR);
    };
    // WinExec's values up to 31 are its failures.
    if (WinExecWatched(Command.c_str(), CmdShow, OpenerWatchMs, Failed) > 31) return;
    const std::string Text = "Could not open " + What.Target +
                             ": the desktop's opener (xdg-open) is missing or could not start";
    MessageBoxA(nullptr, Text.c_str(), ApplicationTitle().c_str(), MB_OK);
}
