#pragma once
// The error box of a download that failed: it names what was being fetched and from which server,
// keeps the client's own words on a line of their own, and says what the user can do where there
// is something to do.
#include <cstdint>
#include <string>
#include <utility>

#include "net/HttpProt.h"

// What a download was fetching, as the box names it: "the Nintendo 64 list" of kind "list".
struct TFetchedThing {
    std::string Name;
    std::string Kind;
};

// A download's EHttpException with the text below; still an EHttpException with its status.
class EDownloadFailed : public EHttpException {
public:
    using EHttpException::EHttpException;
};

// Where the text is read: a window's box, or a terminal, where the server is named with its port
// and the advice names the command line's options rather than the Settings window.
enum class TFailureReader : uint8_t { Box, Terminal };

// "Could not get the Nintendo 64 list from lists.example: connection refused", then Reason as the
// client gave it, then the advice when there is one. ErrorStatus is the server's own status of
// 400 or more, 0 when the failure was the client's (a 404 with the reason as its phrase).
std::string DownloadFailureText(const TFetchedThing& What, const std::string& Url,
                                const std::string& Reason, int ErrorStatus,
                                TFailureReader Reader = TFailureReader::Box);

// The status of 400 or more in the final response's status line, 0 when none came: a response
// cut short after a 200 fails with 404 too. A proxy's own answer for the server (ProxyOwnAnswer)
// is none of the server's: 0.
int ServerErrorStatus(THttpCli& Client);

// Runs Fetch; an EHttpException out of it (not a cancel, not a file error) leaves as
// EDownloadFailed naming What and Url's server.
template <class F>
void NamingFailure(const TFetchedThing& What, const std::string& Url, THttpCli& Client, F&& Fetch,
                   TFailureReader Reader = TFailureReader::Box) {
    try {
        std::forward<F>(Fetch)();
    } catch (const EDownloadFailed&) {
        throw;
    } catch (const EHttpException& E) {
        throw EDownloadFailed(
            DownloadFailureText(What, Url, E.Message(), ServerErrorStatus(Client), Reader),
            E.ErrorCode());
    }
}

// The program's name, the caption of a failed download's box.
constexpr const char* ProgramName = "Kelvara Browser";
// Shows E's box: error icon, OK, the program's name as its caption.
void ShowDownloadFailure(const EDownloadFailed& E);
