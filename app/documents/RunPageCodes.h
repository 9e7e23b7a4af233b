#pragma once
// Reading a page's codes inside a run (the code browser, Export All Codes, the search): the read
// does not turn the message loop, so a termination signal reaches it through its own flag, and a
// read it stopped ends like a cancelled download.
#include <string_view>
#include <vector>

#include "codes/Code.h"

// The codes of Page (codes/PageCodes.h); EDownloadCancelled once a termination signal came,
// within a second even inside a page of megabytes.
std::vector<TCode> ReadRunPageCodes(std::string_view Page, TCodeGrammar Grammar);
