#pragma once
// Saving a whole console's code pages for offline reading, a few requests at a time
// (TPageFetchPool::Connections, as browsers hold to a server) so that the club's small servers
// are spared, each a conditional request when a copy is held already.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/Exception.h"

class QStatusBar;
class TDocumentDownloads;

struct TPageToSave {
    std::string Name;  // the game, as the list shows it
    std::string Url;
};

struct TSaveAllResult {
    int Total = 0;
    int Saved = 0;                     // now held as a current copy, or read from a copy held
    std::vector<std::string> Failed;   // "Name (why)", in list order
    std::string Unreachable;           // why the run stopped early, when the server went silent
    std::string CannotKeep;            // why the run stopped early, when no copy can be written
    std::string Stopped;               // why TPageRun::OnCurrent stopped the run (EStopPages)
    // Why the server could not be reached when a run that reads the pages went on from their
    // copies instead, and how many of the Saved were read so.
    std::string WentOffline = {};
    int FromCopies = 0;
};

// Raised by TPageRun::OnCurrent when no later page could be handled either: the page fails with
// it, and the run ends there.
class EStopPages : public Exception {
public:
    using Exception::Exception;
};

// What a run over a list's pages says, and what it does with each page beside keeping its copy.
struct TPageRun {
    std::string Doing = "Saving pages for offline reading";  // "Doing: 12 of 340"
    std::string Stopped = "Saving cancelled";                 // "Stopped after 3 of 340 pages"
    // Hears each page, in list order, once its copy is current, with the page's bytes read from
    // that copy. An Exception it raises counts the page as failed, with its message as the reason.
    std::function<void(size_t Index, const std::string& Page)> OnCurrent;
};

// Brings the copy of every page up to date through Downloads (a page held and current is not
// fetched again; offline, the copies alone are read), showing "Doing: 12 of 340" in Status. A
// page that fails (its download or its answer after connecting, writing its copy, or
// Run.OnCurrent) is counted and the run goes on. When no copy can be written at all (the folder
// cannot be made or written, the disk is full), the run stops there. When the server cannot be
// reached at all (no connection can be made, or a proxy answers in its place), a run with
// Run.OnCurrent goes on with the copies held, from that page on (WentOffline, FromCopies; a page
// without one fails), and Save All stops there rather than ask for every page in turn for
// nothing. Pages are counted, and their copies made, in list order. With Run.OnCurrent
// set and no copies to use (none set, or their folder refused), each page is fetched directly in
// turn instead and handed over as it comes. Raises
// EDownloadCancelled when Cancel ended it, Status then saying how far it came; no copy is left of
// the pages that were downloading.
TSaveAllResult RunOverPages(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Pages,
                            QStatusBar* Status, const TPageRun& Run);

// RunOverPages for Save All Pages for Offline Reading; Status ends with SaveAllSummary.
TSaveAllResult SaveAllPages(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Pages,
                            QStatusBar* Status);

// "Saved 340 pages for offline reading", or with what failed: "Saved 338 of 340 pages for
// offline reading; 2 failed: Racer (Not Found), Zelda (Cannot write the offline copy: Is a
// directory)", or why it stopped: "Saved 0 of 340 pages for offline reading; stopped, cannot
// write offline copies in /home/ann/.cache/kelvara: No space left on device".
std::string SaveAllSummary(const TSaveAllResult& Result);

// Why a run stopped early, "stopped: WHY", once for each of Stopped, CannotKeep and Unreachable
// that is set, in that order; none when it ran to the end.
std::vector<std::string> StopReasons(const TSaveAllResult& Result);

// "the server cannot be reached (Connection refused (Error #10061)): 7 of 7 pages read from their
// offline copies" when the run went on from the copies, else empty.
std::string FromCopiesNote(const TSaveAllResult& Result);

// The text of the box that ends a run which did not save every page: the summary first, then one
// line per failed page, "Racer (Not Found)", since the status bar shows only what fits. Empty
// when every page was saved.
std::string SaveAllReport(const TSaveAllResult& Result);
