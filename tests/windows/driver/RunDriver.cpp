// The program as its own main runs it (RunMainWindow: the document folder, the signals, the main
// window), driven as a user would drive it, for the tests that signal a run from outside.
// KV_DRIVE=list opens the Nintendo 64 code browser and gets the list; KV_DRIVE=saveall then saves
// all its pages for offline reading.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "app/settings/StartOptions.h"
#include "app/windows/Application.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ImageButton.h"
#include "app/windows/MainForm.h"
#include "app/windows/StartRefusal.h"
#include "controls/Gradbtn.h"

int main(int argc, char** argv) {
    if (const int Status = TakeStartOptions(argc, argv, ShowStartRefusalOnDesktop); Status >= 0) return Status;

    QApplication App(argc, argv);
    const QByteArray Drive = qgetenv("KV_DRIVE");
    return RunMainWindow([Drive] {
        QTimer::singleShot(0, [Drive] {
            // The code browser is modal: what happens in it is queued before the click that
            // opens it.
            QTimer::singleShot(0, [Drive] {
                QTest::mouseClick(GameCode_Form->List_Button, Qt::LeftButton);
                if (Drive == "saveall") GameCode_Form->SaveAll_Action->trigger();
            });
            QTest::mouseClick(Main_Form->N64_Button, Qt::LeftButton);
        });
    });
}
