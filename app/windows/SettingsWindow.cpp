/*
 * Builds the settings dialog and moves values between its fields and the saved settings. Each
 * showing runs Load, which fills the server fields, shows a note under any server this run takes
 * from elsewhere, checks one proxy button and moves a saved proxy URL's user and password into
 * their own fields. Save runs ReadFields, which trims and checks each field with SettingProblem
 * and rebuilds the proxy URL with percent-encoded credentials. Only when every check passes is
 * SaveSettings called, and the window closes only if that call does not throw.
 */
#include "app/windows/SettingsWindow.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include "app/settings/BaseUrls.h"
#include "app/settings/ProxyChoice.h"
#include "app/settings/RunSettings.h"
#include "app/windows/WindowsFont.h"
#include "core/Exception.h"
#include "platform/Windows.h"

TSettings_Form* Settings_Form = nullptr;

namespace {
constexpr int FieldWidth = 320;

QString Q(const std::string& S) {
    return QString::fromStdString(S);
}

// Where a proxy URL's user information starts and ends ("http://" is optional).
void FindUserInfo(const std::string& Url, size_t& Start, size_t& At) {
    const size_t Scheme = Url.find("://");
    Start = Scheme == std::string::npos ? 0 : Scheme + 3;
    At = Url.rfind('@');
    // An '@' before Start lies in the scheme part, so it is treated as no user information at all.
    if (At != std::string::npos && At < Start) At = std::string::npos;
}

// Percent-encoding keeps a ':' or '@' typed in a user name or password from splitting the URL's
// user information.
std::string Encoded(const QString& S) {
    return QUrl::toPercentEncoding(S).toStdString();
}

QLabel* Heading(const char* Text, QWidget* Parent) {
    auto* L = new QLabel(Text, Parent);
    QFont F = L->font();
    F.setBold(true);
    L->setFont(F);
    return L;
}

// Starts hidden; a note is shown only once it has something to say.
QLabel* Note(QWidget* Parent) {
    auto* L = new QLabel(Parent);
    L->setWordWrap(true);
    L->hide();
    return L;
}

// Empty when nothing overrides the server, so the caller can hide the note.
QString OverrideNote(const std::string& By) {
    return By.empty() ? QString()
                      : "This run uses the server given by " + Q(By) +
                            ": what is saved here applies to the runs without it.";
}
}  // namespace

TSettings_Form::TSettings_Form(QWidget* Parent) : TModalWindow(Parent) {
    setWindowTitle("Settings");
    setFont(WindowsFont("MS Sans Serif", -11));
    auto* Grid = new QGridLayout(this);
    int Row = 0;
    // Each label is its field's buddy, so the label's & letter moves focus to the field; every
    // call takes one grid row.
    const auto AddRow = [&](const char* Label, QWidget* Field) {
        auto* L = new QLabel(Label, this);
        L->setBuddy(Field);
        Grid->addWidget(L, Row, 0);
        Grid->addWidget(Field, Row++, 1);
    };
    // A server takes two rows: its edit, with the built-in address as placeholder, then its note
    // under it in the field column.
    const auto AddServer = [&](const char* Label, const std::string& BuiltIn, QLineEdit*& Edit,
                               QLabel*& NoteLabel) {
        Edit = new QLineEdit(this);
        Edit->setMinimumWidth(FieldWidth);
        Edit->setPlaceholderText("Built in: " + Q(BuiltIn));
        AddRow(Label, Edit);
        NoteLabel = Note(this);
        Grid->addWidget(NoteLabel, Row++, 1);
    };

    Grid->addWidget(Heading("Servers (empty: the built-in address)", this), Row++, 0, 1, 2);
    AddServer("&List server:", BuiltInListServerBaseUrl(), ListServer_Edit, ListServer_Note);
    AddServer("&Club site:", BuiltInClubSiteBaseUrl(), ClubSite_Edit, ClubSite_Note);

    Grid->addWidget(Heading("Proxy", this), Row++, 0, 1, 2);
    SystemProxy_Radio =
        new QRadioButton("The s&ystem's (http_proxy, https_proxy and no_proxy)", this);
    NoProxy_Radio = new QRadioButton("&None: connect directly", this);
    GivenProxy_Radio = new QRadioButton("&This proxy:", this);
    auto* Group = new QButtonGroup(this);
    for (QRadioButton* R : {SystemProxy_Radio, NoProxy_Radio, GivenProxy_Radio}) {
        Group->addButton(R);
        // Both a button turned on and the one turned off emit toggled, so the proxy fields follow
        // every change of choice.
        connect(R, &QRadioButton::toggled, this, [this] { EnableProxyFields(); });
    }
    Grid->addWidget(SystemProxy_Radio, Row++, 0, 1, 2);
    Grid->addWidget(NoProxy_Radio, Row++, 0, 1, 2);
    ProxyUrl_Edit = new QLineEdit(this);
    ProxyUrl_Edit->setPlaceholderText("http://proxy.example:3128/");
    Grid->addWidget(GivenProxy_Radio, Row, 0);
    Grid->addWidget(ProxyUrl_Edit, Row++, 1);
    ProxyUser_Edit = new QLineEdit(this);
    ProxyUser_Edit->setPlaceholderText("optional");
    AddRow("&User:", ProxyUser_Edit);
    ProxyPassword_Edit = new QLineEdit(this);
    ProxyPassword_Edit->setEchoMode(QLineEdit::Password);
    AddRow("&Password:", ProxyPassword_Edit);

    Error_Label = Note(this);
    Error_Label->setStyleSheet("color: #c00000;");
    Grid->addWidget(Error_Label, Row++, 0, 1, 2);

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Save_Button = new QPushButton("&Save", this);
    Save_Button->setDefault(true);
    Cancel_Button = new QPushButton("Cancel", this);
    Buttons->addWidget(Save_Button);
    Buttons->addWidget(Cancel_Button);
    Grid->addLayout(Buttons, Row++, 0, 1, 2);
    connect(Save_Button, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Save_ButtonClick(); }); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { close(); });
    Grid->setSizeConstraint(QLayout::SetFixedSize);  // the window fits its fields and notes
}

