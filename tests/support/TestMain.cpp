#include <QApplication>

#include "platform/QtDesktop.h"
#include "support/TestRun.h"

// The test programs of the layers with windows, and of those below them, run with a widget
// application that answers the window system as the program does.
int main(int argc, char** argv) {
    return RunTests<QApplication>(argc, argv, UseQtDesktop);
}
