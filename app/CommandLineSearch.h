#pragma once
// kelvara --console C --search WORDS [--offline]: the codes of a console's games that hold every
// word, printed without a window or a display, the pages read through the offline copies.

struct TStartOptions;

// Fetches the console's list and every page not held current (offline: reads the copies alone),
// prints one line per code found, "game<TAB>code name<TAB>lines joined by " + "", in list order,
// and names each page that could not be searched on the standard error. A blank query fetches
// nothing. Needs the application object (a QCoreApplication does) for the message loop. Returns
// 0 when codes were found, else 1.
int RunCommandLineSearch(const TStartOptions& Options);
