#pragma once
// A response as the offline copies see it, taken from the client that fetched it, so that it can
// be kept after the client has gone on to the next request; and the two ends of a conditional
// request: the conditions a held copy gives it, and the copy its answer makes.
#include <cstdint>
#include <string>

#include "app/documents/OfflineCopies.h"

class THttpCli;

// True for a status of the shape HTTP gives (100 to 599). A request left without one (0) ended
// on an answer of no version or shape the client reads, whatever body came with it.
bool KnownStatus(int32_t StatusCode);

struct TFetchedPage {
    int32_t StatusCode = 0;
    std::string ReasonPhrase;
    bool ServerAnswered = false;  // as THttpCli::ServerAnswered
    bool ServerReached = false;   // as THttpCli::ServerReached
    // "the proxy 127.0.0.1:3128 answered 502 Bad Gateway" when the answer is a forwarding proxy's
    // own (see ProxyOwnAnswer), else empty.
    std::string ProxyAnswer;
    int64_t ExpectedLength = -1;  // the length the response announced, -1 for none
    int64_t RcvdCount = 0;        // body bytes the client counted
    // The final response's fields (a relocation's or an interim response's are not its own).
    std::string LastModified, ETag, Date;
    std::string Body;

    // A failure: as Get raises it (a local one, 404 with its reason, or an error answer), or an
    // answer of no known status, which no page is read from.
    bool Failed() const { return StatusCode >= 400 || !KnownStatus(StatusCode); }
};

// What Client's last request ended with; Body is what it delivered.
TFetchedPage FetchedPageOf(THttpCli& Client, std::string Body);

// Why a failed Page failed, as the user reads it: the client's reason, or what the proxy or the
// unknown status says.
std::string FailureReason(const TFetchedPage& Page);

// A forwarding proxy that cannot reach the server, or hear from it in time, answers itself:
// tinyproxy "500 Unable to connect", nginx 502 and 504, Squid 503. So through a proxy that
// forwards the request (plain http, not a tunnel, whose refusal of CONNECT already reaches no
// server), a final 500, 502, 503 or 504 is taken as the proxy's own: "the proxy HOST:PORT
// answered 502 Bad Gateway". Empty for any other answer. A server's own 5xx relayed by the proxy
// reads the same; that only shows a copy in place of an error.
std::string ProxyOwnAnswer(THttpCli& Client);

// True when the request behind Page never reached the server: no connection could be made (no
// name, refused, unreachable, timed out on connect, no secure session, no tunnel), or a proxy
// answered in its place. A failure after connecting is the page's own.
bool ServerUnreachable(const TFetchedPage& Page);

// Makes Client's next request conditional on Copy (If-None-Match, If-Modified-Since when the copy's
// Last-Modified can tell a change), or unconditional when there is none.
void SetConditions(THttpCli& Client, const TOfflineCopy* Copy);

// Keeps Page as the copy of Url when it is a whole 200, the only answer that may replace a copy;
// says why not otherwise (another answer, a body not whole, a copy that could not be written).
TKeepResult KeepFetchedPage(TOfflineCopies& Copies, const std::string& Url,
                            const TFetchedPage& Page);
