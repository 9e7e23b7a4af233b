#include "app/documents/DocumentDownloads.h"

#include <cerrno>
#include <system_error>

#include "app/documents/DownloadProgress.h"
#include "app/documents/FetchedPage.h"
#include "app/documents/GameList.h"
#include "app/documents/HtmlToText.h"
#include "app/documents/LongLines.h"
#include "app/documents/PageFetchPool.h"
#include "app/settings/BaseUrls.h"
#include "app/settings/RunSettings.h"
#include "core/Streams.h"
#include "net/HttpProt.h"
#include "net/HttpUrl.h"
#include "text/DecodeText.h"

namespace {

// The document's file as the client writes it. A failed write would otherwise only say "Stream
// write error": the user is told which document could not be written and why, in the system's
// words ("No space left on device"), and the partial file goes at once.
class TDocumentFile : public TStream {
public:
    TDocumentFile(const TLocalDocuments& Documents, std::string DocName)
        : FDocuments(Documents), FDocName(std::move(DocName)), FFile(Documents.Create(FDocName)) {}

    int64_t Read(void* Buffer, int64_t Count) override { return FFile->Read(Buffer, Count); }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        return FFile->Seek(Offset, Origin);
    }
    int64_t Write(const void* Buffer, int64_t Count) override {
        errno = 0;
        const int64_t Written = FFile->Write(Buffer, Count);
        if (Written == Count) return Written;
        const int Error = errno;
        FDocuments.Delete(FDocName);
        const std::string Why =
            Error ? std::generic_category().message(Error) : "the write was cut short";
        throw Exception("Cannot write file " + FDocName + ": " + Why);
    }

private:
    const TLocalDocuments& FDocuments;
    std::string FDocName;
    std::unique_ptr<TFileStream> FFile;
};

}  // namespace

// Every request of the program names it, the windows' and the command line's alike: some servers'
// filters refuse requests without an agent. The client's own default stays empty for others.
TDocumentDownloads::TDocumentDownloads(THttpCli& Client) : FClient(Client) {
    FClient.SetAgent("Kelvara-Browser/" KELVARA_VERSION);
}

TDocumentDownloads::~TDocumentDownloads() {
    ReleaseDocument();
}

void TDocumentDownloads::ReleaseDocument() {
    if (FDocument && FClient.RcvdStream() == FDocument.get()) FClient.SetRcvdStream(nullptr);
    FDocument.reset();
}

void TDocumentDownloads::Fetch(const std::string& Url, QStatusBar* Status) {
    if (FEnded) throw EDownloadCancelled();
    FDocuments.Clear();
    if (FOffline)
        throw Exception("Working offline: " + DocNameFromPath(ParseURL(Url).Path) +
                        " is not downloaded");
    FClient.SetURL(Url);
    AimProxy(FClient, Url);  // each request by its own URL: no_proxy may name its host
    FClient.SetRcvdStream(nullptr);
    FClient.SetMaxBodySize(MaxDocumentBytes);
    TDownloadProgress Progress(Status, DocNameFromPath(ParseURL(Url).Path));
    FProgress = &Progress;
    FCancelled = false;
    FBegun = false;
    try {
        FClient.Get();
    } catch (...) {
        FProgress = nullptr;
        ReleaseDocument();
        Delete();  // what a failed download left is no document
        if (FCancelled) throw EDownloadCancelled();
        throw;
    }
    FProgress = nullptr;
    // An answer of no known status is no document, whatever body came with it.
    if (!KnownStatus(FClient.StatusCode())) {
        ReleaseDocument();
        Delete();
        throw EHttpException(FailureReason(FetchedPageOf(FClient, {})), 404);
    }
}

void TDocumentDownloads::Cancel() {
    if (FPool) FPool->Cancel();
    if (!FProgress) return;
    FCancelled = true;
    FClient.Abort();
}

void TDocumentDownloads::EndForGood() {
    FEnded = true;
    Cancel();
}

std::unique_ptr<TFileStream> TDocumentDownloads::Open() const {
    return FDocuments.Open(FClient.DocName());
}

void TDocumentDownloads::Delete() const {
    FDocuments.Delete(FClient.DocName());
}

std::string TDocumentDownloads::FetchDocument(const std::string& Url, QStatusBar* Status) {
    Fetch(Url, Status);
    return TakeDocument();
}

std::string TDocumentDownloads::TakeDocument() {
    // A body of no bytes never begins a document: an empty list or page all the same.
    if (!FBegun) return {};
    std::string Bytes = Open()->ReadAll();
    Delete();
    return Bytes;
}

void TDocumentDownloads::DocBegin() {
    FBegun = true;
    FDocument = std::make_unique<TDocumentFile>(FDocuments, FClient.DocName());
    FClient.SetRcvdStream(FDocument.get());
}

void TDocumentDownloads::DocData() {
    if (FProgress) FProgress->Received(FClient.RcvdCount(), FClient.ExpectedLength());
}

void TDocumentDownloads::DocEnd() {
    if (!FClient.RcvdStream()) return;
    ReleaseDocument();
}

std::optional<QString> FetchGameNames(TDocumentDownloads& Downloads, const std::string& FileName,
                                      TStringList& GameFiles, QStatusBar* Status,
                                      size_t LongestName) {
    const TGameRows Rows = SplitGameList(
        AsUtf8IfUtf16(Downloads.FetchBytes(ListServerBaseUrl() + FileName, Status)), GameFiles,
        LongestName);
    // One text decoded at once, so that the whole list is read in one encoding.
    if (Rows.Count == 0) return std::nullopt;
    return DecodeText(Rows.Names);
}

QString CodePageText(const std::string& Page) {
    return DecodeText(BreakLongLines(CodePageTextOf(AsUtf8IfUtf16(Page))));
}
