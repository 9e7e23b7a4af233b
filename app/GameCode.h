#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/ModalWindow.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class TFindInPage;
class TGradButton;
class TListBox;
class TStringList;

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

    // The window's states, A to E as the list and page come and go.
    enum TBrowserState : uint8_t { Fresh, Listing, ListShown, PageLoading, PageShown, ListAgain };
    void SetState(TBrowserState State);

    // 0 Nintendo GameBoy, 1 Nintendo 64, 2 Sony Playstation, 3 Sega Saturn; set before showing.
    uint8_t ConsoleIndex = 0;
    // The list file's header line, then the file part of each entry (see SplitGameList): row r
    // is line r + 1.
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
    // Ctrl+F, F3 and Shift+F3 in the page.
    TFindInPage* Find;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    QLabel* Picture(const char* File, int Left);
    QLabel* CurrentPicture() const;
    void FitToClientArea();
    // The club site's address of a game's page, from its file name in the list.
    static std::string PageUrl(const std::string& File);
    // Says in the status bar when the last list or page came from an offline copy.
    void ShowOfflineNote();
};

// Made on the first click on a console button of the main window, then kept.
extern TGameCode_Form* GameCode_Form;

// The console of the last showing, from the console table: "GB", "N64", "PSX" or "SAT", and the
// console's name. Empty until the code browser is first shown.
extern std::string ConsoleCode;
extern std::string ConsoleName;
