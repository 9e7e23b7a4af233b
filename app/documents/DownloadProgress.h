#pragma once
// What a user sees of a running download: the busy cursor over the program's windows, and in a
// status bar what is being fetched and how far it has come.
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

// A window's status bar. The documents only hand it on: what they say in it, and the busy cursor,
// reach the windows through TDownloadShow, so that the documents need no widget.
class QStatusBar;

// Writes a text in one status bar's panel for as long as that bar lives; empty writes nothing.
using TStatusWriter = std::function<void(const QString& Text)>;

// How the windows show a running download; they set it when they make their first status bar
// (app/StatusBar.cpp). A run without windows sets none and shows nothing.
class TDownloadShow {
public:
    virtual ~TDownloadShow() = default;
    // Puts up the busy cursor over the program's windows; false where there is no cursor.
    virtual bool OnBusy() = 0;
    virtual void OnIdle() = 0;
    virtual TStatusWriter OnStatusBar(QStatusBar& Bar) = 0;
};
// Show stays the caller's; null shows nothing again.
void SetDownloadShow(TDownloadShow* Show);
// Text in Status's panel, through the windows' show; nothing when Status is null.
void SayStatus(QStatusBar* Status, const QString& Text);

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

    TStatusWriter FStatus;
    std::string FDocName;
    bool FCursor;  // the busy cursor was put up
    int64_t FCount = 0;
    int64_t FLength = -1;
    QElapsedTimer FSinceShown;
    QTimer FLater;
};