void TSettings_Form::showEvent(QShowEvent* Event) {
    // Load runs at every showing, so edits left by a cancelled showing are replaced by what is
    // saved.
    Load();
    TModalWindow::showEvent(Event);
}

void TSettings_Form::Load() {
    const TSettings& S = SavedSettings();
    ListServer_Edit->setText(Q(S.ListServer));
    ClubSite_Edit->setText(Q(S.ClubSite));
    for (auto [Note, By] : {std::pair{ListServer_Note, ListServerOverriddenBy()},
                            std::pair{ClubSite_Note, ClubSiteOverriddenBy()}}) {
        Note->setText(OverrideNote(By));
        Note->setVisible(!By.empty());
    }
    // Cleared first, so that after a system or none choice the fields do not keep an earlier
    // showing's values.
    ProxyUrl_Edit->clear();
    ProxyUser_Edit->clear();
    ProxyPassword_Edit->clear();
    if (S.Proxy == "system") {
        SystemProxy_Radio->setChecked(true);
    } else if (S.Proxy == "none") {
        NoProxy_Radio->setChecked(true);
    } else {
        GivenProxy_Radio->setChecked(true);
        // The credentials go to their own fields, decoded, and out of the URL shown.
        std::string Url = S.Proxy;
        size_t Start, At;
        FindUserInfo(Url, Start, At);
        if (At != std::string::npos) {
            const TProxy Proxy = ParseProxyUrl(Url);
            ProxyUser_Edit->setText(Q(Proxy.User));
            ProxyPassword_Edit->setText(Q(Proxy.Password));
            Url.erase(Start, At + 1 - Start);
        }
        ProxyUrl_Edit->setText(Q(Url));
    }
    Error_Label->hide();
    // Called directly because setChecked on a button already checked emits no toggled signal.
    EnableProxyFields();
}

void TSettings_Form::EnableProxyFields() {
    for (QLineEdit* E : {ProxyUrl_Edit, ProxyUser_Edit, ProxyPassword_Edit})
        E->setEnabled(GivenProxy_Radio->isChecked());
}

bool TSettings_Form::ReadFields(TSettings& Settings) {
    // Shows the reason, puts focus on the field at fault and returns false; checks run in order
    // and the first failure ends the reading.
    const auto Fail = [this](const QString& Why, QLineEdit* Field) {
        Error_Label->setText(Why);
        Error_Label->show();
        if (Field) Field->setFocus();
        return false;
    };
    Settings.ListServer = ListServer_Edit->text().trimmed().toStdString();
    Settings.ClubSite = ClubSite_Edit->text().trimmed().toStdString();
    if (const std::string Why = SettingProblem("ListServer", Settings.ListServer); !Why.empty())
        return Fail("List server: " + Q(Why) + ".", ListServer_Edit);
    if (const std::string Why = SettingProblem("ClubSite", Settings.ClubSite); !Why.empty())
        return Fail("Club site: " + Q(Why) + ".", ClubSite_Edit);
    // A given proxy replaces this below with its URL, once that URL passes its checks.
    Settings.Proxy = SystemProxy_Radio->isChecked() ? "system" : "none";
    if (!GivenProxy_Radio->isChecked()) return true;

    std::string Url = ProxyUrl_Edit->text().trimmed().toStdString();
    // Unlike the URL, user and password are taken untrimmed, as typed.
    const QString User = ProxyUser_Edit->text(), Password = ProxyPassword_Edit->text();
    if (Url.empty()) return Fail("Proxy: give its URL, as http://host:port/.", ProxyUrl_Edit);
    if (User.isEmpty() && !Password.isEmpty())
        return Fail("Proxy: a password needs a user name.", ProxyUser_Edit);
    size_t Start, At;
    FindUserInfo(Url, Start, At);
    if (!User.isEmpty()) {
        if (At != std::string::npos)
            return Fail("Proxy: give the user either in the URL or in its field, not in both.",
                        ProxyUrl_Edit);
        Url.insert(Start, Encoded(User) + (Password.isEmpty() ? "" : ":" + Encoded(Password)) +
                              "@");
    }
    // The URL is checked whole, with its credentials in it.
    if (const std::string Why = SettingProblem("Proxy", Url); !Why.empty())
        return Fail("Proxy: " + Q(Why) + ".", ProxyUrl_Edit);
    Settings.Proxy = Url;
    return true;
}

void TSettings_Form::Save_ButtonClick() {
    // The settings the window does not show (the windows' places, the zoom) stay as they are.
    TSettings Settings = SavedSettings();
    if (!ReadFields(Settings)) return;
    // A failed write leaves the window open with the fields as entered, its message in the error
    // line.
    try {
        SaveSettings(Settings);
    } catch (const Exception& E) {
        Error_Label->setText(Q(E.Message()));
        Error_Label->show();
        return;
    }
    close();
}

void ShowSettingsProblems() {
    const std::string Problems = TakeSettingsProblems();
    // Nothing is shown when there is nothing to report; otherwise an ownerless box with an OK
    // button, titled with the application's title.
    if (Problems.empty()) return;
    MessageBoxA(nullptr, Problems.c_str(), ApplicationTitle().c_str(), MB_OK);
}
