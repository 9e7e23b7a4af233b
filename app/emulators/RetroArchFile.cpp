/*
 * Reads RetroArch's key/value files. ReadSmallFile turns each ReadWholeFile outcome into bytes or
 * one "PATH: reason" string. ParseConfig splits the bytes at '\n' and keeps only lines that
 * ParseLine accepts. FindConfigKey searches those lines from the end, so a repeated key yields its
 * last value.
 */
#include "app/emulators/RetroArchFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/settings/WholeFile.h"

TFileRead ReadSmallFile(const std::string& Path, size_t Limit) {
    TWholeFileRead File = ReadWholeFile(AT_FDCWD, Path, Limit);
    TFileRead Read;
    switch (File.Outcome) {
    case TWholeFileRead::Read: Read.Bytes = std::move(File.Bytes); break;
    case TWholeFileRead::NotAFile: Read.Error = Path + ": not a regular file"; break;
    case TWholeFileRead::TooLong:
        // Limit / 1024 rounds down: a limit of 4 MiB reads as "larger than 4096 KiB".
        Read.Error = Path + ": larger than " + std::to_string(Limit / 1024) + " KiB";
        break;
    case TWholeFileRead::Missing:
    // A missing file and any other failure both report the system's text for the saved errno.
    case TWholeFileRead::Failed: Read.Error = Path + ": " + SystemReason(File.Error); break;
    }
    return Read;
}

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r'; }

std::string_view TrimBlanks(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
    return Text;
}

bool ParseLine(std::string_view Line, TConfigLine& Out) {
    Line = TrimBlanks(Line);
    // Only a line starting with '#' after trimming is a comment here; a '#' later in the line cuts
    // only an unquoted value.
    if (Line.empty() || Line.front() == '#') return false;
    const size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos) return false;
    const std::string_view Key = TrimBlanks(Line.substr(0, Equals));
    // A key containing a blank, '#' or '"' makes the whole line unreadable, so it is passed over.
    if (Key.empty() || Key.find_first_of(" \t#\"") != std::string_view::npos) return false;
    std::string_view Value = TrimBlanks(Line.substr(Equals + 1));
    Out.Key = std::string(Key);
    Out.Quoted = !Value.empty() && Value.front() == '"';
    if (Out.Quoted) {
        Value.remove_prefix(1);
        // An unclosed quote runs to the line's end: `a = "x y` gives "x y". Inside quotes, blanks
        // and '#' are kept.
        Value = Value.substr(0, Value.find('"'));
    } else {
        // `a = 1 # note` gives "1"; `a =` gives an empty, unquoted value.
        Value = Value.substr(0, Value.find_first_of(" \t#"));
    }
    Out.Value = std::string(Value);
    return true;
}

}  // namespace

std::vector<TConfigLine> ParseConfig(std::string_view Bytes) {
    std::vector<TConfigLine> Lines;
    while (!Bytes.empty()) {
        const size_t End = Bytes.find('\n');
        TConfigLine Line;
        if (ParseLine(Bytes.substr(0, End), Line)) Lines.push_back(std::move(Line));
        // The last line is parsed even without a '\n'; the break stops the loop there.
        if (End == std::string_view::npos) break;
        Bytes.remove_prefix(End + 1);
    }
    return Lines;
}

const TConfigLine* FindConfigKey(const std::vector<TConfigLine>& Lines, std::string_view Key) {
    for (auto It = Lines.rbegin(); It != Lines.rend(); ++It)
        if (It->Key == Key) return &*It;
    return nullptr;
}

