#pragma once
// The codes of a list's pages sent to an emulator, each game's to the contents chosen for it; the
// windows and the command line share it.
#include <cstddef>
#include <functional>
#include <vector>

#include "app/documents/SaveAllPages.h"
#include "app/emulators/CodeSender.h"

class QStatusBar;
class TDocumentDownloads;

struct TSendAllResult {
    TSaveAllResult Pages;  // the run over the pages: read, failed, why it stopped
    TSendResult Sent;
    bool Cancelled = false;  // the run was cancelled: Sent says what was sent before
};

// The contents the codes of Games[Index] go with.
using TContentChoice = std::function<std::vector<TContent>(size_t Index)>;

// Reads every page of Games through the offline copies (as Export All Codes does: fetched when
// not current, offline the copies alone), reads its codes with Grammar and sends them through
// Sender to the contents To chooses, turned on with Enable. Status shows the progress. A run
// cancelled (as RunOverPages is) ends with Cancelled set, so that the files written before are
// still named.
TSendAllResult SendAllCodes(TDocumentDownloads& Downloads, const std::vector<TPageToSave>& Games,
                            TCodeGrammar Grammar, const TCodeSender& Sender,
                            const TContentChoice& To, bool Enable, QStatusBar* Status);
