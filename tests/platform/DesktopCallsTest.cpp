#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "platform/QtDesktop.h"
#include "platform/QtWindowSystem.h"
#include "platform/Windows.h"

namespace {

DWORD ColorRef(const QColor& C) {
    return static_cast<DWORD>(C.red()) | (static_cast<DWORD>(C.green()) << 8) |
           (static_cast<DWORD>(C.blue()) << 16);
}

// Puts the desktop's answers back for the tests after, whatever a test did.
struct TWithoutDesktop {
    TWithoutDesktop() { SetDesktopCalls(nullptr); }
    ~TWithoutDesktop() { UseQtDesktop(); }
};

}  // namespace

// The window system needs no display of its own: without the desktop's answers it answers as
// where none is, and a program with windows gets the palette and the screen from the desktop.
TEST(DesktopCalls, WithoutThemTheAnswersOfNoDisplayWithThemTheDesktops) {
    QPalette Palette = QGuiApplication::palette();
    Palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(Palette);
    {
        TWithoutDesktop Bare;
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
        EXPECT_EQ(ScreenPixelsPerInch(), 96);
        EXPECT_EQ(MessageBeep(0), TRUE);
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n");
    }
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), ColorRef(QColor(0x12, 0x34, 0x56)));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), ColorRef(Palette.color(QPalette::Base)));
    EXPECT_EQ(ScreenPixelsPerInch(), qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    QGuiApplication::setPalette(QPalette());
}
