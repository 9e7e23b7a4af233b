// The downloads' use of the offline copies: conditional requests, the copy on "304 Not
// Modified", the copy when the server cannot be reached, and copies only when working offline.
#include <QString>

#include "app/documents/DocumentDownloads.h"
#include "app/documents/DownloadProgress.h"
#include "app/documents/FetchedPage.h"
#include "app/documents/OfflineCopies.h"
#include "app/documents/PageFetchPool.h"
#include "net/HttpProt.h"
#include "net/HttpUrl.h"

namespace {

// The request's conditions for as long as it runs: afterwards every other request (the news,
// a document without a copy) goes out exactly as before.
class TConditions {
public:
    TConditions(THttpCli& Client, const TOfflineCopy* Copy) : FClient(Client) {
        SetConditions(FClient, Copy);
    }
    ~TConditions() { SetConditions(FClient, nullptr); }
    TConditions(const TConditions&) = delete;
    TConditions& operator=(const TConditions&) = delete;

private:
    THttpCli& FClient;
};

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
    TFetchedPage Page = FetchedPageOf(FClient, TakeDocument());
    const TKeepResult Kept = KeepFetchedPage(*FCopies, Url, Page);
    if (!Kept && KeepOrRaise) throw ECopyNotKept(Kept.Why, Kept.Scope == TKeepResult::EveryCopy);
    return std::move(Page.Body);
}

std::string TDocumentDownloads::FetchBytes(const std::string& Url, QStatusBar* Status) {
    FLastSource = FromServer;
    FLastProxyAnswer.clear();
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
    } catch (const EHttpException& E) {
        // An answer of the server (a 404, a 500) is shown as it is; only silence, or a proxy
        // answering for a server it cannot reach, falls back, and the proxy is named.
        const std::string ProxyAnswer = ProxyOwnAnswer(FClient);
        if (Copy && (!FClient.ServerAnswered() || !ProxyAnswer.empty())) {
            FLastProxyAnswer = ProxyAnswer;
            return ShownFromCopy(std::move(*Copy), FromUnreachable);
        }
        if (ProxyAnswer.empty()) throw;
        TFetchedPage Answer;
        Answer.ProxyAnswer = ProxyAnswer;
        throw EHttpException(FailureReason(Answer), E.ErrorCode());
    }
    return ShownFromCopy(std::move(*Copy), FromCurrentCopy);
}

void TDocumentDownloads::Refresh(const std::string& Url) {
    if (!FCopies) return;
    const std::optional<TOfflineCopy> Copy = FCopies->Find(Url);
    FetchNewerThan(Url, Copy ? &*Copy : nullptr, nullptr, true);
}

void TDocumentDownloads::RefreshAll(const std::vector<std::string>& Urls,
                                    const TRefreshedEvent& OnRefreshed) {
    if (FEnded) throw EDownloadCancelled();
    if (!FCopies || Urls.empty()) return;
    if (FOffline)
        throw Exception("Working offline: " + DocNameFromPath(ParseURL(Urls[0]).Path) +
                        " is not downloaded");
    TPageFetchPool Pool(FClient);
    const TDownloadProgress Busy(nullptr, {});
    struct TRunning {
        TPageFetchPool*& Pool;
        ~TRunning() { Pool = nullptr; }
    } Running{FPool = &Pool};
    std::vector<bool> Held(Urls.size());
    Pool.Run(
        Urls,
        [&](size_t Index, THttpCli& Client) {
            const std::optional<TOfflineCopy> Copy = FCopies->Find(Urls[Index]);
            Held[Index] = Copy.has_value();
            SetConditions(Client, Copy ? &*Copy : nullptr);
        },
        [&](size_t Index, const TFetchedPage& Page) {
            std::exception_ptr Failure;
            try {
                KeepRefreshed(Urls[Index], Held[Index], Page);
            } catch (const Exception&) {
                Failure = std::current_exception();
            }
            return OnRefreshed(Index, Failure, ServerUnreachable(Page));
        });
}

// What Refresh makes of an answer: an error raised as Get raises it, the copy kept current on a
// 304, a whole 200 kept in its place.
void TDocumentDownloads::KeepRefreshed(const std::string& Url, bool CopyHeld,
                                       const TFetchedPage& Page) {
    if (Page.Failed())
        throw EHttpException(FailureReason(Page),
                             static_cast<uint16_t>(KnownStatus(Page.StatusCode) ? Page.StatusCode
                                                                                 : 404));
    if (CopyHeld && Page.StatusCode == 304) return FCopies->Touch(Url);
    const TKeepResult Kept = KeepFetchedPage(*FCopies, Url, Page);
    if (!Kept) throw ECopyNotKept(Kept.Why, Kept.Scope == TKeepResult::EveryCopy);
}

std::string TDocumentDownloads::ShownFromCopy(TOfflineCopy Copy, TSource Source) {
    FLastSource = Source;
    FLastCopySaved = Copy.Saved;
    return std::move(Copy.Body);
}

QString TDocumentDownloads::OfflineNote() const {
    QString Why = FLastSource == FromUnreachable ? "Server unreachable"
                  : FLastSource == FromOffline   ? "Working offline"
                                                 : QString();
    if (Why.isEmpty()) return {};
    if (!FLastProxyAnswer.empty())
        Why += QString(" (%1)").arg(QString::fromStdString(FLastProxyAnswer));
    return QString("%1: showing the copy saved %2").arg(Why, CopyDateText(FLastCopySaved));
}
