#pragma once
// The code browser's two downloads as its controls show them: the documents fetch and read them
// (app/DocumentDownloads.h), the windows put them in the list and the page view.
#include <string>

class QPlainTextEdit;
class QStatusBar;
class TDocumentDownloads;
class TListBox;
class TStringList;

// Downloads the list file FileName (see FetchGameNames), with one row appended to ListBox per
// entry.
void FetchGameList(TListBox& ListBox, TDocumentDownloads& Downloads, const std::string& FileName,
                   TStringList& GameFiles, QStatusBar* Status = nullptr);

// Downloads the page at Url and shows it in Memo as plain text; returns the page's bytes as
// downloaded, for the codes read from them.
std::string FetchCodePage(TDocumentDownloads& Downloads, const std::string& Url, QPlainTextEdit& Memo,
                   QStatusBar* Status = nullptr);
