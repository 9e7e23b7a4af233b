#pragma once
// A run refused for a wrong server variable, told on the desktop as well: started from the
// desktop's menu, the program's standard error is read by nobody, and the click would seem to do
// nothing.
#include <QProcessEnvironment>
#include <string>

// Whether Environment names a display at all (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM):
// without one no application object is tried, since the toolkit ends the process when it finds
// no display.
bool DisplayNamed(const QProcessEnvironment& Environment);

// Shows Error (the refusal's line, as written to standard error) in a modal error box titled
// "Kelvara Browser"; needs an application object.
void ShowStartRefusal(const std::string& Error);

// Makes the application object for the box and shows it, unless Environment names no display
// (DisplayNamed), or the display named in Environment cannot be reached or shows nothing (the off-screen and minimal platforms, where nobody could
// close the box): then the line already on standard error is all.
void ShowStartRefusalOnDesktop(int argc, char** argv, const QProcessEnvironment& Environment,
                               const std::string& Error);
