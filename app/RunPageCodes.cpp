/*
 * Reads a page's codes under the run's ending signal and turns a stopped read into
 * EDownloadCancelled, so callers handle one kind of cancellation.
 */
#include "app/RunPageCodes.h"

#include "app/DocumentDownloads.h"
#include "app/QuitSignals.h"
#include "codes/PageBlocks.h"
#include "codes/PageCodes.h"

std::vector<TCode> ReadRunPageCodes(std::string_view Page, TCodeGrammar Grammar) {
    try {
        return ReadPageCodes(Page, Grammar, RunEnding());
    } catch (const EReadStopped&) {
        throw EDownloadCancelled();
    }
}
