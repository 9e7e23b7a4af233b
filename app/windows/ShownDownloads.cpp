/*
 * Puts the code browser's two downloads into its controls. A game list adds rows only when
 * FetchGameNames returns names, otherwise the list box stays as it was. A code page clears the
 * view before downloading, shows the page's text, and returns the raw bytes.
 */
#include "app/windows/ShownDownloads.h"

#include <QPlainTextEdit>
#include <optional>

#include "app/documents/DocumentDownloads.h"
#include "app/windows/ListBox.h"
#include "app/windows/PageText.h"

void FetchGameList(TListBox& ListBox, TDocumentDownloads& Downloads, const std::string& FileName,
                   TStringList& GameFiles, QStatusBar* Status) {
    if (const std::optional<QString> Names = FetchGameNames(Downloads, FileName, GameFiles, Status))
        ListBox.addLines(*Names);
}

std::string FetchCodePage(TDocumentDownloads& Downloads, const std::string& Url,
                          QPlainTextEdit& Memo, QStatusBar* Status) {
    Memo.clear();
    std::string Page = Downloads.FetchBytes(Url, Status);
    ShowPageText(Memo, CodePageText(Page));
    return Page;
}
