#pragma once
#include <QFont>
#include <QString>

// A font given as the windows' layouts give it: a Windows face and a character height in pixels
// (negative, as Windows writes it). The classic faces are served by Liberation, whose widths match
// the Windows faces' closely enough for the windows' fixed layouts, or else by DejaVu.
QFont WindowsFont(const QString& Face, int Height, bool Bold = false);
