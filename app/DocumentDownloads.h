#pragma once
// One download of a document, both halves of its round trip in one place: the client fetches it
// into the run's private document folder (the client's document handlers write it there), then
// the document is opened, read and deleted. Errors are raised; the controls then keep what they
// held.
#include <cstdint>
#include <memory>
#include <string>

#include "app/LocalDocuments.h"

class TListBox;
class QPlainTextEdit;
class THttpCli;
class TStringList;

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
    // nothing; one longer than MaxDocumentBytes fails. Raises the client's failures.
    void Fetch(const std::string& Url);
    // Opens the document the last download stored; raises "Cannot open file %s" with its name.
    std::unique_ptr<TFileStream> Open() const;
    // Deletes the document the last download stored; a failure is ignored.
    void Delete() const;
    // Fetches Url and returns its bytes, or its lines; the document is deleted once read.
    std::string FetchBytes(const std::string& Url);
    TStringList FetchLines(const std::string& Url);

    // The bodies of the client's OnDocBegin and OnDocEnd: the document's file is created when the
    // first body bytes come (under the name the client derived from the URL) and closed at the
    // end. The client writes into it through its RcvdStream.
    void DocBegin();
    void DocEnd();

private:
    THttpCli& FClient;
    TLocalDocuments FDocuments;
    std::unique_ptr<TFileStream> FDocument;  // the document being received, if any
};

// The code browser's two downloads.

// Downloads the list file FileName from the list server, loads GameFiles with it and appends one
// row to ListBox per entry (see SplitGameList).
void FetchGameList(TListBox& ListBox, TDocumentDownloads& Downloads, const std::string& FileName,
                   TStringList& GameFiles);

// Downloads the page at Url and shows it in Memo as plain text.
void FetchCodePage(TDocumentDownloads& Downloads, const std::string& Url, QPlainTextEdit& Memo);
