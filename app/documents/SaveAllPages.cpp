#include "app/documents/SaveAllPages.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>

#include "app/documents/DocumentDownloads.h"
#include "app/documents/DownloadProgress.h"
#include "app/documents/FetchedPage.h"
#include "app/documents/OfflineCopies.h"
#include "net/HttpProt.h"

namespace {
void Say(QStatusBar* Status, const std::string& Text) {
    SayStatus(Status, QString::fromStdString(Text));
}

std::string WhyOf(std::exception_ptr Failure) {
    try {
        std::rethrow_exception(Failure);
    } catch (const std::exception& E) {
        return E.what();
    }
}

// Counts one page's outcome into Result; false when the run must stop there. Unreachable: the
// page's request never reached the server, so no later one will.
bool Count(TSaveAllResult& Result, const TPageToSave& Page, std::exception_ptr Failure,
           bool Unreachable) {
    if (!Failure) {
        ++Result.Saved;
        return true;
    }
    try {
        std::rethrow_exception(Failure);
    } catch (const EStopPages& E) {
        Result.Failed.push_back(Page.Name + " (" + E.what() + ")");
        Result.Stopped = E.what();
        return false;
    } catch (const ECopyNotKept& E) {
        // Downloaded but not kept: no page counts as saved that cannot be read offline.
        Result.Failed.push_back(Page.Name + " (" + E.what() + ")");
        if (E.EveryCopy()) {
            Result.CannotKeep = E.what();
            return false;
        }
    } catch (const Exception& E) {
        Result.Failed.push_back(Page.Name + " (" + E.what() + ")");
        if (Unreachable) {
            Result.Unreachable = E.what();
            return false;
        }
    }
    return true;
}

int Done(const TSaveAllResult& Result) {
    return Result.Saved + static_cast<int>(Result.Failed.size());
}

std::string Progress(const TPageRun& Run, const TSaveAllResult& Result) {
    return Run.Doing + ": " + std::to_string(std::min(Done(Result) + 1, Result.Total)) + " of " +
           std::to_string(Result.Total);
}

// Hands the page's bytes, from its copy, to Run; what that raises is the page's failure, and so
// is a copy that is not there (Missing says why).
std::exception_ptr HandOver(TDocumentDownloads& Downloads, const TPageRun& Run, size_t Index,
                            const std::string& Url, const char* Missing) {
    if (!Run.OnCurrent) return nullptr;
    try {
        const std::optional<TOfflineCopy> Copy =
            Downloads.Copies() ? Downloads.Copies()->Find(Url) : std::nullopt;
        if (!Copy) throw Exception(Missing);
        Run.OnCurrent(Index, Copy->Body);
    } catch (const EDownloadCancelled&) {
        throw;
    } catch (const Exception&) {
        return std::current_exception();
    }
    return nullptr;
}

using THeard = std::function<bool(size_t Index, std::exception_ptr Failure, bool Unreachable)>;

// Offline, nothing is refreshed: each page is read from its copy, or fails for the want of one.
// Without copies to keep (none, or a folder refused), each page is fetched directly instead.
void FetchEach(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Pages,
               const TPageRun& Run, const THeard& Heard) {
    for (size_t Index = 0; Index < Pages.size(); ++Index) {
        std::exception_ptr Failure;
        try {
            const std::string Page = Downloads.FetchBytes(Pages[Index].Url);
            if (Run.OnCurrent) Run.OnCurrent(Index, Page);
        } catch (const EDownloadCancelled&) {
            throw;
        } catch (const Exception&) {
            Failure = std::current_exception();
        }
        THttpCli& Client = Downloads.Client();
        const bool Unreachable =
            Failure && !Downloads.Offline() && ServerUnreachable(FetchedPageOf(Client, {}));
        if (!Heard(Index, Failure, Unreachable)) return;
    }
}

// The server cannot be reached: the pages from From on are read from the copies held, as the
// list was, and a page without one fails as such.
void ReadCopies(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Pages, size_t From,
                const TPageRun& Run, TSaveAllResult& Result, const THeard& Heard) {
    for (size_t Index = From; Index < Pages.size(); ++Index) {
        const std::exception_ptr Failure =
            HandOver(Downloads, Run, Index, Pages[Index].Url,
                     "not saved for offline reading, and the server cannot be reached");
        if (!Failure) ++Result.FromCopies;
        if (!Heard(Index, Failure, false)) return;
    }
}

// Save All, which only keeps copies, goes through RefreshAll, which says why none can be kept; a
// run that reads the pages (the export) reads them without copies when none can be used, as the
// windows show pages then.
bool FetchDirectly(const TDocumentDownloads& Downloads, const TPageRun& Run) {
    if (Downloads.Offline()) return true;
    const TOfflineCopies* Copies = Downloads.Copies();
    return Run.OnCurrent && (!Copies || !Copies->Refusal().empty());
}

}  // namespace

