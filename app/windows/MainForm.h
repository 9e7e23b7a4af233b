#pragma once
#include <QWidget>
#include <memory>

#include "app/documents/DocumentDownloads.h"

class QAction;
class QLabel;
class QStatusBar;
class THttpCli;
class TImageButton;
class TObject;

// The main window: a picture with seven image buttons; four open the code browser for one console
// each, the others the news window, the help text and the about window. It carries the program's
// one HTTP client; its document handlers hand each downloaded document to Downloads.
class TMain_Form : public QWidget {
public:
    explicit TMain_Form(QWidget* Parent = nullptr);
    ~TMain_Form() override;

    void FormCreate();
    void N64_ButtonClick();
    void Sat_ButtonClick();
    void PSX_ButtonClick();
    void GameBoy_BtnClick();
    void NewAndInfo_ButtonClick();
    void About_ButtonClick();
    void Help_ButtonClick();
    void Settings_ActionClick();
    void HttpCli1DocBegin(TObject* Sender);
    void HttpCli1DocData(TObject* Sender, const void* Buffer, int32_t Len);
    void HttpCli1DocEnd(TObject* Sender);

    QLabel* Image1;
    TImageButton* N64_Button;
    TImageButton* Sat_Button;
    TImageButton* NewAndInfo_Button;
    TImageButton* Help_Button;
    TImageButton* PSX_Button;
    TImageButton* GameBoy_Btn;
    TImageButton* About_Button;
    QStatusBar* StatusBar1;
    // In the window's context menu and on Ctrl+Comma; the window's look is not touched.
    QAction* Settings_Action;

    const std::unique_ptr<THttpCli> HttpCli1;
    // The lists and pages kept for reading offline; declared before the downloads that use them.
    TOfflineCopies Copies;
    // Every window's downloads go through it; declared after the client it uses.
    TDocumentDownloads Downloads;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TImageButton* AddButton(const char* Picture, const char* Label, int Left, int Top,
                            void (TMain_Form::*Handler)());
    TImageButton* AddConsoleButton(uint8_t ConsoleIndex, int Left, int Top,
                                   void (TMain_Form::*Handler)());
    void OpenCodeBrowser(uint8_t ConsoleIndex);

    bool FPlaced = false;
};

// The program's main window, from its creation to its destruction.
extern TMain_Form* Main_Form;
