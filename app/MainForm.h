#pragma once
#include <QWidget>
#include <memory>

#include "app/Downloads.h"
#include "app/LocalDocuments.h"

class QLabel;
class QStatusBar;
class TFileStream;
class THttpCli;
class TImageButton;
class TObject;

// The main window: a picture with seven image buttons; four open the code browser for one console
// each, the others the news window, the help text and the about window. It carries the program's
// one HTTP client, whose document handlers store each downloaded document in the run's document
// folder.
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
    void HttpCli1DocBegin(TObject* Sender);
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

    // Declared before the client, so that the client goes first.
    const TLocalDocuments Documents;
    const std::unique_ptr<THttpCli> HttpCli1;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TImageButton* AddButton(const char* Picture, const char* Label, int Left, int Top,
                            void (TMain_Form::*Handler)());
    void OpenCodeBrowser(uint8_t ConsoleIndex);

    std::unique_ptr<TFileStream> FDocument;  // the document being received, if any
    bool FPlaced = false;
};

// The program's main window, from its creation to its destruction.
extern TMain_Form* Main_Form;
