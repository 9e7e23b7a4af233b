#pragma once
// Find in a page: Ctrl+F shows a small find field over the page's top right corner, typing finds
// as it goes, Enter and F3 find the next place, Shift+Enter and Shift+F3 the previous one, both
// going round at the ends; Escape hides the field again. Letter case is ignored. The field is
// there only while in use, so the window looks as it always has otherwise.
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class QWidget;

class TFindInPage : public QObject {
public:
    // The shortcuts belong to Window and work while Page can be seen and takes the keyboard
    // (it is in front); Status says when nothing is found.
    TFindInPage(QWidget& Window, QPlainTextEdit& Page, QStatusBar* Status);

    QLineEdit* Field() const { return FField; }
    // Shows the field with the focus in it, its text selected.
    void Start();
    // Finds Text's next (or previous) place after (or before) the selection, going round at the
    // page's end; false when the page has none.
    bool FindNext(bool Backward = false);
    // Hides the field and gives the keyboard back to the page; nothing when it is hidden.
    void Stop();

private:
    bool PageInUse() const;
    void PlaceField();
    void FindAsTyped();

    QPlainTextEdit& FPage;
    QStatusBar* FStatus;
    QLineEdit* FField;
};
