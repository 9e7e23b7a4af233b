// The downloads' use of the offline copies: conditional requests, the copy on "304 Not
// Modified", the copy when the server cannot be reached, and copies only when working offline.
#include <QString>
#include <cstdio>
#include <cstring>

#include "app/DocumentDownloads.h"
#include "app/OfflineCopies.h"
#include "core/Streams.h"
#include "core/Text.h"
#include "net/HttpProt.h"
#include "net/HttpUrl.h"

namespace {

// The value of a field of the final response's header (a relocation's header came before it),
// or empty.
// A field of the final response only: interim responses' lines come first in the header, and
// a line there that looks like a status line starts nothing.
std::string ResponseField(THttpCli& Client, const std::string& Name) {
    const TStringList& Header = Client.RcvdHeader();
    const std::string Key = LowerCase(Name) + ":";
    std::string Value;
    for (int I = Client.ResponseHeaderStart() + 1; I < Header.Count(); ++I) {
        const std::string& Line = Header[I];
        if (LowerCase(Line.substr(0, Key.size())) != Key) continue;
        const size_t Start = Line.find_first_not_of(" \t", Key.size());
        const size_t End = Line.find_last_not_of(" \t");
        Value = Start == std::string::npos ? std::string() : Line.substr(Start, End + 1 - Start);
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

// The request's conditions for as long as it runs: afterwards every other request (the news,
// a document without a copy) goes out exactly as before.
class TConditions {
public:
    TConditions(THttpCli& Client, const TOfflineCopy* Copy) : FClient(Client) {
        if (!Copy) return;
        if (LastModifiedIsSafe(*Copy))
            FClient.SetModifiedSince(ClientDate(ParseHttpDate(Copy->LastModified)));
        FClient.SetIfNoneMatch(Copy->ETag);
    }
    ~TConditions() {
        FClient.SetModifiedSince(0);
        FClient.SetIfNoneMatch("");
    }
    TConditions(const TConditions&) = delete;
    TConditions& operator=(const TConditions&) = delete;

private:
    THttpCli& FClient;
};

// Whether the last response was a whole document, the only answer that may replace a copy: a 200
// whose body came as long as announced. Any other answer the client returns as a document (a 1xx,
// a 204, a 206, a relocation without a usable Location) is shown as before and kept nowhere.
std::string NotWholeReason(THttpCli& Client, const std::string& Bytes) {
    if (Client.StatusCode() != 200)
        return "No offline copy kept: the server answered " + std::to_string(Client.StatusCode()) +
               " " + Client.ReasonPhrase();
    const bool Whole =
        (Client.ExpectedLength() < 0 || Client.RcvdCount() == Client.ExpectedLength()) &&
        int64_t(Bytes.size()) == Client.RcvdCount();
    return Whole ? std::string() : "No offline copy kept: the document did not arrive whole";
}

}  // namespace

// Returns the new body, or nothing when the server says that Copy is current. With KeepOrRaise, a
// body that could not be kept raises ECopyNotKept; otherwise the body is returned all the same.
std::optional<std::string> TDocumentDownloads::FetchNewerThan(const std::string& Url,
                                                              const TOfflineCopy* Copy,
                                                              QStatusBar* Status,
                                                              bool KeepOrRaise) {
    {
        TConditions Conditions(FClient, Copy);
        Fetch(Url, Status);
    }
    if (Copy && FClient.StatusCode() == 304) {
        FCopies->Touch(Url);
        return std::nullopt;
    }
    std::string Bytes = TakeDocument();
    if (const std::string Why = NotWholeReason(FClient, Bytes); !Why.empty()) {
        if (KeepOrRaise) throw ECopyNotKept(Why, false);
        return Bytes;
    }
    const TKeepResult Kept = FCopies->Keep(
        {Url, ResponseField(FClient, "Last-Modified"),
         ResponseField(FClient, "ETag"), ResponseField(FClient, "Date"),
         QDateTime::currentDateTimeUtc(), Bytes});
    if (!Kept && KeepOrRaise) throw ECopyNotKept(Kept.Why, Kept.Scope == TKeepResult::EveryCopy);
    return Bytes;
}

std::string TDocumentDownloads::FetchBytes(const std::string& Url, QStatusBar* Status) {
    FLastSource = FromServer;
    if (!FCopies) return FetchDocument(Url, Status);
    std::optional<TOfflineCopy> Copy = FCopies->Find(Url);
    if (FOffline) {
        if (!Copy)
            throw Exception("No offline copy of " + DocNameFromPath(ParseURL(Url).Path) +
                            ": working offline");
        return ShownFromCopy(std::move(*Copy), FromOffline);
    }
    try {
        if (std::optional<std::string> Fresh =
                FetchNewerThan(Url, Copy ? &*Copy : nullptr, Status, false))
            return std::move(*Fresh);
    } catch (const EHttpException&) {
        // An answer of the server (a 404, a 500) is shown as it is; only silence falls back.
        if (!Copy || FClient.ServerAnswered()) throw;
        return ShownFromCopy(std::move(*Copy), FromUnreachable);
    }
    return ShownFromCopy(std::move(*Copy), FromCurrentCopy);
}

void TDocumentDownloads::Refresh(const std::string& Url) {
    if (!FCopies) return;
    const std::optional<TOfflineCopy> Copy = FCopies->Find(Url);
    FetchNewerThan(Url, Copy ? &*Copy : nullptr, nullptr, true);
}

std::string TDocumentDownloads::ShownFromCopy(TOfflineCopy Copy, TSource Source) {
    FLastSource = Source;
    FLastCopySaved = Copy.Saved;
    return std::move(Copy.Body);
}

QString TDocumentDownloads::OfflineNote() const {
    const char* Why = FLastSource == FromUnreachable ? "Server unreachable"
                      : FLastSource == FromOffline   ? "Working offline"
                                                     : nullptr;
    if (!Why) return {};
    return QString("%1: showing the copy saved %2").arg(Why, CopyDateText(FLastCopySaved));
}
