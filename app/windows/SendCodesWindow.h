#pragma once
// The Send Codes to Emulator window: the player chooses the emulator, the page's codes (page
// mode) and, for each game, which of their own files the codes go with. Titles that match exactly
// come checked and near ones unchecked, so that a near title is only taken once the player
// confirms it; the player may add a file of their own. A page is sent here; a list's pages are
// sent by the code browser's run over them, with the choices made here.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/documents/SaveAllPages.h"
#include "app/emulators/CodeSender.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TCodeChecks;
struct TSendAllResult;

class TSendCodes_Form : public QDialog {
public:
    explicit TSendCodes_Form(QWidget* Parent = nullptr);
    ~TSendCodes_Form() override;

    // Page mode: Game's Codes, read with Console, sent on Send; Status hears what was sent.
    void LoadPage(const std::string& Game, const std::vector<TCode>& Codes, TCodeGrammar Console,
                  QStatusBar* Status);
    // List mode: Games, whose pages the code browser sends once Send closes the window.
    void LoadList(const std::vector<TPageToSave>& Games, TCodeGrammar Console);

    // The emulator found; its Refusal is empty once Send can be had.
    const TCodeSender& Sender() const { return *FSender; }
    // The files checked for the Game'th game.
    std::vector<TContent> CheckedFor(size_t Game) const;
    bool Enable() const;
    // Each game's files are being found, a few at a time so that the window answers meanwhile.
    bool Matching() const;

    void Send_ButtonClick();
    // Names retroarch.cfg or DuckStation's data folder, and finds the emulator there.
    void Place_ButtonClick();
    // Adds a file of the player's for the game of the current row.
    void AddFile_ButtonClick();
    // Asks for a file (Folder false) or a folder; empty when declined. Tests answer it; by
    // default a file dialog asks.
    std::function<QString(const QString& Caption, bool Folder)> OnAskPath;

    QComboBox* Emulator_Box;
    QLabel* Place_Label;
    QPushButton* Place_Button;
    QLabel* Codes_Label;
    TCodeChecks* Codes_List;
    QTreeWidget* Games_Tree;
    QPushButton* AddFile_Button;
    QCheckBox* Enable_Check;
    QPushButton* Send_Button;
    QPushButton* Cancel_Button;

private:
    void Load(const std::vector<std::string>& Games, TCodeGrammar Console);
    TEmulator Emulator() const;
    // Finds the emulator chosen again, and each game's files in it.
    void Find();
    void MatchSome();
    void AddContent(QTreeWidgetItem& Game, const TContent& Content, bool Checked);
    void ShowPlace();
    void EnableSend();
    QString AskPath(const QString& Caption, bool Folder);

    bool FPageMode = false;
    std::string FGame;
    QStatusBar* FStatus = nullptr;
    TCodeGrammar FConsole = TCodeGrammar::Nintendo64;
    std::vector<std::string> FGames;
    std::vector<std::vector<TContent>> FContents;  // each game's files shown, by the rows' data
    size_t FMatched = 0;
    QTimer* FMatching;
    TEmulatorPlaces FPlaces;
    std::unique_ptr<TCodeSender> FSender;
};

// Ends a sending: SendSummary in Status and, when a file was written or a game left out, a box
// that names them. A run over a list's pages has its pages that could not be read counted as
// games left out, and why it stopped noted.
void ShowSendEnd(const TSendResult& Result, TEmulator Emulator, QStatusBar* Status);
void ShowSendEnd(const TSendAllResult& Result, TEmulator Emulator, QStatusBar* Status);
