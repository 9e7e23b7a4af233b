#pragma once
// kelvara --console C --install retroarch|duckstation [--game NAME]... [--content FILE | --disc
// FILE] [--enable]: the codes of a console's games sent where the emulator looks for them,
// without a window or a display, through the same code as the windows' Send Codes to Emulator.

struct TStartOptions;

// Finds the emulator's folders (naming them and why when they cannot take files, before anything
// is fetched), fetches the list and the pages of its games (all, or those named), and sends each
// game's codes to the player's content of that title (the content or disc named instead, when
// one is). Prints each file written and each game left out, and why, then a summary line, on the
// standard output; failures of pages on the standard error. Returns 0 when every page was read,
// no file failed and every game named was sent, else 1. Needs the application object.
int RunCommandLineInstall(const TStartOptions& Options);
