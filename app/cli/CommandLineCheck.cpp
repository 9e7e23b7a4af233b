/*
 * Runs the command-line page check. The page is read from a local file or a URL: a file is bounded
 * by ReadWholeFile, and a URL goes through the run's downloads. It is then parsed by
 * CheckPageCodes, with the same grammar and ending signal as the windows use, and printed as
 * tab-separated lines. Every failure becomes a message on standard error and an exit status from
 * TCheckStatus. A cancellation, whether in reading or in downloading, ends through EndCancelled.
 */
#include "app/cli/CommandLineCheck.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/cli/ConsoleDownloads.h"
#include "app/documents/DownloadFailure.h"
#include "app/documents/LocalDocuments.h"
#include "app/documents/QuitSignals.h"
#include "app/settings/StartOptions.h"
#include "app/settings/WholeFile.h"
#include "codes/PageBlocks.h"
#include "codes/PageCheck.h"
#include "text/TerminalText.h"

namespace {

bool IsUrl(const std::string& Page) {
    return Page.rfind("http://", 0) == 0 || Page.rfind("https://", 0) == 0;
}

// A maker's file, read as a download is bounded: a regular file (a FIFO or a device is refused
// before anything is read) of at most MaxDocumentBytes, never more read than that.
std::string ReadPageFile(const std::string& Path) {
    constexpr size_t Most = TDocumentDownloads::MaxDocumentBytes;
    TWholeFileRead File = ReadWholeFile(AT_FDCWD, Path, Most);
    std::string Why;
    switch (File.Outcome) {
    case TWholeFileRead::Read: return std::move(File.Bytes);
    case TWholeFileRead::NotAFile:
        // A directory gets the system's "Is a directory" reason. A FIFO, device or other
        // non-regular file gets a plain message.
        Why = S_ISDIR(File.Mode) ? SystemReason(EISDIR) : "it is no regular file";
        break;
    // Most is shifted right by 20 to give whole MiB for the message, rounding down.
    case TWholeFileRead::TooLong: Why = "longer than " + std::to_string(Most >> 20) + " MiB"; break;
    case TWholeFileRead::Missing:
    case TWholeFileRead::Failed: Why = SystemReason(File.Error); break;
    }
    throw Exception("Cannot read " + Path + ": " + Why);
}

std::string PageBytes(TConsoleDownloads& Console, const std::string& Page) {
    if (!IsUrl(Page)) return ReadPageFile(Page);
    std::string Bytes;
    NamingFailure({"the page " + Page, "page"}, Page, Console.Client,
                  [&] { Bytes = Console.Downloads.FetchBytes(Page); }, TFailureReader::Terminal);
    // When the bytes came from a kept copy rather than the network, the note saying so goes to
    // standard error, so that standard output keeps only the check's lines.
    if (const QString Note = Console.Downloads.OfflineNote(); !Note.isEmpty())
        SayOnStandardError(Note.toStdString());
    return Bytes;
}

void Print(const std::string& Kind, const std::string& First, const std::string& Second = {}) {
    std::string Line = Kind + '\t' + ForTerminal(First);
    if (!Second.empty()) Line += '\t' + ForTerminal(Second);
    std::printf("%s\n", Line.c_str());
}

void PrintCheck(const TPageCheck& Check) {
    for (const TCode& Code : Check.Codes) {
        std::string Lines;
        // A code's lines are joined with " + " so that each code fits on one output line.
        for (const std::string& Line : Code.Lines) Lines += (Lines.empty() ? "" : " + ") + Line;
        Print("code", Code.Name, Lines);
    }
    for (const TNotRead& Line : Check.NotRead) Print("not read", Line.Line, Line.Why);
    for (const std::string& Name : Check.Twice) Print("name twice", Name);
    if (Check.Codes.empty()) SayOnStandardError("No code was read from the page");
}

}  // namespace

int RunCommandLineCheck(const TStartOptions& Options) {
    TLocalDocuments::RemoveAbandoned();
    TConsoleDownloads Console(Options.Offline);
    // The console's index doubles as the code grammar.
    const auto Grammar = static_cast<TCodeGrammar>(Options.ConsoleIndex);
    TPageCheck Check;
    try {
        Check = CheckPageCodes(PageBytes(Console, Options.CheckPage), Grammar, RunEnding());
    } catch (const EReadStopped&) {
        // Both kinds of stop end alike, with status CheckUnreadable.
        return EndCancelled("Check", CheckUnreadable);
    } catch (const EDownloadCancelled&) {
        return EndCancelled("Check", CheckUnreadable);
    } catch (const Exception& E) {
        SayOnStandardError(E.what());
        return CheckUnreadable;
    }
    PrintCheck(Check);
    // CheckReported means something was printed as not read or as a name used twice, according to
    // TPageCheck::Clean. It still returns after the codes were listed.
    return Check.Clean() ? CheckClean : CheckReported;
}
