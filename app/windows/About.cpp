/*
 * Builds the about dialog at a fixed client size over a background picture, with credit lines on
 * it, a cyan caption on black and two buttons. The page button opens the club site's base address
 * through the desktop; OK closes the dialog.
 */
#include "app/windows/About.h"

#include <QLabel>
#include <algorithm>

#include "app/settings/BaseUrls.h"
#include "app/windows/DesktopOpener.h"
#include "app/windows/WindowsFont.h"
#include "platform/Windows.h"

// Stays null until the dialog is first made.
TAbout_Form* About_Form = nullptr;

namespace {
// The labels size themselves to their text, as the layout's did; the designed width is the least.
QLabel* Label(QWidget* Parent, const char* Text, QRect Place, const QFont& Font,
              const char* Style) {
    auto* L = new QLabel(Text, Parent);
    L->setFont(Font);
    L->setStyleSheet(Style);
    // A label is never narrower than designed: 140 designed and a text needing 150 gives 150.
    Place.setWidth(std::max(Place.width(), L->sizeHint().width()));
    L->setGeometry(Place);
    return L;
}

QLabel* CreditLine(QWidget* Parent, const char* Text, int Left, int Top, int Width) {
    // Each credit line is 15 pixels high with a transparent background, so the picture shows
    // around its text.
    return Label(Parent, Text, QRect(Left, Top, Width, 15),
                 WindowsFont("Times New Roman", -12, true),
                 "color: white; background: transparent;");
}

}  // namespace

TAbout_Form::TAbout_Form(QWidget* Parent) : TModalWindow(Parent) {
    setWindowTitle("About");
    SetClientArea(239, 257);
    Image1 = AddBackground("about");

    Label1 = CreditLine(this, "The Kelvara Code Club", 6, 70, 178);
    Label2 = CreditLine(this, "Created by Wren Halloway", 5, 86, 222);
    Label8 = CreditLine(this, "Continued by Tobin Ashgrove", 6, 102, 229);
    Label3 = CreditLine(this, "Art by Mira Quell", 6, 119, 140);

    Label6 = Label(this, "Visit the Kelvara Page!", QRect(42, 157, 156, 19),
                   WindowsFont("Times New Roman", -16, true), "color: #00ffff; background: black;");

    Web_Button = AddButton("Kelvara Page", {6, 180, 228, 25}, -12, [this] { Web_ButtonClick(); });
    Ok_Button = AddButton("OK", {96, 214, 50, 25}, -15, [this] { close(); });
}

// The desktop's start command hands the page to the user's web browser.
void TAbout_Form::Web_ButtonClick() {
    // The address is passed twice: in the command and in the description that goes with it.
    OpenOnDesktop("Start " + ClubSiteBaseUrl(), SW_MINIMIZE,
                  {"the club's web page", ClubSiteBaseUrl(), "Is a web browser set up?"});
}