TSaveAllResult RunOverPages(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Pages,
                            QStatusBar* Status, const TPageRun& Run) {
    TSaveAllResult Result;
    Result.Total = static_cast<int>(Pages.size());
    std::vector<std::string> Urls;
    for (const TPageToSave& Page : Pages) Urls.push_back(Page.Url);
    Say(Status, Progress(Run, Result));
    const THeard Heard = [&](size_t Index, std::exception_ptr Failure, bool Unreachable) {
        const bool More = Count(Result, Pages[Index], Failure, Unreachable);
        if (More && Index + 1 < Pages.size()) Say(Status, Progress(Run, Result));
        return More;
    };
    try {
        if (FetchDirectly(Downloads, Run)) {
            FetchEach(Downloads, Pages, Run, Heard);
            return Result;
        }
        // A run that reads the pages goes on from the copies once the server cannot be reached;
        // Save All, which has nothing to read, stops there.
        size_t ReadFrom = Pages.size();
        Downloads.RefreshAll(Urls, [&](size_t Index, std::exception_ptr Failure,
                                       bool Unreachable) {
            if (Failure && Unreachable && Run.OnCurrent) {
                Result.WentOffline = WhyOf(Failure);
                ReadFrom = Index;
                return false;
            }
            if (!Failure)
                Failure = HandOver(Downloads, Run, Index, Urls[Index],
                                   "The offline copy cannot be read back");
            return Heard(Index, Failure, Unreachable);
        });
        ReadCopies(Downloads, Pages, ReadFrom, Run, Result, Heard);
    } catch (const EDownloadCancelled&) {
        Say(Status, Run.Stopped + " after " + std::to_string(Done(Result)) + " of " +
                        std::to_string(Result.Total) + " pages");
        throw;
    }
    return Result;
}

TSaveAllResult SaveAllPages(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Pages,
                            QStatusBar* Status) {
    const TSaveAllResult Result = RunOverPages(Downloads, Pages, Status, TPageRun());
    Say(Status, SaveAllSummary(Result));
    return Result;
}

namespace {

// "Saved 338 of 340 pages for offline reading; "
std::string SavedOf(const TSaveAllResult& Result) {
    return "Saved " + std::to_string(Result.Saved) + " of " + std::to_string(Result.Total) +
           " pages for offline reading; ";
}

// Why the run stopped early, empty when it went through the whole list.
std::string Stopped(const TSaveAllResult& Result) {
    if (!Result.CannotKeep.empty()) {
        std::string Why = Result.CannotKeep;
        Why[0] = char(std::tolower(static_cast<unsigned char>(Why[0])));
        return "stopped, " + Why;
    }
    if (!Result.Unreachable.empty())
        return "stopped, the server cannot be reached (" + Result.Unreachable + ")";
    return {};
}

std::string FailedCount(const TSaveAllResult& Result) {
    return std::to_string(Result.Failed.size()) + " failed:";
}

std::string Joined(const std::vector<std::string>& Items, const std::string& Separator) {
    std::string Text;
    for (const std::string& Item : Items) Text += (&Item == &Items.front() ? "" : Separator) + Item;
    return Text;
}

}  // namespace

std::string SaveAllSummary(const TSaveAllResult& Result) {
    if (const std::string Why = Stopped(Result); !Why.empty()) return SavedOf(Result) + Why;
    if (Result.Failed.empty())
        return "Saved " + std::to_string(Result.Total) + " pages for offline reading";
    return SavedOf(Result) + FailedCount(Result) + " " + Joined(Result.Failed, ", ");
}

std::vector<std::string> StopReasons(const TSaveAllResult& Result) {
    std::vector<std::string> Reasons;
    for (const std::string* Why : {&Result.Stopped, &Result.CannotKeep, &Result.Unreachable})
        if (!Why->empty()) Reasons.push_back("stopped: " + *Why);
    return Reasons;
}

std::string FromCopiesNote(const TSaveAllResult& Result) {
    if (Result.WentOffline.empty()) return {};
    return "the server cannot be reached (" + Result.WentOffline + "): " +
           std::to_string(Result.FromCopies) + " of " + std::to_string(Result.Total) +
           " pages read from their offline copies";
}

std::string SaveAllReport(const TSaveAllResult& Result) {
    const std::string Why = Stopped(Result);
    if (Why.empty() && Result.Failed.empty()) return {};
    const std::string Lines = FailedCount(Result) + "\n" + Joined(Result.Failed, "\n");
    if (Why.empty()) return SavedOf(Result) + Lines;
    return SavedOf(Result) + Why + (Result.Failed.empty() ? "" : "\n\n" + Lines);
}
