#pragma once
// What a user sees of a running download: the busy cursor over the program's windows, and in a
// status bar what is being fetched and how far it has come.
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <string>

class QStatusBar;

// "Downloading NAME", then the bytes so far, with the share of the whole when Length (the
// announced body length, -1 when none) is known: "Downloading NAME: 12 of 40 KB (30%)".
std::string ProgressText(const std::string& DocName, int64_t Received, int64_t Length);

// For its lifetime: the busy cursor, and the progress of DocName in Status's panel (none when
// Status is null). The panel is empty again when it goes.
class TDownloadProgress {
public:
    TDownloadProgress(QStatusBar* Status, std::string DocName);
    ~TDownloadProgress();
    TDownloadProgress(const TDownloadProgress&) = delete;
    TDownloadProgress& operator=(const TDownloadProgress&) = delete;

    // Called for every piece of the body. A fast download must not slow down for its own
    // progress: the text changes at most every Interval, and the last count is shown once the
    // interval has passed.
    void Received(int64_t Count, int64_t Length);

    static constexpr int IntervalMs = 100;

private:
    void Show();

    QPointer<QStatusBar> FStatus;
    std::string FDocName;
    bool FCursor;  // a display's application object is there to show the busy cursor
    int64_t FCount = 0;
    int64_t FLength = -1;
    QElapsedTimer FSinceShown;
    QTimer FLater;
};
