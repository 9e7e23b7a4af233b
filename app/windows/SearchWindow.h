#pragma once
// Search Codes: every code of the list's pages held as offline copies, searched as you type. The
// pages not held are counted, and fetched on request on Save All Pages' road.
#include <optional>
#include <string>
#include <vector>

#include "app/documents/CodeSearch.h"
#include "app/windows/ModalWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeView;
class TDocumentDownloads;
class TSearchResults;

class TSearchCodes_Form : public TModalWindow {
public:
    explicit TSearchCodes_Form(QWidget* Parent = nullptr);
    ~TSearchCodes_Form() override;

    // Reads the codes of every page of Pages that Downloads' copies hold, with Grammar, and shows
    // what Query_Edit holds found among them.
    void Load(TDocumentDownloads& Downloads, std::vector<TPageToSave> Pages, TCodeGrammar Grammar);
    // Shows the codes holding every word of the query; a blank one shows none.
    void QueryChanged();
    // Brings the pages not held up to date as Save All Pages does (Escape cancels), then reads
    // them too.
    void Fetch_ButtonClick();
    // The current result is chosen and the window closes (Enter, double click).
    void ChooseResult();

    const TLoadedCodes& Loaded() const { return FLoaded; }
    // The code chosen at the last showing, if any.
    const std::optional<TCodeEntry>& Chosen() const { return FChosen; }

    QLineEdit* Query_Edit;
    QTreeView* Results_View;
    QLabel* Missing_Label;
    QPushButton* Fetch_Button;
    QStatusBar* StatusBar1;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ReadHeldCodes();
    void ShowMissing();
    std::vector<TPageToSave> PagesNotHeld() const;

    TDocumentDownloads* FDownloads = nullptr;
    std::vector<TPageToSave> FPages;
    std::optional<TCodesOfCopies> FCodes;  // kept from one opening to the next
    TCodeGrammar FGrammar{};
    TLoadedCodes FLoaded;
    TSearchResults* FResults;
    std::optional<TCodeEntry> FChosen;
};
