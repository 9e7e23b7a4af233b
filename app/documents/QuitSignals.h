#pragma once
#include <atomic>

class TDocumentDownloads;

// The end of a session, a terminal's Ctrl+C or a kill (SIGTERM, SIGINT, SIGHUP) end the run as
// the close box does, so that the run's document folder is removed rather than left behind: a
// download running (even one of Save All Pages) ends at once, its partial file goes, no other
// download starts, and every message loop, the nested one inside a download included, returns.
// A second such signal ends the program the system's way.
//
// A signal only writes to a pipe; the message loop, which watches it, does the rest. Call once,
// after the application object exists.
void EndRunOnTerminationSignals();

// The downloads a signal ends: the main window's, or those of a run without windows (the command
// line's export). Null forgets them; they must be forgotten before they go.
void EndDownloadsOnTerminationSignals(TDocumentDownloads* Downloads);

// The signal that ended the run, 0 while none has.
int TerminationSignal();

// True from the first such signal on, set by the signal itself: work that does not turn the
// message loop (reading a page's codes) looks at it to end within a second.
const std::atomic<bool>* RunEnding();
