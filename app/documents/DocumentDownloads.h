#pragma once
// One download of a document, both halves of its round trip in one place: the client fetches it
// into the run's private document folder (the client's document handlers write it there), then
// the document is opened, read and deleted. Errors are raised; the controls then keep what they
// held.
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/documents/LocalDocuments.h"
#include "app/documents/LongLines.h"
#include "app/documents/OfflineCopies.h"
#include "core/Exception.h"

class QStatusBar;
class TDownloadProgress;
class THttpCli;
class TPageFetchPool;
struct TFetchedPage;
class TStream;
class TStringList;

// Raised by a download that Cancel ended. It is no failure: the windows let it pass without an
// error box.
class EDownloadCancelled : public Exception {
public:
    EDownloadCancelled() : Exception("Download cancelled") {}
};

class TDocumentDownloads {
public:
    // The longest document a download takes: far above any list, page or bulletin the club
    // writes, and a bound on what a broken or hostile server can make the program store and read.
    static constexpr int64_t MaxDocumentBytes = 64 * 1024 * 1024;

    // Client stays the caller's and must outlive this object.
    explicit TDocumentDownloads(THttpCli& Client);
    ~TDocumentDownloads();

    THttpCli& Client() const { return FClient; }
    const TLocalDocuments& Documents() const { return FDocuments; }

    // Fetches Url into the document folder, which is emptied first, so that nothing but this
    // response can be read under its document name afterwards; a download that fails leaves
    // nothing; one longer than MaxDocumentBytes fails; one without a body stores none. Meanwhile
    // the busy cursor shows, and Status (if any) says how far it has come. Raises the client's
    // failures, EHttpException for an answer of no known status (see KnownStatus), and
    // EDownloadCancelled when Cancel ended it.
    void Fetch(const std::string& Url, QStatusBar* Status = nullptr);
    // Ends the running download at once; nothing when none runs.
    void Cancel();
    // The run is ending: ends the running download as Cancel does, and every later Fetch raises
    // EDownloadCancelled at once, so that no loop of downloads (Save All Pages) starts another.
    void EndForGood();
    bool Fetching() const { return FProgress != nullptr || FPool != nullptr; }
    // Opens the document the last download stored; raises "Cannot open file %s" with its name.
    std::unique_ptr<TFileStream> Open() const;
    // Deletes the document the last download stored; a failure is ignored.
    void Delete() const;
    // Fetches Url and returns its bytes (none for a body of none); the document is deleted once
    // read.
    // With Copies set, a whole 200 is kept there (no other answer), a copy held makes the
    // request conditional and is returned on "304 Not Modified", and when the server cannot be
    // reached (it never answered, or a proxy answered in its place) the copy is returned instead
    // of the failure; a proxy's own answer without a copy raises naming the proxy. An answer of
    // no known status raises. Offline, only
    // copies are read: none raises "No offline copy of NAME: working offline".
    std::string FetchBytes(const std::string& Url, QStatusBar* Status = nullptr);

    // Brings the copy of Url up to date without reading it: a conditional request when a copy is
    // held, the new body kept on a whole 200. Raises as Fetch does, and ECopyNotKept when no
    // copy was made (another answer, or a copy that could not be written).
    void Refresh(const std::string& Url);
    // Refresh for every URL of Urls, TPageFetchPool::Connections at a time (see
    // app/PageFetchPool.h), each on its own connection with the client's settings. OnRefreshed
    // hears of each URL in list order: Failure is null when its copy is current now, else what
    // Refresh would have raised; Unreachable when its request never reached the server (see
    // ServerUnreachable in app/FetchedPage.h). It returns false to end the run.
    // Meanwhile the busy cursor shows; Cancel aborts every running request, and then
    // EDownloadCancelled is raised. No copy is made of a page that has not come whole.
    using TRefreshedEvent =
        std::function<bool(size_t Index, std::exception_ptr Failure, bool Unreachable)>;
    void RefreshAll(const std::vector<std::string>& Urls, const TRefreshedEvent& OnRefreshed);

    // Where copies are kept; none keeps none and reads none. The copies stay the caller's.
    void SetCopies(TOfflineCopies* Copies) { FCopies = Copies; }
    TOfflineCopies* Copies() const { return FCopies; }
    // A run without network access: Fetch raises "Working offline: NAME is not downloaded" and
    // FetchBytes reads copies only.
    void SetOffline(bool Offline) { FOffline = Offline; }
    bool Offline() const { return FOffline; }
    // Where the last FetchBytes took its bytes from, and the status-bar note that says so when
    // they are not the server's own answer: "Server unreachable: showing the copy saved
    // 2025-03-12 14:02" (with the proxy that answered in its place: "Server unreachable (the
    // proxy 127.0.0.1:3128 answered 502 Bad Gateway): ...") or "Working offline: showing the copy
    // saved ...", else empty.
    enum TSource : uint8_t { FromServer, FromCurrentCopy, FromUnreachable, FromOffline };
    TSource LastSource() const { return FLastSource; }
    QString OfflineNote() const;

    // The bodies of the client's OnDocBegin, OnDocData and OnDocEnd: the document's file is
    // created when the first body bytes come (under the name the client derived from the URL)
    // and closed at the end. The client writes into it through its RcvdStream. A write that
    // fails names the document and the system's reason, and removes the partial file at once.
    void DocBegin();
    void DocData();
    void DocEnd();

private:
    void ReleaseDocument();
    std::string FetchDocument(const std::string& Url, QStatusBar* Status);
    // The bytes of the document the last download stored, none when its body had none; it is
    // deleted once read.
    std::string TakeDocument();
    std::optional<std::string> FetchNewerThan(const std::string& Url, const TOfflineCopy* Copy,
                                              QStatusBar* Status, bool KeepOrRaise);
    std::string ShownFromCopy(TOfflineCopy Copy, TSource Source);
    void KeepRefreshed(const std::string& Url, bool CopyHeld, const TFetchedPage& Page);

    THttpCli& FClient;
    TLocalDocuments FDocuments;
    std::unique_ptr<TStream> FDocument;      // the document being received, if any
    TDownloadProgress* FProgress = nullptr;  // while Fetch runs
    TPageFetchPool* FPool = nullptr;         // while RefreshAll runs
    bool FCancelled = false;
    bool FBegun = false;  // the last download's body began a document
    bool FEnded = false;  // EndForGood was called
    TOfflineCopies* FCopies = nullptr;
    bool FOffline = false;
    TSource FLastSource = FromServer;
    std::string FLastProxyAnswer;  // the proxy that answered in the server's place, if one did
    QDateTime FLastCopySaved;
};

// The code browser's two downloads; Status shows their progress. The windows show them
// (app/ShownDownloads.h).

// Downloads the list file FileName from the list server, loads GameFiles with it and returns the
// entries' names, one a line, each cut to LongestName bytes, or nothing for a list of none (see
// SplitGameList).
std::optional<QString> FetchGameNames(TDocumentDownloads& Downloads, const std::string& FileName,
                                      TStringList& GameFiles, QStatusBar* Status = nullptr,
                                      size_t LongestName = LongestShownRow);

// A code page's bytes, as downloaded, as the text shown: its tags stripped, its long lines
// broken, decoded.
QString CodePageText(const std::string& Page);
