#pragma once
#include "app/settings/Settings.h"
#include "app/windows/ModalWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The settings kept between runs: the two servers and the proxy. Each showing starts from what
// is saved; Save checks every field and says what is wrong before anything is written, then
// writes the file and applies it to the run (app/RunSettings.h). A server that the command line
// or the environment sets for this run is named as such: what is saved applies to later runs.
class TSettings_Form : public TModalWindow {
public:
    explicit TSettings_Form(QWidget* Parent = nullptr);

    // Fills the fields from the saved settings.
    void Load();
    void Save_ButtonClick();

    QLineEdit* ListServer_Edit;
    QLabel* ListServer_Note;
    QLineEdit* ClubSite_Edit;
    QLabel* ClubSite_Note;
    QRadioButton* SystemProxy_Radio;
    QRadioButton* NoProxy_Radio;
    QRadioButton* GivenProxy_Radio;
    QLineEdit* ProxyUrl_Edit;
    QLineEdit* ProxyUser_Edit;
    QLineEdit* ProxyPassword_Edit;
    QLabel* Error_Label;
    QPushButton* Save_Button;
    QPushButton* Cancel_Button;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // The settings the fields say, or empty with Error_Label saying what is wrong.
    bool ReadFields(TSettings& Settings);
    void EnableProxyFields();
};

// Made on the first use of the main window's Settings command, then kept.
extern TSettings_Form* Settings_Form;

// Shows, once, what was wrong with the settings file at the start, in a message box.
void ShowSettingsProblems();
