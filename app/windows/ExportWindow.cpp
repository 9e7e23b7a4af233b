/*
 * A dialog that writes the page's checked codes to one cheat file. Load must run before the dialog
 * is used: it offers only the formats that fit the grammar, fills the check list and proposes the
 * game's file name in the last folder. FormatChanged then keeps a proposed name in step with the
 * format, and EnableExport keeps Export enabled only while it has something to write.
 * Export_ButtonClick writes the file, remembers its folder and reports to the status bar.
 */
#include "app/windows/ExportWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/documents/CodeExport.h"
#include "app/windows/CodeChecks.h"
#include "app/windows/StatusBar.h"
#include "app/windows/WindowsFont.h"
#include "platform/Windows.h"

namespace {
const TCheatFormat Formats[] = {TCheatFormat::RetroArch, TCheatFormat::DuckStation,
                                TCheatFormat::Text};
const char* const FormatCaptions[] = {"RetroArch", "DuckStation", "Text"};
}  // namespace

TExportCodes_Form::TExportCodes_Form(QWidget* Parent)
    : QDialog(Parent), FFolder(QDir::homePath()) {
    setWindowTitle("Export Codes");
    setFont(WindowsFont("MS Sans Serif", -11));
    Codes_List = new TCodeChecks(this);
    Format_Box = new QComboBox(this);
    File_Edit = new QLineEdit(this);
    File_Edit->setMinimumWidth(280);
    Browse_Button = new QPushButton("Browse...", this);
    Export_Button = new QPushButton("Export", this);
    Export_Button->setDefault(true);
    Cancel_Button = new QPushButton("Cancel", this);

    auto* FileRow = new QHBoxLayout;
    FileRow->addWidget(File_Edit, 1);
    FileRow->addWidget(Browse_Button);
    auto* Form = new QFormLayout;
    Form->addRow("Fo&rmat:", Format_Box);
    // A row of a layout gets no buddy from the form: without one the label shows its "&".
    auto* FileLabel = new QLabel("&File:", this);
    FileLabel->setBuddy(File_Edit);
    Form->addRow(FileLabel, FileRow);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(Export_Button);
    Buttons->addWidget(Cancel_Button);
    auto* Column = new QVBoxLayout(this);
    Column->addWidget(Codes_List, 1);
    Column->addLayout(Form);
    Column->addLayout(Buttons);

    // Export_ButtonClick lets write failures propagate, so both clicks run inside Guarded.
    connect(Browse_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { Browse_ButtonClick(); }); });
    connect(Export_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { Export_ButtonClick(); }); });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    // Clearing and refilling the box also emit this signal, so Load blocks it to keep a stale name
    // from being reworked.
    connect(Format_Box, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
    connect(Codes_List, &QListWidget::itemChanged, this, [this] { EnableExport(); });
    connect(File_Edit, &QLineEdit::textChanged, this, [this] { EnableExport(); });
}

void TExportCodes_Form::Load(const std::string& Game, const std::vector<TCode>& Codes,
                             TCodeGrammar Grammar, QStatusBar* Status) {
    FGame = Game;
    FStatus = Status;
    const QSignalBlocker Quiet(Format_Box);
    Format_Box->clear();
    // Each offered item carries its format as an int, which Format() casts back; with no item
    // offered, currentData() is invalid and Format() gets 0.
    for (size_t I = 0; I < std::size(Formats); ++I)
        if (CheatFormatFits(Formats[I], Grammar))
            Format_Box->addItem(FormatCaptions[I], static_cast<int>(Formats[I]));
    Codes_List->Load(Codes);
    File_Edit->setText(
        QDir(FFolder).filePath(QString::fromStdString(CheatFileName(FGame, Format()))));
    EnableExport();
}

TCheatFormat TExportCodes_Form::Format() const {
    return static_cast<TCheatFormat>(Format_Box->currentData().toInt());
}

void TExportCodes_Form::FormatChanged() {
    const QFileInfo File(File_Edit->text());
    // Only a name equal to one this dialog would propose for some format is replaced, in the same
    // folder, so a name the user typed stays: with the RetroArch name in the field and Text
    // chosen, the field takes the Text name.
    for (const TCheatFormat Other : Formats)
        if (File.fileName() == QString::fromStdString(CheatFileName(FGame, Other)))
            File_Edit->setText(
                QDir(File.path()).filePath(QString::fromStdString(CheatFileName(FGame, Format()))));
}

std::vector<TCode> TExportCodes_Form::Checked() const {
    return Codes_List->Checked();
}

void TExportCodes_Form::EnableExport() {
    Export_Button->setEnabled(!Checked().empty() && !File_Edit->text().trimmed().isEmpty());
}

void TExportCodes_Form::Browse_ButtonClick() {
    const QString Chosen =
        QFileDialog::getSaveFileName(this, "Export Codes", File_Edit->text());
    // A cancelled dialog returns an empty name and leaves the field as it was.
    if (!Chosen.isEmpty()) File_Edit->setText(Chosen);
}

// A file that cannot be written is said in the error box, and the window stays for another try,
// the keyboard in the file's field.
void TExportCodes_Form::Export_ButtonClick() {
    const std::vector<TCode> Codes = Checked();
    if (Codes.empty()) return;
    // A relative name is resolved against the working folder.
    const QString Path = QFileInfo(File_Edit->text().trimmed()).absoluteFilePath();
    try {
        WriteCheatFile(Path.toStdString(), Codes, Format());
    } catch (...) {
        File_Edit->setFocus(Qt::OtherFocusReason);
        throw;
    }
    // Only a successful write moves the folder that the next Load proposes.
    FFolder = QFileInfo(Path).path();
    if (FStatus)
        SetStatusText(*FStatus, QString("Exported %1 codes to %2").arg(Codes.size()).arg(Path));
    accept();
}
