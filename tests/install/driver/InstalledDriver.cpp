// The program's own start-up and windows, driven as a user would drive them: the install test
// copies this program beside the installed one, so that it finds the help text and reads its
// command line and environment exactly as the installed program does. It presses Help, opens the
// Nintendo 64 code browser, gets the list and views the first game, and writes what it saw:
//   help: COMMAND   the command Help started, or  box: TEXT  for a message box
//   row: NAME       each row of the list, in order
//   page: LINE      each line of the first game's code page
// A refused command line ends it as it ends the program, before any window.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/settings/StartOptions.h"
#include "app/windows/Application.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ImageButton.h"
#include "app/windows/ListBox.h"
#include "app/windows/MainForm.h"
#include "app/windows/StartRefusal.h"
#include "controls/Gradbtn.h"
#include "support/RecordingDesktop.h"

namespace {
void Say(const char* What, const QString& Text) {
    std::printf("%s: %s\n", What, Text.toUtf8().constData());
}
}  // namespace

int main(int argc, char** argv) {
    if (const int Status = TakeStartOptions(argc, argv, ShowStartRefusalOnDesktop); Status >= 0) return Status;

    QApplication App(argc, argv);
    TRecordingDesktop Desktop;
    {
        TMain_Form Main;
        Main.show();

        QTest::mouseClick(Main.Help_Button, Qt::LeftButton);
        for (const auto& S : Desktop.Started) Say("help", QString::fromLocal8Bit(S.CmdLine));
        for (const auto& B : Desktop.Boxes) Say("box", QString::fromLocal8Bit(B.Text));
        Desktop.Boxes.clear();

        // The code browser is modal: what happens in it is queued before the click that opens it.
        QTimer::singleShot(0, [] {
            TGameCode_Form& Browser = *GameCode_Form;
            QTest::mouseClick(Browser.List_Button, Qt::LeftButton);
            for (int I = 0; I < Browser.ListBox1->count(); ++I)
                Say("row", Browser.ListBox1->Text(I));
            if (Browser.ListBox1->count() > 0) {
                QTest::mouseClick(Browser.View_Button, Qt::LeftButton);
                for (const QString& Line : Browser.Memo1->toPlainText().split('\n'))
                    Say("page", Line);
            }
            Browser.close();
        });
        QTest::mouseClick(Main.N64_Button, Qt::LeftButton);
        for (const auto& B : Desktop.Boxes) Say("box", QString::fromLocal8Bit(B.Text));
        DestroyApplicationWindows();
    }
    return 0;
}
