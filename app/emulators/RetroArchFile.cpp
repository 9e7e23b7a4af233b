#include "app/emulators/RetroArchFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/settings/WholeFile.h"

TFileRead ReadSmallFile(const std::string& Path, size_t Limit) {
    TFileRead Read;
    TFd File(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat Status {};
    if (!File.Valid() || ::fstat(File.Get(), &Status) != 0) {
        Read.Error = Path + ": " + SystemReason(errno);
        return Read;
    }
    if (!S_ISREG(Status.st_mode)) {
        Read.Error = Path + ": not a regular file";
        return Read;
    }
    if (static_cast<unsigned long long>(Status.st_size) > Limit) {
        Read.Error = Path + ": larger than " + std::to_string(Limit / 1024) + " KiB";
        return Read;
    }
    // Read one byte past the limit, so that a file that grew since fstat is still refused.
    std::string Bytes(Limit + 1, '\0');
    size_t Got = 0;
    while (Got < Bytes.size()) {
        const ssize_t N = ::read(File.Get(), Bytes.data() + Got, Bytes.size() - Got);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) {
            Read.Error = Path + ": " + SystemReason(errno);
            return Read;
        }
        if (N == 0) break;
        Got += static_cast<size_t>(N);
    }
    if (Got > Limit) {
        Read.Error = Path + ": larger than " + std::to_string(Limit / 1024) + " KiB";
        return Read;
    }
    Bytes.resize(Got);
    Read.Bytes = std::move(Bytes);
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
    if (Line.empty() || Line.front() == '#') return false;
    const size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos) return false;
    const std::string_view Key = TrimBlanks(Line.substr(0, Equals));
    if (Key.empty() || Key.find_first_of(" \t#\"") != std::string_view::npos) return false;
    std::string_view Value = TrimBlanks(Line.substr(Equals + 1));
    Out.Key = std::string(Key);
    Out.Quoted = !Value.empty() && Value.front() == '"';
    if (Out.Quoted) {
        Value.remove_prefix(1);
        Value = Value.substr(0, Value.find('"'));
    } else {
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

std::string OwnFolderError(const std::string& Path) {
    struct stat Status {};
    if (::stat(Path.c_str(), &Status) != 0) return Path + ": " + SystemReason(errno);
    if (!S_ISDIR(Status.st_mode)) return Path + ": " + SystemReason(ENOTDIR);
    if (Status.st_uid != ::geteuid()) return Path + ": not your own folder (it belongs to another user)";
    if (::access(Path.c_str(), R_OK | W_OK | X_OK) != 0) return Path + ": " + SystemReason(errno);
    return {};
}
