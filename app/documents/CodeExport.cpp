/*
 * Writes cheat files into a folder, one per game, and sums up the run. TExportFolder opens the
 * folder once as a directory descriptor so that later writes go relative to it, and it hands out
 * names unique within that object. ExportAllCodes runs over the pages with RunOverPages, reads
 * each page's codes and writes a file only when there are some, counting games, files, codes and
 * pages without codes. ExportSummary turns that result into one line.
 */
#include "app/documents/CodeExport.h"

#include <fcntl.h>

#include <cerrno>

#include "app/documents/DownloadProgress.h"
#include "app/documents/RunPageCodes.h"

TExportFolder::TExportFolder(std::string Path) : FPath(std::move(Path)) {
    // O_DIRECTORY makes a path that is not a folder fail here; O_CLOEXEC keeps the descriptor out
    // of child processes.
    FDir = TFd(open(FPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!FDir.Valid())
        throw Exception("Cannot write code files in " + FPath + ": " + SystemReason(errno));
}

void TExportFolder::Write(const std::string& Name, std::string_view Data) const {
    const TWholeFileWrite Write = WriteWholeFile(FDir.Get(), Name, Data, 0666);
    if (!Write.Error) return;
    // A failure on a file that was never created, or one that FailsEveryFile judges would hit
    // every file, stops the whole run with EStopPages; otherwise only this file fails.
    if (!Write.Created || FailsEveryFile(Write.Error))
        throw EStopPages("Cannot write code files in " + FPath + ": " +
                         SystemReason(Write.Error));
    throw Exception("Cannot write " + FPath + "/" + Name + ": " + SystemReason(Write.Error));
}

std::string TExportFolder::Unique(const std::string& Name) {
    const size_t Dot = Name.rfind('.');
    const std::string Stem = Dot == std::string::npos ? Name : Name.substr(0, Dot);
    const std::string Extension = Dot == std::string::npos ? "" : Name.substr(Dot);
    std::string Given = Name;
    // Tries the name as given, then numbered stems until one that this object has not given
    // before. For example, "Racer.cht" asked twice gives "Racer (2).cht", and "Racer" gives "Racer
    // (2)". Files already in the folder do not count.
    for (int Number = 2; !FGiven.insert(Given).second; ++Number)
        Given = Stem + " (" + std::to_string(Number) + ")" + Extension;
    return Given;
}

void WriteCheatFile(const std::string& Path, const std::vector<TCode>& Codes,
                    TCheatFormat Format) {
    const size_t Slash = Path.rfind('/');
    // The folder is the text before the last slash: with no slash it is ".", and with a single
    // leading slash it is "/". With npos, Slash + 1 wraps to 0, so the whole path becomes the file
    // name.
    const std::string Folder =
        Slash == std::string::npos ? "." : (Slash == 0 ? "/" : Path.substr(0, Slash));
    TExportFolder(Folder).Write(Path.substr(Slash + 1), CheatFile(Codes, Format));
}

TExportResult ExportAllCodes(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Games,
                             TCodeGrammar Grammar, TCheatFormat Format, const std::string& Folder,
                             QStatusBar* Status) {
    // Opened before the run, so a folder that cannot be used raises before any page is fetched.
    TExportFolder Into(Folder);
    TExportResult Result;
    TPageRun Run;
    Run.Doing = "Exporting codes";
    Run.Stopped = "Export cancelled";
    Run.OnCurrent = [&](size_t Index, const std::string& Page) {
        const std::vector<TCode> Codes = ReadRunPageCodes(Page, Grammar);
        // A page with no codes writes nothing and is only counted.
        if (Codes.empty()) {
            ++Result.WithoutCodes;
            return;
        }
        Into.Write(Into.Unique(CheatFileName(Games[Index].Name, Format)),
                   CheatFile(Codes, Format));
        ++Result.Games;
        ++Result.Files;
        Result.Codes += static_cast<int>(Codes.size());
    };
    Result.Pages = RunOverPages(Downloads, Games, Status, Run);
    SayStatus(Status, QString::fromStdString(ExportSummary(Result, true, Folder)));
    return Result;
}

namespace {

// "1 code", "2 codes".
std::string Counted(size_t Count, const char* Thing) {
    return std::to_string(Count) + " " + Thing + (Count == 1 ? "" : "s");
}

}  // namespace

std::string ExportSummary(const TExportResult& Result, bool NameFailures,
                          const std::string& Folder) {
    std::string Text = "Exported " + Counted(size_t(Result.Codes), "code") + " of " +
                       Counted(size_t(Result.Games), "game") + " to " +
                       Counted(size_t(Result.Files), "file");
    if (!Folder.empty()) Text += " in " + Folder;
    if (Result.WithoutCodes > 0)
        Text += "; " + std::to_string(Result.WithoutCodes) + " without codes";
    const TSaveAllResult& Pages = Result.Pages;
    // The failed count is always shown, even when it is 0.
    Text += "; " + std::to_string(Pages.Failed.size()) + " failed";
    if (NameFailures)
        for (const std::string& Failure : Pages.Failed)
            Text += (&Failure == &Pages.Failed.front() ? ": " : ", ") + Failure;
    if (const std::string Note = FromCopiesNote(Pages); !Note.empty()) Text += "; " + Note;
    // Only the first stop reason is added, and it ends the line.
    if (const std::vector<std::string> Reasons = StopReasons(Pages); !Reasons.empty())
        return Text + "; " + Reasons.front();
    return Text;
}
