#pragma once
// Filtering a list as you type: a printable character typed on the list (or Ctrl+L, through
// Start) shows a small filter field over the list's lower right corner, and the list shows only
// the names that the field's words find (see NameFilter.h). Up, Down, Page Up and Page Down in
// the field move in the list, Enter chooses its row; Escape clears the field and hides it, the
// whole list back with the same entry selected. The field is there only while in use, so the
// window looks as it always has otherwise.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QEvent;
class QKeyEvent;
class QLineEdit;
class QWidget;
class TFoldedNames;
class TListBox;

class TListFilter : public QObject {
public:
    // The field belongs to Window and lies over List.
    TListFilter(QWidget& Window, TListBox& List);
    ~TListFilter() override;

    QLineEdit* Field() const { return FField; }
    // Shows the field with the focus in it: Typed goes in at its end; without it the text is
    // selected.
    void Start(const QString& Typed = {});
    // Empties and hides the field; the whole list shows again.
    void Clear();
    // Folds the list's names for matching, once per list: done as the list arrives, so that
    // no keystroke pays for it (a 100,000-game list takes some 30 ms).
    void FoldNames();
    // The field shows while the list is in front and a filter is set, and hides, keeping its
    // words, while the list is behind a page.
    void ListInFront(bool InFront);

    // Enter in the field.
    std::function<void()> OnChoose;
    // After the rows shown changed.
    std::function<void()> OnChange;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool ListKey(const QKeyEvent& Key);
    bool FieldKey(QKeyEvent& Key);
    void PlaceField();
    void ShowMatches();

    TListBox& FList;
    QLineEdit* FField;
    std::unique_ptr<TFoldedNames> FNames;
    uint64_t FNamesVersion = 0;  // the list version FNames was folded from
};
