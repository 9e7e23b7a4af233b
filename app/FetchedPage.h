#pragma once
// A response as the offline copies see it, taken from the client that fetched it, so that it can
// be kept after the client has gone on to the next request; and the two ends of a conditional
// request: the conditions a held copy gives it, and the copy its answer makes.
#include <cstdint>
#include <string>

#include "app/OfflineCopies.h"

class THttpCli;

struct TFetchedPage {
    int32_t StatusCode = 0;
    std::string ReasonPhrase;
    bool ServerAnswered = false;  // as THttpCli::ServerAnswered
    int64_t ExpectedLength = -1;  // the length the response announced, -1 for none
    int64_t RcvdCount = 0;        // body bytes the client counted
    // The final response's fields (a relocation's or an interim response's are not its own).
    std::string LastModified, ETag, Date;
    std::string Body;

    // A failure, as Get raises it: a local one (404 with its reason) or an error answer.
    bool Failed() const { return StatusCode >= 400; }
};

// What Client's last request ended with; Body is what it delivered.
TFetchedPage FetchedPageOf(THttpCli& Client, std::string Body);

// Makes Client's next request conditional on Copy (If-None-Match, If-Modified-Since when the copy's
// Last-Modified can tell a change), or unconditional when there is none.
void SetConditions(THttpCli& Client, const TOfflineCopy* Copy);

// Keeps Page as the copy of Url when it is a whole 200, the only answer that may replace a copy;
// says why not otherwise (another answer, a body not whole, a copy that could not be written).
TKeepResult KeepFetchedPage(TOfflineCopies& Copies, const std::string& Url,
                            const TFetchedPage& Page);
