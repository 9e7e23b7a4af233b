// Start-up of the stand-alone libFuzzer program: text documents need a GUI application.
#include <QGuiApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication App(*Argc, *Argv);
    return 0;
}
