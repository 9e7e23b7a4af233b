#pragma once
// kelvara --console C --check-page FILE|URL: a code page checked by its maker before it is
// published, read through the same code as the windows read it, without a display.

struct TStartOptions;

// The exit statuses, as --help tells them.
enum TCheckStatus : int { CheckClean = 0, CheckReported = 1, CheckUnreadable = 3 };

// Reads the page (a regular file of at most TDocumentDownloads::MaxDocumentBytes, or a URL
// through the run's downloads and copies; offline, its copy) and prints one line per code read,
// per line not read and per name used twice, each field through ForTerminal. Needs the
// application object (a QCoreApplication does) for a URL's message loop.
int RunCommandLineCheck(const TStartOptions& Options);
