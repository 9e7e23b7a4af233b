#include "app/DocumentDownloads.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>

#include "app/BaseUrls.h"
#include "app/GameList.h"
#include "app/HtmlToText.h"
#include "core/Streams.h"
#include "net/HttpProt.h"

TDocumentDownloads::TDocumentDownloads(THttpCli& Client) : FClient(Client) {}

TDocumentDownloads::~TDocumentDownloads() {
    if (FClient.RcvdStream() == FDocument.get()) FClient.SetRcvdStream(nullptr);
}

void TDocumentDownloads::Fetch(const std::string& Url) {
    FDocuments.Clear();
    FClient.SetURL(Url);
    FClient.SetProxy("");
    FClient.SetProxyPort("80");
    FClient.SetRcvdStream(nullptr);
    try {
        FClient.Get();
    } catch (...) {
        Delete();  // what a failed download left is no document
        throw;
    }
}

std::unique_ptr<TFileStream> TDocumentDownloads::Open() const {
    return FDocuments.Open(FClient.DocName());
}

void TDocumentDownloads::Delete() const {
    FDocuments.Delete(FClient.DocName());
}

TStringList TDocumentDownloads::FetchLines(const std::string& Url) {
    Fetch(Url);
    TStringList Lines;
    Lines.LoadFromStream(*Open());
    Delete();
    return Lines;
}

void TDocumentDownloads::DocBegin() {
    FDocument = FDocuments.Create(FClient.DocName());
    FClient.SetRcvdStream(FDocument.get());
}

void TDocumentDownloads::DocEnd() {
    if (!FClient.RcvdStream()) return;
    FClient.SetRcvdStream(nullptr);
    FDocument.reset();
}

void FetchGameList(QListWidget& ListBox, TDocumentDownloads& Downloads, const std::string& FileName,
                   TStringList& GameFiles) {
    GameFiles = Downloads.FetchLines(ListServerBaseUrl() + FileName);
    QStringList Rows;
    for (const std::string& Row : SplitGameList(GameFiles))
        Rows << QString::fromLatin1(Row.data(), static_cast<qsizetype>(Row.size()));
    ListBox.addItems(Rows);
}

void FetchCodePage(TDocumentDownloads& Downloads, const std::string& Url, QPlainTextEdit& Memo) {
    Memo.clear();
    QStringList Lines;
    for (const std::string& Line : CodePageLines(Downloads.FetchLines(Url)))
        Lines << QString::fromLatin1(Line.data(), static_cast<qsizetype>(Line.size()));
    Memo.setPlainText(Lines.join('\n'));
}
