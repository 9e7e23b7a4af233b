/*
 * Shows the news bulletin. The window starts with only its background and button; a click reveals
 * the rich edit, downloads the bulletin on the main window's client and loads it there.
 */
#include "app/News.h"

#include <QLabel>

#include "app/BaseUrls.h"
#include "app/DocumentDownloads.h"
#include "app/MainForm.h"
#include "controls/Gradbtn.h"
#include "controls/RichEdit.h"
#include "core/Streams.h"
#include "net/HttpProt.h"

TNewsForm* NewsForm = nullptr;

TNewsForm::TNewsForm(QWidget* Parent) : TModalWindow(Parent) {
    setWindowTitle("News and Information Browser");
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
}

// The button stays disabled while its download runs: the one client takes one request at a time.
void TNewsForm::Return_ButtonClick() {
    RichEdit1->show();
    Return_Button->setEnabled(false);
    // Its destructor re-enables the button on every way out of the handler, including a failed or
    // cancelled download.
    struct TEnableAgain {
        TGradButton* Button;
        ~TEnableAgain() { Button->setEnabled(true); }
    } EnableAgain{Return_Button};
    TDocumentDownloads& Downloads = Main_Form->Downloads;
    Downloads.Fetch(ListServerBaseUrl() + "bulletinNews.rtf");
    RichEdit1->LoadFromStream(*Downloads.Open());
    // The downloaded file is deleted once its text has been loaded.
    Downloads.Delete();
}

void TNewsForm::FormClose() {
    Main_Form->HttpCli1->Abort();
}
