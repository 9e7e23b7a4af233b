/*
 * Runs RunOverPages over Games, and for each page reached reads its codes with Grammar and sends
 * them through Sender to the contents To picks for that game. Every send adds to Result.Sent,
 * which is kept whether the run ends or is cancelled.
 */
#include "app/emulators/SendAllCodes.h"

#include "app/documents/DocumentDownloads.h"
#include "app/documents/RunPageCodes.h"

TSendAllResult SendAllCodes(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Games,
                            TCodeGrammar Grammar, const TCodeSender& Sender,
                            const TContentChoice& To, bool Enable, QStatusBar* Status) {
    TSendAllResult Result;
    TPageRun Run;
    Run.Doing = "Sending codes";
    Run.Stopped = "Sending cancelled";
    Run.OnCurrent = [&](size_t Index, const std::string& Page) {
        Sender.Send(Games[Index].Name, To(Index), ReadRunPageCodes(Page, Grammar), Enable,
                    Result.Sent);
    };
    try {
        Result.Pages = RunOverPages(Downloads, Games, Status, Run);
    } catch (const EDownloadCancelled&) {
        Result.Cancelled = true;
    }
    return Result;
}
