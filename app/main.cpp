#include <QApplication>
#include <QIcon>

#include "app/Application.h"
#include "app/MainForm.h"

// Creates the main window and turns the message loop until it closes; the windows the application
// owns are destroyed before the application object itself.
int main(int argc, char** argv) {
    QApplication App(argc, argv);
    App.setWindowIcon(QIcon(":/art/icon.png"));
    int Result = 0;
    {
        TMain_Form MainWindow;
        MainWindow.show();
        Result = App.exec();
        DestroyApplicationWindows();
    }
    return Result;
}
