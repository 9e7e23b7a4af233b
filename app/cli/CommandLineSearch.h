#pragma once
// kelvara --console C --search WORDS [--offline]: the codes of a console's games that hold every
// word, printed without a window or a display, the pages read through the offline copies.

struct TStartOptions;

// Fetches the console's list and every page not held current (offline: reads the copies alone),
// prints one line per code found, "game<TAB>code name<TAB>lines joined by " + "", in list order
// (each field escaped for a terminal, see app/TerminalText.h), and names each page that could not
// be searched on the standard error. A blank query fetches nothing. Needs the application object
// (a QCoreApplication does) for the message loop. Returns its exit status, below.
int RunCommandLineSearch(const TStartOptions& Options);

// The search's exit statuses (2 is a refused command line, 128 + N a signal N).
enum TSearchStatus : int {
    SearchFound = 0,    // codes were found (pages that could not be searched are named)
    SearchNoMatch = 1,  // every page was searched and no code holds every word
    SearchFailed = 3,   // no code found, and the list or some page could not be searched
};
