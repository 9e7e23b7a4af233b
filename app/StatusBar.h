#pragma once

class QStatusBar;
class QWidget;

// The windows' status bar: along the bottom edge, one 50-pixel panel, no size grip, no text.
constexpr int StatusBarHeight = 19;
QStatusBar* NewStatusBar(QWidget* Parent);
