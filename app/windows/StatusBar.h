#pragma once

class QStatusBar;
class QString;
class QWidget;

// The windows' status bar: along the bottom edge, one 50-pixel panel, no size grip, no text.
constexpr int StatusBarHeight = 19;
QStatusBar* NewStatusBar(QWidget* Parent);

// Puts Text in the bar's panel. While it says something, the panel takes the bar's whole width;
// empty, it is the 50-pixel panel again. A text too long for the bar shows whole in its tooltip.
void SetStatusText(QStatusBar& Bar, const QString& Text);
QString StatusText(const QStatusBar& Bar);
