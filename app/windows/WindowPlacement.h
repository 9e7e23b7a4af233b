#pragma once

class QWidget;
class QSize;

// Puts a top-level window in the middle of its screen's free area.
void CentreOnScreen(QWidget& Window);

// The size of a window with its frame. A window not yet shown has no frame from the window system
// yet; it is taken to have the same frame as Like (a window that is shown).
QSize OuterSize(const QWidget& Window);
// Gives Window the outer size Width x Height, its frame measured as in OuterSize.
void SetOuterSize(QWidget& Window, int Width, int Height, const QWidget* Like);
