#pragma once
// The window system's answers that need a display (see TDesktopCalls): kept apart so that the
// window system and everything below the windows link Qt Core alone, and only a program with
// windows brings in Qt's widgets.

// Makes the window system answer from the desktop: the application's palette, its beep, a message
// box, the primary screen. Each answers as without a display while no widget application exists,
// so it may be called once at any time, before or after the application object is made.
void UseQtDesktop();
