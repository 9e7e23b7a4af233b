#pragma once
// One download of a document, both halves of its round trip in one place: the client fetches it
// into the run's private document folder (the client's document handlers write it there), then
// the document is opened, read and deleted. Errors are raised; the controls then keep what they
// held.
#include <cstdint>
#include <memory>
#include <string>

#include "app/LocalDocuments.h"
#include "core/Exception.h"

class TListBox;
class QPlainTextEdit;
class QStatusBar;
class TDownloadProgress;
class THttpCli;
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
    // nothing; one longer than MaxDocumentBytes fails. Meanwhile the busy cursor shows, and
    // Status (if any) says how far it has come. Raises the client's failures, and
    // EDownloadCancelled when Cancel ended it.
    void Fetch(const std::string& Url, QStatusBar* Status = nullptr);
    // Ends the running download at once; nothing when none runs.
    void Cancel();
    bool Fetching() const { return FProgress != nullptr; }
    // Opens the document the last download stored; raises "Cannot open file %s" with its name.
    std::unique_ptr<TFileStream> Open() const;
    // Deletes the document the last download stored; a failure is ignored.
    void Delete() const;
    // Fetches Url and returns its bytes; the document is deleted once read.
    std::string FetchBytes(const std::string& Url, QStatusBar* Status = nullptr);

    // The bodies of the client's OnDocBegin, OnDocData and OnDocEnd: the document's file is
    // created when the first body bytes come (under the name the client derived from the URL)
    // and closed at the end. The client writes into it through its RcvdStream. A write that
    // fails names the document and the system's reason, and removes the partial file at once.
    void DocBegin();
    void DocData();
    void DocEnd();

private:
    void ReleaseDocument();

    THttpCli& FClient;
    TLocalDocuments FDocuments;
    std::unique_ptr<TStream> FDocument;      // the document being received, if any
    TDownloadProgress* FProgress = nullptr;  // while Fetch runs
    bool FCancelled = false;
};

// The code browser's two downloads; Status shows their progress.

// Downloads the list file FileName from the list server, loads GameFiles with it and appends one
// row to ListBox per entry (see SplitGameList).
void FetchGameList(TListBox& ListBox, TDocumentDownloads& Downloads, const std::string& FileName,
                   TStringList& GameFiles, QStatusBar* Status = nullptr);

// Downloads the page at Url and shows it in Memo as plain text.
void FetchCodePage(TDocumentDownloads& Downloads, const std::string& Url, QPlainTextEdit& Memo,
                   QStatusBar* Status = nullptr);
