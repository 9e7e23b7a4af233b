/*
 * Brings every listed page's offline copy up to date through TDocumentDownloads::RefreshAll and
 * keeps a running tally in a TSaveAllResult that the per-page callback fills. Each outcome goes
 * through Count, which decides whether the run may go on; the status bar shows a progress line
 * while pages remain, then a one-line summary. SaveAllSummary and SaveAllReport turn the same
 * result into the status text and the longer box text, sharing the helpers SavedOf, Stopped,
 * FailedCount and Joined.
 */
#include "app/SaveAllPages.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <exception>

#include "app/DocumentDownloads.h"
#include "app/StatusBar.h"
#include "net/HttpProt.h"

namespace {
void Say(QStatusBar* Status, const std::string& Text) {
    if (Status) SetStatusText(*Status, QString::fromStdString(Text));
}
}  // namespace

namespace {

// Counts one page's outcome into Result; false when the run must stop there.
bool Count(TSaveAllResult& Result, const TPageToSave& Page, std::exception_ptr Failure,
           bool ServerAnswered) {
    if (!Failure) {
        ++Result.Saved;
        return true;
    }
    // The failure is rethrown so that its type can be matched. ECopyNotKept is tried before
    // Exception. A failure of any other type is not caught here.
    try {
        std::rethrow_exception(Failure);
    } catch (const ECopyNotKept& E) {
        // Downloaded but not kept: no page counts as saved that cannot be read offline.
        Result.Failed.push_back(Page.Name + " (" + E.what() + ")");
        // A copy that cannot be written for every page (EveryCopy) stops the run, since each later
        // page would fail the same way. A single unwritable copy is only listed.
        if (E.EveryCopy()) {
            Result.CannotKeep = E.what();
            return false;
        }
    } catch (const Exception& E) {
        Result.Failed.push_back(Page.Name + " (" + E.what() + ")");
        // An error that came with an answer from the server, such as Not Found, touches one page
        // only. With no answer at all the server is taken as unreachable and the run stops.
        if (!ServerAnswered) {
            Result.Unreachable = E.what();
            return false;
        }
    }
    return true;
}

std::string Progress(const TSaveAllResult& Result) {
    const int Done = Result.Saved + static_cast<int>(Result.Failed.size());
    // Names the page now in progress rather than those done. With 11 saved and 0 failed of 340
    // this shows "12 of 340". The min keeps the last step from reading "341 of 340".
    return "Saving pages for offline reading: " + std::to_string(std::min(Done + 1, Result.Total)) +
           " of " + std::to_string(Result.Total);
}

}  // namespace

TSaveAllResult SaveAllPages(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Pages,
                            QStatusBar* Status) {
    TSaveAllResult Result;
    Result.Total = static_cast<int>(Pages.size());
    std::vector<std::string> Urls;
    for (const TPageToSave& Page : Pages) Urls.push_back(Page.Url);
    Say(Status, Progress(Result));
    try {
        // The callback's return value tells RefreshAll whether to go on. Result is filled by
        // reference, so it holds every outcome counted so far even when cancellation escapes.
        Downloads.RefreshAll(Urls, [&](size_t Index, std::exception_ptr Failure,
                                       bool ServerAnswered) {
            const bool More = Count(Result, Pages[Index], Failure, ServerAnswered);
            // Progress is shown only while another page follows. After the last page, or on a
            // stop, the summary at the end replaces it.
            if (More && Index + 1 < Pages.size()) Say(Status, Progress(Result));
            return More;
        });
    } catch (const EDownloadCancelled&) {
        // Counts only the pages whose outcome reached Count. Pages still downloading when Cancel
        // came are not included.
        const int Done = Result.Saved + static_cast<int>(Result.Failed.size());
        Say(Status, "Saving cancelled after " + std::to_string(Done) + " of " +
                        std::to_string(Result.Total) + " pages");
        throw;
    }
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
        // CannotKeep is non-empty here, so index 0 exists. Its first letter is lowered so that the
        // reason reads on after "stopped, ".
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
    // The separator goes before every item but the first, which is found by address. An empty list
    // gives "".
    for (const std::string& Item : Items) Text += (&Item == &Items.front() ? "" : Separator) + Item;
    return Text;
}

}  // namespace

std::string SaveAllSummary(const TSaveAllResult& Result) {
    // A stop takes precedence over the failure list in the one-line summary. A run with no stop
    // and no failures gives the short form, with no "of".
    if (const std::string Why = Stopped(Result); !Why.empty()) return SavedOf(Result) + Why;
    if (Result.Failed.empty())
        return "Saved " + std::to_string(Result.Total) + " pages for offline reading";
    return SavedOf(Result) + FailedCount(Result) + " " + Joined(Result.Failed, ", ");
}

std::string SaveAllReport(const TSaveAllResult& Result) {
    const std::string Why = Stopped(Result);
    // Returns an empty text when the run neither stopped nor had a failure, which callers can use
    // to skip the box.
    if (Why.empty() && Result.Failed.empty()) return {};
    const std::string Lines = FailedCount(Result) + "\n" + Joined(Result.Failed, "\n");
    if (Why.empty()) return SavedOf(Result) + Lines;
    // A stopped run gives its reason first, then a blank line and one failed page per line, but
    // only when some page failed before the stop.
    return SavedOf(Result) + Why + (Result.Failed.empty() ? "" : "\n\n" + Lines);
}
