#pragma once
// The files of RetroArch's folders as it reads them: `key = "value"` lines (its configuration,
// its cheat files, its cores' .info files), read whole from a regular file of bounded size.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TFileRead {
    std::string Bytes;
    std::string Error;  // "FILE: reason"; empty when Bytes hold the file
};

// The file at Path whole when it is a regular file (a link to one is followed) of at most Limit
// bytes.
TFileRead ReadSmallFile(const std::string& Path, size_t Limit);

// One `key = value` line: the value without its quotes, and whether it had them.
struct TConfigLine {
    std::string Key;
    std::string Value;
    bool Quoted = false;
};

// Every key line in order. A `#` starts a comment outside quotes; a quoted value runs to the next
// quote (RetroArch knows no escapes), an unquoted one to the first blank; a line without `=` or
// key is passed over, as RetroArch does.
std::vector<TConfigLine> ParseConfig(std::string_view Bytes);

// The value of the last line of Key, as the last one set wins; nullptr when there is none.
const TConfigLine* FindConfigKey(const std::vector<TConfigLine>& Lines, std::string_view Key);

