#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codes/CheatFormats.h"

#include "app/documents/SaveAllPages.h"
#include "app/windows/ModalWindow.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class TFindInPage;
class TGradButton;
class TExportCodes_Form;
class TSearchCodes_Form;
class TSendCodes_Form;
struct TCodeEntry;
class TListBox;
class TListFilter;
class TStringList;
class TTextZoom;

// The code browser: downloads the list of one console's games, shows a chosen game's code page as
// plain text, and goes back to the list. It rebuilds itself for its console at every showing.
class TGameCode_Form : public TModalWindow {
public:
    explicit TGameCode_Form(QWidget* Parent = nullptr);
    ~TGameCode_Form() override;

    void FormCreate();
    void FormShow();
    void List_ButtonClick();
    void View_ButtonClick();
    void Return_ButtonClick();
    void ListBox1DblClick();
    // Saves the code page of every game of the list for offline reading (Ctrl+Shift+S, or the
    // list's context menu); Escape cancels.
    void SaveAllPagesClick();
    // Copies the code at the page's cursor (or the first) whole, a line per code line
    // (Ctrl+Shift+C, or the page's context menu).
    void CopyCodeClick();
    // Opens the Export Codes window for the page's codes (Ctrl+E, or the page's context menu).
    void ExportCodesClick();
    // Asks for a folder and a format, then writes the codes of every game of the list, a file
    // per game (the list's context menu); Escape cancels.
    void ExportAllCodesClick();
    // Opens the Send Codes to Emulator window for the page's codes (Ctrl+Shift+E, or the page's
    // context menu).
    void SendCodesClick();
    // Opens it for the games the list shows (the list's context menu), then sends their pages'
    // codes to the files chosen there; Escape cancels.
    void SendAllCodesClick();
    // Opens the Search Codes window over the pages of the list held as copies (Ctrl+Shift+F, or
    // the list's context menu); the code chosen there is opened with OpenCode.
    void SearchCodesClick();
    // Shows the page of Entry's game, as View does, with the code selected and in view.
    void OpenCode(const TCodeEntry& Entry);
    // Asks where Export All writes and in which format; false when the user declined. Folder
    // comes in as the folder proposed (ProposedExportFolder, made when missing), which the folder
    // dialog opens in; the one chosen is remembered in the settings. Tests answer it; by default
    // it asks with a format choice and a folder dialog.
    std::function<bool(QString& Folder, TCheatFormat& Format)> OnAskExportTarget;

    // The codes of the page shown, in page order; none when no page is shown.
    std::vector<TCode> PageCodes;

    // The window's states, A to E as the list and page come and go.
    enum TBrowserState : uint8_t { Fresh, Listing, ListShown, PageLoading, PageShown, ListAgain };
    void SetState(TBrowserState State);

    // 0 Nintendo GameBoy, 1 Nintendo 64, 2 Sony Playstation, 3 Sega Saturn; set before showing.
    uint8_t ConsoleIndex = 0;
    // The list file's header line, then the file part of each entry (see SplitGameList): entry e
    // is line e + 1 (the list's row r shows entry ListBox1->Entry(r), all of them unless filtered).
    std::unique_ptr<TStringList> GameFiles;

    QLabel* PSX_Image;
    QLabel* GB_Image;
    QLabel* N64_Image;
    QLabel* Sat_Image;
    TGradButton* Return_Button;
    TGradButton* List_Button;
    TGradButton* View_Button;
    QPlainTextEdit* Memo1;
    TListBox* ListBox1;
    QStatusBar* StatusBar1;
    QAction* SaveAll_Action;
    // Ctrl+L, or typing on the list: the list shows only the games whose names the words find.
    QAction* Filter_Action;
    TListFilter* Filter;
    QAction* ExportAll_Action;
    QAction* SearchCodes_Action;
    QAction* CopyCode_Action;
    QAction* ExportCodes_Action;
    QAction* SendCodes_Action;
    QAction* SendAllCodes_Action;
    // Made on the first Export Codes, then kept.
    TExportCodes_Form* ExportCodes_Form = nullptr;
    // Made on the first Send Codes or Send All Codes, then kept.
    TSendCodes_Form* SendCodes_Form = nullptr;
    // Made on the first Search Codes, then kept.
    TSearchCodes_Form* SearchCodes_Form = nullptr;
    // Ctrl+F, F3 and Shift+F3 in the page.
    TFindInPage* Find;
    // Alt+Left, and Backspace outside the find and filter fields: back from a page to the list.
    QAction* Back_Action;
    // Ctrl+Plus, Ctrl+Minus and Ctrl+0 in the page.
    TTextZoom* Zoom;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void reject() override;
    QWidget* FirstFocus() override;

private:
    QLabel* Picture(const char* File, int Left);
    QLabel* CurrentPicture() const;
    void FitToClientArea();
    // The club site's address of a game's page, from its file name in the list.
    static std::string PageUrl(const std::string& File);
    // Says in the status bar when the last list or page came from an offline copy.
    void ShowOfflineNote();
    void ShowPageMenu(const QPoint& At);
    // The page's codes as read from its bytes: the export enabled when it has some.
    void KeepPageCodes(const std::string& Page);
    bool AskExportTarget(QString& Folder, TCheatFormat& Format);
    // The list is in front of the window and takes the keyboard: runs over the list's pages
    // start only from there.
    bool ListInFront() const;
    // The pages of the games the list shows (all of them, or those the filter finds).
    std::vector<TPageToSave> ShownPages() const;
    // The pages of every game of the list, shown or not, each once.
    std::vector<TPageToSave> ListedPages() const;
    // Selects the code's name (else its first line) through its last line in the page.
    void SelectCode(const TCode& Code);
    // View stays off while a run over the list's pages downloads them.
    void WithViewOff(const std::function<void()>& Run);

    std::string FPageGame;  // the game whose page is shown
    // A page is shown (or failed) and nothing runs: Return would act.
    bool PageToLeave() const;
    void MakeGrowable();
};

// The folder Export All proposes: Remembered (the settings' last one) while it is a folder, else
// "Kelvara codes" in Documents (the user's documents folder; empty: the home folder).
QString ProposedExportFolder(const std::string& Remembered, const QString& Documents);


// Made on the first click on a console button of the main window, then kept.
extern TGameCode_Form* GameCode_Form;

// The console of the last showing, from the console table: "GB", "N64", "PSX" or "SAT", and the
// console's name. Empty until the code browser is first shown.
extern std::string ConsoleCode;
extern std::string ConsoleName;
