/*
 * Downloads documents through the HTTP client into files, then reads and deletes them. The client
 * calls DocBegin and DocEnd around each body, which create the file and attach it as the client's
 * receive stream. The helpers at the end fill a list box with a console's games and a text editor
 * with a code page, cutting overlong lines first.
 */
#include "app/DocumentDownloads.h"

#include <algorithm>

#include "app/ListBox.h"
#include <QPlainTextEdit>
#include <QStringList>

#include "app/BaseUrls.h"
#include "app/GameList.h"
#include "app/HtmlToText.h"
#include "core/Streams.h"
#include "net/HttpProt.h"

TDocumentDownloads::TDocumentDownloads(THttpCli& Client) : FClient(Client) {}

TDocumentDownloads::~TDocumentDownloads() {
    // The stream is detached only if it is still this object's document, so the client is never
    // left holding a destroyed stream.
    if (FClient.RcvdStream() == FDocument.get()) FClient.SetRcvdStream(nullptr);
}

void TDocumentDownloads::Fetch(const std::string& Url) {
    // Documents left from an earlier download are cleared first.
    FDocuments.Clear();
    FClient.SetURL(Url);
    FClient.SetProxy("");
    FClient.SetProxyPort("80");
    FClient.SetRcvdStream(nullptr);
    // The body size is capped, so an endless answer cannot fill the disk.
    FClient.SetMaxBodySize(MaxDocumentBytes);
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

std::string TDocumentDownloads::FetchBytes(const std::string& Url) {
    Fetch(Url);
    // The document is read fully before it is deleted, so no file outlives the call.
    std::string Bytes = Open()->ReadAll();
    Delete();
    return Bytes;
}

TStringList TDocumentDownloads::FetchLines(const std::string& Url) {
    TStringList Lines;
    Lines.SetText(FetchBytes(Url));
    return Lines;
}

void TDocumentDownloads::DocBegin() {
    // The file is named after the client's document name, which Open and Delete later use to find
    // it.
    FDocument = FDocuments.Create(FClient.DocName());
    FClient.SetRcvdStream(FDocument.get());
}

void TDocumentDownloads::DocEnd() {
    // An end without a begun document is ignored.
    if (!FClient.RcvdStream()) return;
    FClient.SetRcvdStream(nullptr);
    FDocument.reset();
}

namespace {
// Longer lines are shown cut into lines of this length: a page of one enormous line would cost
// the text layout more memory than the machine has, and no reader scrolls that far sideways.
constexpr size_t LongestShownLine = 100000;

// Calls Line(Start, End) for each line of Text, the line ends left out.
template <class F>
void ForEachLine(const std::string& Text, F Line) {
    // The "<=" makes empty text give one call, (0, 0), and makes text ending in "\n" give a final
    // empty line.
    for (size_t Start = 0; Start <= Text.size();) {
        const size_t End = std::min(Text.find('\n', Start), Text.size());
        Line(Start, End);
        Start = End + 1;
    }
}

std::string BreakLongLines(std::string Text) {
    bool Long = false;
    // The first pass only detects a long line, so ordinary text is returned untouched without
    // being copied.
    ForEachLine(Text, [&](size_t Start, size_t End) { Long |= End - Start > LongestShownLine; });
    if (!Long) return Text;
    std::string Out;
    // The reserve allows one added line break for each full piece.
    Out.reserve(Text.size() + Text.size() / LongestShownLine + 1);
    ForEachLine(Text, [&](size_t Start, size_t End) {
        if (Start > 0) Out += '\n';
        // A 250000-character line becomes pieces of 100000, 100000 and 50000 characters, separated
        // by line breaks.
        for (size_t Piece = Start; Piece < End; Piece += LongestShownLine) {
            if (Piece > Start) Out += '\n';
            Out.append(Text, Piece, std::min(LongestShownLine, End - Piece));
        }
    });
    return Out;
}
}  // namespace

void FetchGameList(TListBox& ListBox, TDocumentDownloads& Downloads, const std::string& FileName,
                   TStringList& GameFiles) {
    GameFiles = Downloads.FetchLines(ListServerBaseUrl() + FileName);
    const std::vector<std::string> Names = SplitGameList(GameFiles);
    QStringList Rows;
    Rows.reserve(static_cast<qsizetype>(Names.size()));
    for (const std::string& Row : Names)
        Rows << QString::fromLatin1(Row.data(), static_cast<qsizetype>(Row.size()));
    ListBox.addItems(Rows);
}

void FetchCodePage(TDocumentDownloads& Downloads, const std::string& Url, QPlainTextEdit& Memo) {
    Memo.clear();
    // The page's HTML is turned to text before long lines are broken, so the cut applies to the
    // shown text.
    const std::string Text = BreakLongLines(CodePageTextOf(Downloads.FetchBytes(Url)));
    Memo.setPlainText(QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size())));
}
