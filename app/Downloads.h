#pragma once
#include <memory>
#include <string>

class QListWidget;
class QPlainTextEdit;
class TFileStream;
class THttpCli;
class TStringList;

// The downloads of the code browser. Both run the same road: the client fetches the document into
// the run's document folder (the main window's document handlers write it there), then it is read
// into the controls and deleted. Errors are raised; the controls then keep what they held (the text
// view stays cleared).

// Downloads the list file FileName from the list server, loads GameFiles with it and appends one
// row to ListBox per entry (see SplitGameList).
void FetchGameList(QListWidget& ListBox, THttpCli& HttpCli, const std::string& FileName,
                   TStringList& GameFiles);

// Downloads the page at Url and shows it in Memo as plain text.
void FetchCodePage(THttpCli& HttpCli, const std::string& Url, QPlainTextEdit& Memo);

// Fetches Url into the run's document folder, which is emptied first, so that nothing but this
// response can be read under its document name afterwards; a download that fails leaves nothing.
void DownloadDocument(THttpCli& HttpCli, const std::string& Url);

// Opens the document the last download stored; raises "Cannot open file %s" with its name.
std::unique_ptr<TFileStream> OpenDownloadedDocument(const THttpCli& HttpCli);
// Deletes the document the last download stored; a failure is ignored.
void DeleteDownloadedDocument(const THttpCli& HttpCli);
