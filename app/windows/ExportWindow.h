#pragma once
#include <QDialog>
#include <vector>

#include "app/windows/CodeChecks.h"
#include "codes/CheatFormats.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

// The codes of the page shown, written as one cheat file: each code with a check box (all
// checked), the format (DuckStation for Playstation codes only), the file's name (the game's, by
// CheatFileName, in the last folder used) and Export, which writes the checked codes whole.
class TExportCodes_Form : public QDialog {
public:
    explicit TExportCodes_Form(QWidget* Parent = nullptr);

    // Fills the window for Game's Codes, read with Grammar; Status hears of the file written.
    void Load(const std::string& Game, const std::vector<TCode>& Codes, TCodeGrammar Grammar,
              QStatusBar* Status);
    // The codes checked, in page order.
    std::vector<TCode> Checked() const;
    void Export_ButtonClick();
    void Browse_ButtonClick();

    TCodeChecks* Codes_List;
    QComboBox* Format_Box;
    QLineEdit* File_Edit;
    QPushButton* Browse_Button;
    QPushButton* Export_Button;
    QPushButton* Cancel_Button;

private:
    TCheatFormat Format() const;
    // The file name follows the format's extension while it is the one we proposed.
    void FormatChanged();
    void EnableExport();

    std::string FGame;
    QStatusBar* FStatus = nullptr;
    QString FFolder;  // where the last file went; the user's home folder at first
};
