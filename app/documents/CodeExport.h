#pragma once
// The codes of a list's pages written as cheat files, one per game, into a folder of the user's
// choice; the windows and the command line share it.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/documents/SaveAllPages.h"
#include "app/settings/WholeFile.h"
#include "codes/CheatFormats.h"

class QStatusBar;
class TDocumentDownloads;

// A folder cheat files are written into, each file whole (see app/WholeFile.h).
class TExportFolder {
public:
    // Raises Exception "Cannot write code files in DIR: REASON" when Path is no folder that
    // can be opened.
    explicit TExportFolder(std::string Path);

    // Writes Data as Name, in place of any file of that name. Raises EStopPages naming the
    // folder and the system's reason when no file of the folder can be written (it takes no new
    // file, its disk is full or read-only), else Exception naming the file.
    void Write(const std::string& Name, std::string_view Data) const;
    // Name, or "NAME (2).EXT", "NAME (3).EXT"... when this folder's earlier Unique gave it already.
    std::string Unique(const std::string& Name);
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    TFd FDir;
    std::set<std::string> FGiven;
};

// Writes Codes (none empty) in Format to the file at Path, whole; raises as TExportFolder.
void WriteCheatFile(const std::string& Path, const std::vector<TCode>& Codes,
                    TCheatFormat Format);

struct TExportResult {
    TSaveAllResult Pages;  // the run over the pages: read, failed, why it stopped
    int Games = 0;         // games whose codes were written
    int Codes = 0;
    int Files = 0;
    int WithoutCodes = 0;  // pages read that hold no code in a known shape
};

// Reads every page of Games through the offline copies (RunOverPages: fetched when not current,
// offline the copies alone) and writes each game's codes, read with Grammar, as a file in Format
// named by CheatFileName into Folder. A game without codes gets no file. Status shows the
// progress, then ExportSummary naming Folder. Raises Exception when Folder cannot be written at all, before
// anything is fetched, and EDownloadCancelled as RunOverPages.
TExportResult ExportAllCodes(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Games,
                             TCodeGrammar Grammar, TCheatFormat Format, const std::string& Folder,
                             QStatusBar* Status);

// "Exported 42 codes of 7 games to 7 files; 2 without codes; 1 failed" ("1 code", "1 game",
// "1 file" for one), with NameFailures the failures named after it (": Racer (Not Found)"), then
// FromCopiesNote when the pages came from their copies, and why the run stopped when it did. A
// Folder given is named after the files ("to 7 files in /home/ann/Codes"), so that the user knows
// where to find them.
std::string ExportSummary(const TExportResult& Result, bool NameFailures,
                          const std::string& Folder = {});
