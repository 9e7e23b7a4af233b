#include "app/documents/FetchedPage.h"

#include <QDateTime>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/Text.h"
#include "net/HttpProt.h"

namespace {

// The value of a field of the final response's header, or empty. Interim responses' lines come
// first in the header, and a line there that looks like a status line starts nothing.
std::string ResponseField(THttpCli& Client, const std::string& Name) {
    const TStringList& Header = Client.RcvdHeader();
    const std::string Key = LowerCase(Name) + ":";
    std::string Value;
    for (int I = Client.ResponseHeaderStart() + 1; I < Header.Count(); ++I) {
        const std::string& Line = Header[I];
        if (LowerCase(Line.substr(0, Key.size())) != Key) continue;
        Value = TrimBlanks(Line.substr(Key.size()));
    }
    return Value;
}

// "Sun, 06 Nov 1994 08:49:37 GMT" as UTC; any other form gives an invalid date.
QDateTime ParseHttpDate(const std::string& Text) {
    static const char Months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    char Month[4] = {};
    int Day = 0, Year = 0, Hour = 0, Minute = 0, Second = 0;
    if (std::sscanf(Text.c_str(), "%*3s, %d %3s %d %d:%d:%d GMT", &Day, Month, &Year, &Hour,
                    &Minute, &Second) != 6)
        return {};
    const char* At = std::strstr(Months, Month);
    if (!At || std::strlen(Month) != 3 || (At - Months) % 3 != 0) return {};
    return QDateTime(QDate(Year, int(At - Months) / 3 + 1, Day), QTime(Hour, Minute, Second),
                     Qt::UTC);
}

// The client's date type: days since 30 December 1899, the time of day as the fraction.
double ClientDate(const QDateTime& Date) {
    constexpr double UnixEpochDay = 25569;
    return UnixEpochDay + double(Date.toSecsSinceEpoch()) / 86400.0;
}

// Whether the copy's Last-Modified can tell a change: only when it is at least a second older
// than the answer that carried it. A document changed again within the second it was served
// has the same Last-Modified, and would be taken as unchanged for ever.
bool LastModifiedIsSafe(const TOfflineCopy& Copy) {
    const QDateTime Modified = ParseHttpDate(Copy.LastModified);
    const QDateTime Answered = ParseHttpDate(Copy.Date);
    return Modified.isValid() &&
           Modified.secsTo(Answered.isValid() ? Answered : Copy.Saved) >= 1;
}

// Empty when Page is a whole document: a 200 whose body came as long as announced. Any other
// answer the client returns as a document (a 1xx, a 204, a 206, a relocation without a usable
// Location) is shown as before and kept nowhere.
std::string NotWholeReason(const TFetchedPage& Page) {
    if (!KnownStatus(Page.StatusCode)) return "No offline copy kept: " + FailureReason(Page);
    if (Page.StatusCode != 200)
        return "No offline copy kept: the server answered " + std::to_string(Page.StatusCode) +
               " " + Page.ReasonPhrase;
    const bool Whole = (Page.ExpectedLength < 0 || Page.RcvdCount == Page.ExpectedLength) &&
                       int64_t(Page.Body.size()) == Page.RcvdCount;
    return Whole ? std::string() : "No offline copy kept: the document did not arrive whole";
}

}  // namespace

bool KnownStatus(int32_t StatusCode) {
    return StatusCode >= 100 && StatusCode <= 599;
}

TFetchedPage FetchedPageOf(THttpCli& Client, std::string Body) {
    return {Client.StatusCode(),
            Client.ReasonPhrase(),
            Client.ServerAnswered(),
            Client.ServerReached(),
            ProxyOwnAnswer(Client),
            Client.ExpectedLength(),
            Client.RcvdCount(),
            ResponseField(Client, "Last-Modified"),
            ResponseField(Client, "ETag"),
            ResponseField(Client, "Date"),
            std::move(Body)};
}

std::string FailureReason(const TFetchedPage& Page) {
    if (!Page.ProxyAnswer.empty()) {
        std::string Why = Page.ProxyAnswer + ": it could not reach the server";
        Why[0] = char(std::toupper(static_cast<unsigned char>(Why[0])));
        return Why;
    }
    if (!KnownStatus(Page.StatusCode))
        return "Invalid HTTP response: no status line of a known version (status " +
               std::to_string(Page.StatusCode) + ")";
    return Page.ReasonPhrase;
}

std::string ProxyOwnAnswer(THttpCli& Client) {
    const int32_t Status = Client.StatusCode();
    if (!Client.ProxyForwarded() || !Client.ServerAnswered()) return {};
    if (Status != 500 && Status != 502 && Status != 503 && Status != 504) return {};
    return "the proxy " + Client.Proxy() + ":" + Client.ProxyPort() + " answered " +
           std::to_string(Status) + " " + Client.ReasonPhrase();
}

bool ServerUnreachable(const TFetchedPage& Page) {
    return !Page.ServerReached || !Page.ProxyAnswer.empty();
}

void SetConditions(THttpCli& Client, const TOfflineCopy* Copy) {
    Client.SetModifiedSince(Copy && LastModifiedIsSafe(*Copy)
                                ? ClientDate(ParseHttpDate(Copy->LastModified))
                                : 0);
    Client.SetIfNoneMatch(Copy ? Copy->ETag : "");
}

TKeepResult KeepFetchedPage(TOfflineCopies& Copies, const std::string& Url,
                            const TFetchedPage& Page) {
    if (std::string Why = NotWholeReason(Page); !Why.empty())
        return {TKeepResult::ThisCopy, std::move(Why)};
    return Copies.Keep({Url, Page.LastModified, Page.ETag, Page.Date,
                        QDateTime::currentDateTimeUtc(), Page.Body});
}
