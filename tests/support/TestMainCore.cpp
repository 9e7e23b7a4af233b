#include <QCoreApplication>

#include "support/TestRun.h"

// The test programs of the folders that need Qt Core alone run with no more, as the program's
// runs without windows do: they link no widget or GUI library.
int main(int argc, char** argv) {
    return RunTests<QCoreApplication>(argc, argv);
}
