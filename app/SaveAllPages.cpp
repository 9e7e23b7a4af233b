#include "app/SaveAllPages.h"

#include <QString>
#include <cctype>

#include "app/DocumentDownloads.h"
#include "app/StatusBar.h"
#include "net/HttpProt.h"

namespace {
void Say(QStatusBar* Status, const std::string& Text) {
    if (Status) SetStatusText(*Status, QString::fromStdString(Text));
}
}  // namespace

TSaveAllResult SaveAllPages(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Pages,
                            QStatusBar* Status) {
    TSaveAllResult Result;
    Result.Total = static_cast<int>(Pages.size());
    for (const TPageToSave& Page : Pages) {
        const int Done = Result.Saved + static_cast<int>(Result.Failed.size());
        Say(Status, "Saving pages for offline reading: " + std::to_string(Done + 1) + " of " +
                        std::to_string(Result.Total));
        try {
            Downloads.Refresh(Page.Url);
            ++Result.Saved;
        } catch (const EDownloadCancelled&) {
            Say(Status, "Saving cancelled after " + std::to_string(Done) + " of " +
                            std::to_string(Result.Total) + " pages");
            throw;
        } catch (const ECopyNotKept& E) {
            // Downloaded but not kept: no page counts as saved that cannot be read offline.
            Result.Failed.push_back(Page.Name + " (" + E.what() + ")");
            if (E.EveryCopy()) {
                Result.CannotKeep = E.what();
                break;
            }
        } catch (const Exception& E) {
            Result.Failed.push_back(Page.Name + " (" + E.what() + ")");
            if (!Downloads.Client().ServerAnswered()) {
                Result.Unreachable = E.what();
                break;
            }
        }
    }
    Say(Status, SaveAllSummary(Result));
    return Result;
}

std::string SaveAllSummary(const TSaveAllResult& Result) {
    const std::string Total = std::to_string(Result.Total);
    if (!Result.CannotKeep.empty()) {
        std::string Why = Result.CannotKeep;
        Why[0] = char(std::tolower(static_cast<unsigned char>(Why[0])));
        return "Saved " + std::to_string(Result.Saved) + " of " + Total +
               " pages for offline reading; stopped, " + Why;
    }
    if (!Result.Unreachable.empty())
        return "Saved " + std::to_string(Result.Saved) + " of " + Total +
               " pages for offline reading; stopped, the server cannot be reached (" +
               Result.Unreachable + ")";
    if (Result.Failed.empty()) return "Saved " + Total + " pages for offline reading";
    std::string Text = "Saved " + std::to_string(Result.Saved) + " of " + Total +
                       " pages for offline reading; " + std::to_string(Result.Failed.size()) +
                       " failed: ";
    for (const std::string& Failure : Result.Failed)
        Text += (&Failure == &Result.Failed.front() ? "" : ", ") + Failure;
    return Text;
}
