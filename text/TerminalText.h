#pragma once
// What the command line prints of text it did not write itself (a list's names, a page's codes, a
// server's reason, a path): a terminal takes control characters as commands (a new window title,
// a cleared screen, a write to the clipboard), so none of them reaches it raw.
#include <string>
#include <string_view>

// Text with every C0 control (TAB and line ends included), DEL and C1 control (U+0080 to U+009F)
// shown escaped ("\x1b", "\x7f", "\u009b"), and every byte that is not part of valid UTF-8 shown
// as "\xNN"; all else as it is.
std::string ForTerminal(std::string_view Text);

// Writes Text to the standard error as the program's message: its first line after "kelvara: ",
// each further line indented beneath it, every line through ForTerminal.
void SayOnStandardError(std::string_view Text);
