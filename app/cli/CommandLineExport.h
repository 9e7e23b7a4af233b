#pragma once
// kelvara --console C --export F --to DIR [--game NAME]...: the codes of a console's games
// exported without a window or a display, through the same downloads as the windows'.

struct TStartOptions;

// Fetches the console's list and the pages of its games (all, or those named), writes one cheat
// file per game with codes, prints one summary line to the standard output and names each
// failure on the standard error. Needs the application object (a QCoreApplication does) for the
// message loop. Returns 0 when every page was read, else 1.
int RunCommandLineExport(const TStartOptions& Options);
