/*
 * Reads a page's codes against the run's ending flag, so a termination signal stops the read as a
 * cancelled download.
 */
#include "app/documents/RunPageCodes.h"

#include "app/documents/DocumentDownloads.h"
#include "app/documents/QuitSignals.h"
#include "codes/PageBlocks.h"
#include "codes/PageCodes.h"

std::vector<TCode> ReadRunPageCodes(std::string_view Page, TCodeGrammar Grammar) {
    try {
        return ReadPageCodes(Page, Grammar, RunEnding());
    } catch (const EReadStopped&) {
        throw EDownloadCancelled();
    }
}
