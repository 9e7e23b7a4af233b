#include "app/windows/News.h"

#include <QLabel>

#include "app/documents/DocumentDownloads.h"
#include "app/documents/DownloadFailure.h"
#include "app/settings/BaseUrls.h"
#include "app/settings/Settings.h"
#include "app/windows/Backdrop.h"
#include "app/windows/MainForm.h"
#include "app/windows/TextZoom.h"
#include "controls/Gradbtn.h"
#include "controls/RichEdit.h"
#include "core/Streams.h"
#include "net/HttpProt.h"
#include "net/HttpUrl.h"

TNewsForm* NewsForm = nullptr;

namespace {
const char* const Title = "News and Information Browser";
}  // namespace

TNewsForm::TNewsForm(QWidget* Parent) : TModalWindow(Parent) {
    setWindowTitle(Title);
    SetClientArea(478, 266);
    Image1 = AddBackground("news");
    Return_Button =
        AddButton("Get News", {31, 224, 418, 25}, -15, [this] { Return_ButtonClick(); });

    RichEdit1 = new TRichEdit(this);
    RichEdit1->setGeometry(16, 56, 449, 162);
    RichEdit1->setReadOnly(false);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->hide();
    // Top to bottom; Tab leaves the bulletin instead of typing into it.
    RichEdit1->setTabChangesFocus(true);
    setTabOrder(RichEdit1, Return_Button);

    // The bulletin takes the room the window gains; the button keeps its distance to the bottom.
    const QSize Client = size();
    Anchors.Add(*Image1, akLeft | akTop | akRight | akBottom, Client);
    Anchors.Add(*RichEdit1, akLeft | akTop | akRight | akBottom, Client);
    Anchors.Add(*Return_Button, akLeft | akRight | akBottom, Client);
    AllowGrowing(&TSettings::NewsPlace);
    Zoom = AddZoom(*RichEdit1);
}

QWidget* TNewsForm::FirstFocus() {
    return Return_Button;
}

// The button stays disabled while its download runs: the one client takes one request at a time.
void TNewsForm::Return_ButtonClick() {
    RichEdit1->show();
    Return_Button->setEnabled(false);
    struct TEnableAgain {
        TGradButton* Button;
        ~TEnableAgain() { Button->setEnabled(true); }
    } EnableAgain{Return_Button};
    TDocumentDownloads& Downloads = Main_Form->Downloads;
    const std::string Url = ListServerBaseUrl() + "bulletinNews.rtf";
    std::string Bulletin;
    // This window has no status bar; the main window's, behind it, shows how far it has come.
    NamingFailure({"the news bulletin", "bulletin"}, Url, *Main_Form->HttpCli1, [&] {
        Bulletin = Downloads.FetchBytes(Url, Main_Form->StatusBar1);
    });
    // A bulletin of no bytes is none: what was shown stays, as when the download fails.
    if (Bulletin.empty()) throw Exception("Cannot open file " + DocNameFromPath(ParseURL(Url).Path));
    TMemoryStream Stream;
    Stream.WriteBuffer(Bulletin.data(), static_cast<int64_t>(Bulletin.size()));
    Stream.Seek(0, soBeginning);
    RichEdit1->LoadFromStream(Stream);
    Zoom->Reapply();
    ShowOfflineNote(Downloads.OfflineNote());
}

// Where the code browser's status bar says that a copy is shown, this window's title does: the
// window keeps its look, and the title is back to its own at the next bulletin from the server.
void TNewsForm::ShowOfflineNote(const QString& Note) {
    setWindowTitle(Note.isEmpty() ? QString(Title) : QString("%1 - %2").arg(Title, Note));
}

// "NEWS & INFO" stands at the top, in the middle, and the club's name under the button at the
// bottom: both keep their size; the starry sky between them takes the room. The middle column
// holds the wider of the two, the club's name (x 97 to 377 at the first size), and a margin for
// its glow: a letter in a stretching column would smear.
void TNewsForm::resizeEvent(QResizeEvent* Event) {
    TModalWindow::resizeEvent(Event);
    const QSize First = minimumSize();
    FitBackdrop(*Image1, First, {{94, 382, First.width()}, {true, false, true}},
                {{56, First.height() - 44, First.height()}, {false, true, false}});
}

void TNewsForm::FormClose() {
    Main_Form->HttpCli1->Abort();
}
