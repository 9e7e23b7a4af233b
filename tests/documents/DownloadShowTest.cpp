#include <gmock/gmock.h>

#include <QString>
#include <string>
#include <vector>

#include "app/documents/DownloadProgress.h"

namespace {

// The windows' side as a recording: what a download would show, and on which bar.
class TRecordingShow : public TDownloadShow {
public:
    bool OnBusy() override {
        Events.push_back("busy");
        return Cursor;
    }
    void OnIdle() override { Events.push_back("idle"); }
    TStatusWriter OnStatusBar(QStatusBar& Bar) override {
        return [this, &Bar](const QString& Text) {
            Events.push_back((&Bar == Expected ? "bar: " : "another bar: ") + Text.toStdString());
        };
    }
    bool Cursor = true;
    QStatusBar* Expected = nullptr;
    std::vector<std::string> Events;
};

// The documents never look into a status bar: any address stands for one.
int Token = 0;
QStatusBar* const Bar = reinterpret_cast<QStatusBar*>(&Token);

struct TShown {
    explicit TShown(TDownloadShow* Show) { SetDownloadShow(Show); }
    ~TShown() { SetDownloadShow(nullptr); }
};

}  // namespace

// A download's progress reaches the windows only through the show they set: the busy cursor for
// its length, its texts on the bar it was given, the bar emptied at its end.
TEST(DownloadShow, ProgressGoesToTheBarItWasGivenAndTheCursorComesBack) {
    TRecordingShow Show;
    Show.Expected = Bar;
    TShown Shown(&Show);
    { TDownloadProgress Progress(Bar, "a.ini"); }
    EXPECT_THAT(Show.Events, testing::ElementsAre("busy", "bar: Downloading a.ini", "bar: ", "idle"));

    // No cursor to put up: none to take down; no bar: nothing written.
    Show.Events.clear();
    Show.Cursor = false;
    { TDownloadProgress Progress(nullptr, "a.ini"); }
    EXPECT_THAT(Show.Events, testing::ElementsAre("busy"));

    Show.Events.clear();
    SayStatus(Bar, "Saved 3 of 3 pages");
    SayStatus(nullptr, "nowhere");
    EXPECT_THAT(Show.Events, testing::ElementsAre("bar: Saved 3 of 3 pages"));
}
