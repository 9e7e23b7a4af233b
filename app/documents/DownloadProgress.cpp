/*
 * Keeps the windows' TDownloadShow in a file-wide pointer that SetDownloadShow replaces; SayStatus
 * and each TDownloadProgress reach the status bar and busy cursor only through it, so with none
 * set they show nothing. A TDownloadProgress takes its writer and cursor when constructed, writes
 * its text at most once per IntervalMs, and clears the panel and the cursor when destroyed.
 */
#include "app/documents/DownloadProgress.h"

#include <algorithm>

namespace {

TDownloadShow* Shown = nullptr;

TStatusWriter WriterFor(QStatusBar* Status) {
    return Status && Shown ? Shown->OnStatusBar(*Status) : TStatusWriter();
}

// Both numbers in the unit that suits the larger one, so that they read against each other.
struct TUnit {
    int64_t Size;
    const char* Name;
};

// Largest 9999 stays in bytes; 12000 turns to KB, shown as 11 because the division truncates.
TUnit UnitFor(int64_t Largest) {
    if (Largest < 10000) return {1, "bytes"};
    if (Largest < 10000 * 1024LL) return {1024, "KB"};
    return {1024 * 1024, "MB"};
}

}  // namespace

void SetDownloadShow(TDownloadShow* Show) {
    Shown = Show;
}

void SayStatus(QStatusBar* Status, const QString& Text) {
    if (const TStatusWriter Write = WriterFor(Status)) Write(Text);
}

std::string ProgressText(const std::string& DocName, int64_t Received, int64_t Length) {
    std::string Text = "Downloading " + DocName;
    if (Received <= 0 && Length < 0) return Text;
    const TUnit Unit = UnitFor(std::max(Received, Length));
    Text += ": " + std::to_string(Received / Unit.Size);
    if (Length >= 0) Text += " of " + std::to_string(Length / Unit.Size);
    Text += std::string(" ") + Unit.Name;
    // Length > 0 keeps the division off zero, and the cap holds at 100% when more arrives than
    // announced: 12288 of 40960 gives "12 of 40 KB (30%)".
    if (Length > 0)
        Text += " (" + std::to_string(std::min<int64_t>(Received * 100 / Length, 100)) + "%)";
    return Text;
}

TDownloadProgress::TDownloadProgress(QStatusBar* Status, std::string DocName)
    : FStatus(WriterFor(Status)), FDocName(std::move(DocName)), FCursor(Shown && Shown->OnBusy()) {
    FLater.setSingleShot(true);
    FLater.callOnTimeout([this] { Show(); });
    Show();
}

TDownloadProgress::~TDownloadProgress() {
    if (FStatus) FStatus({});
    if (FCursor && Shown) Shown->OnIdle();
}

void TDownloadProgress::Received(int64_t Count, int64_t Length) {
    FCount = Count;
    FLength = Length;
    const qint64 Elapsed = FSinceShown.elapsed();
    // Past the interval the text is shown at once; otherwise one timed Show covers the remainder,
    // and a timer already running is left alone because Show reads the newest counts.
    if (Elapsed >= IntervalMs)
        Show();
    else if (!FLater.isActive())
        FLater.start(static_cast<int>(IntervalMs - Elapsed));
}

void TDownloadProgress::Show() {
    FLater.stop();
    FSinceShown.start();
    if (FStatus) FStatus(QString::fromStdString(ProgressText(FDocName, FCount, FLength)));
}
