/*
 * Answers the window system's display-bound calls from Qt's GUI: palette colours, the beep, a
 * message box and the primary screen's resolution. Each call checks which application object
 * exists at the moment it runs, so one installed object falls back to the classic colours,
 * silence, standard error or 96 pixels per inch while there is no GUI or widget application.
 * UseQtDesktop installs a single function-local static instance through SetDesktopCalls.
 */
#include "platform/QtDesktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <cstdio>

#include "platform/QtWindowSystem.h"

namespace {

// Packs red into the low byte, green into the next and blue into the third, leaving the top byte
// zero: red 0x12, green 0x34, blue 0x56 gives 0x563412.
DWORD ToColorRef(const QColor& C) {
    return static_cast<DWORD>(C.red()) | (static_cast<DWORD>(C.green()) << 8) |
           (static_cast<DWORD>(C.blue()) << 16);
}

// True for a QGuiApplication or any subclass; a bare QCoreApplication or no application at all
// gives false.
bool HaveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Only a QApplication qualifies, since message boxes and the beep need widgets.
bool HaveWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

class TQtDesktop : public TDesktopCalls {
public:
    // Roles are read from the palette's current colour group, except grey text, which takes the
    // disabled group's text colour; indices with no role here fall back to the classic colours.
    DWORD GetSysColor(int Index) override {
        if (!HaveGui()) return ClassicSysColor(Index);
        const QPalette P = QGuiApplication::palette();
        switch (Index) {
            case COLOR_WINDOW:
                return ToColorRef(P.color(QPalette::Base));
            case COLOR_WINDOWTEXT:
                return ToColorRef(P.color(QPalette::Text));
            case COLOR_HIGHLIGHT:
                return ToColorRef(P.color(QPalette::Highlight));
            case COLOR_HIGHLIGHTTEXT:
                return ToColorRef(P.color(QPalette::HighlightedText));
            case COLOR_BTNFACE:
                return ToColorRef(P.color(QPalette::Button));
            case COLOR_BTNSHADOW:
                return ToColorRef(P.color(QPalette::Dark));
            case COLOR_GRAYTEXT:
                return ToColorRef(P.color(QPalette::Disabled, QPalette::Text));
            case COLOR_BTNTEXT:
                return ToColorRef(P.color(QPalette::ButtonText));
            case COLOR_BTNHIGHLIGHT:
                return ToColorRef(P.color(QPalette::Light));
            case COLOR_3DDKSHADOW:
                return ToColorRef(P.color(QPalette::Shadow));
            case COLOR_3DLIGHT:
                return ToColorRef(P.color(QPalette::Midlight));
            default:
                return ClassicSysColor(Index);
        }
    }

    void MessageBeep() override {
        if (HaveWidgets()) QApplication::beep();
    }

    // Only MB_ICONERROR picks an icon; the box has one Ok button and exec runs a nested loop until
    // it closes, so IDOK is returned however it was dismissed.
    int MessageBoxA(const char* Text, const char* Caption, UINT Type) override {
        if (!HaveWidgets()) {
            std::fprintf(stderr, "%s: %s\n", Caption ? Caption : "", Text ? Text : "");
            return IDOK;
        }
        QMessageBox Box((Type & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon,
                        QString::fromLocal8Bit(Caption ? Caption : ""),
                        QString::fromLocal8Bit(Text ? Text : ""), QMessageBox::Ok);
        Box.exec();
        return IDOK;
    }

    // Rounds the logical DPI; 96 when there is no GUI application or no primary screen.
    int ScreenPixelsPerInch() override {
        QScreen* Screen = HaveGui() ? QGuiApplication::primaryScreen() : nullptr;
        return Screen ? qRound(Screen->logicalDotsPerInch()) : 96;
    }
};

}  // namespace

void UseQtDesktop() {
    // Static, so the installed pointer stays valid until exit; calling again reinstalls the same
    // object.
    static TQtDesktop Desktop;
    SetDesktopCalls(&Desktop);
}
