/*
 * Downloads a document through the HTTP client into the main window's document folder, then turns
 * it into lines for a control and deletes it. DownloadDocument empties the folder before each
 * request, so the client's document name refers only to this response. FetchGameList and
 * FetchCodePage both download first, then call ReadDocument. Errors pass to the caller.
 */
#include "app/Downloads.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>

#include "app/BaseUrls.h"
#include "app/GameList.h"
#include "app/HtmlToText.h"
#include "app/MainForm.h"
#include "core/Streams.h"
#include "net/HttpProt.h"

namespace {
const TLocalDocuments& Documents() {
    return Main_Form->Documents;
}

// Reads the document the last download stored, then deletes it.
TStringList ReadDocument(THttpCli& HttpCli) {
    TStringList Lines;
    // Opened under the client's current document name; if opening raises, the delete below is not
    // reached.
    Lines.LoadFromStream(*OpenDownloadedDocument(HttpCli));
    DeleteDownloadedDocument(HttpCli);
    return Lines;
}
}  // namespace

std::unique_ptr<TFileStream> OpenDownloadedDocument(const THttpCli& HttpCli) {
    return Documents().Open(HttpCli.DocName());
}

void DeleteDownloadedDocument(const THttpCli& HttpCli) {
    Documents().Delete(HttpCli.DocName());
}

void DownloadDocument(THttpCli& HttpCli, const std::string& Url) {
    Documents().Clear();
    HttpCli.SetURL(Url);
    HttpCli.SetProxy("");
    HttpCli.SetProxyPort("80");
    // Clears any stream from an earlier request; the body reaches the file through the document
    // handlers.
    HttpCli.SetRcvdStream(nullptr);
    try {
        HttpCli.Get();
    } catch (...) {
        DeleteDownloadedDocument(HttpCli);  // what a failed download left is no document
        throw;
    }
}

void FetchGameList(QListWidget& ListBox, THttpCli& HttpCli, const std::string& FileName,
                   TStringList& GameFiles) {
    DownloadDocument(HttpCli, ListServerBaseUrl() + FileName);
    GameFiles = ReadDocument(HttpCli);
    QStringList Rows;
    for (const std::string& Row : SplitGameList(GameFiles))
        Rows << QString::fromLatin1(Row.data(), static_cast<qsizetype>(Row.size()));
    ListBox.addItems(Rows);
}

void FetchCodePage(THttpCli& HttpCli, const std::string& Url, QPlainTextEdit& Memo) {
    // Cleared before the download, so a download that fails leaves the memo empty.
    Memo.clear();
    DownloadDocument(HttpCli, Url);
    QStringList Lines;
    for (const std::string& Line : CodePageLines(ReadDocument(HttpCli)))
        Lines << QString::fromLatin1(Line.data(), static_cast<qsizetype>(Line.size()));
    // Lines are joined with '\n' and get no trailing newline.
    Memo.setPlainText(Lines.join('\n'));
}
