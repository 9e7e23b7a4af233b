#pragma once
// The zoom of a text view: Ctrl+Plus (or Ctrl+=) makes its text larger, Ctrl+Minus smaller,
// Ctrl+0 as at first, by steps of a tenth of the first size, from MinZoom to MaxZoom (see
// SavedPlace.h). The sizes a rich document gives its own text grow with it. The zoom is the
// run's, remembered in the settings file: every view that zooms shows it.
#include <QFont>
#include <QObject>

class QAction;
class QWidget;

class TTextZoom : public QObject {
public:
    // The shortcuts belong to Window; View is a QPlainTextEdit or a QTextEdit.
    TTextZoom(QWidget& Window, QWidget& View);

    int Steps() const { return FSteps; }
    // Shows Steps (kept within bounds) and remembers them.
    void Set(int Steps);
    // Shows the run's zoom again: at a showing, and after the view took a new document.
    void Reapply();

    QAction* In_Action;
    QAction* Out_Action;
    QAction* Reset_Action;

private:
    void Show(int Steps);

    QWidget& FView;
    QFont FSeedFont;
    int FSteps = 0;
};

// The run's zoom, from the settings file.
int SavedZoom();
