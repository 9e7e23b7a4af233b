#pragma once
// Saving a whole console's code pages for offline reading, a few requests at a time
// (TPageFetchPool::Connections, as browsers hold to a server) so that the club's small servers
// are spared, each a conditional request when a copy is held already.
#include <string>
#include <vector>

class QStatusBar;
class TDocumentDownloads;

struct TPageToSave {
    std::string Name;  // the game, as the list shows it
    std::string Url;
};

struct TSaveAllResult {
    int Total = 0;
    int Saved = 0;                     // now held as a current copy
    std::vector<std::string> Failed;   // "Name (why)", in list order
    std::string Unreachable;           // why the run stopped early, when the server went silent
    std::string CannotKeep;            // why the run stopped early, when no copy can be written
};

// Brings the copy of every page up to date through Downloads, showing "Saving pages for offline
// reading: 12 of 340" in Status. A page that fails (its download, or writing its copy) is counted
// and the run goes on; when the server cannot be reached at all, or no copy can be written at all
// (the folder cannot be made or written, the disk is full), the run stops there, rather than
// fetch every page in turn for nothing. Status
// ends with SaveAllSummary. Pages are counted, and their copies made, in list order. Raises
// EDownloadCancelled when Cancel ended it, Status then saying how far it came; no copy is left of
// the pages that were downloading.
TSaveAllResult SaveAllPages(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Pages,
                            QStatusBar* Status);

// "Saved 340 pages for offline reading", or with what failed: "Saved 338 of 340 pages for
// offline reading; 2 failed: Racer (Not Found), Zelda (Cannot write the offline copy: Is a
// directory)", or why it stopped: "Saved 0 of 340 pages for offline reading; stopped, cannot
// write offline copies in /home/ann/.cache/kelvara: No space left on device".
std::string SaveAllSummary(const TSaveAllResult& Result);

// The text of the box that ends a run which did not save every page: the summary first, then one
// line per failed page, "Racer (Not Found)", since the status bar shows only what fits. Empty
// when every page was saved.
std::string SaveAllReport(const TSaveAllResult& Result);
