/*
 * A checkable list of codes: Load keeps a copy of the codes and shows each by name, ticked;
 * Checked returns the ticked ones in their order.
 */
#include "app/windows/CodeChecks.h"

TCodeChecks::TCodeChecks(QWidget* Parent) : QListWidget(Parent) {
    setMinimumSize(360, 160);
}

void TCodeChecks::Load(const std::vector<TCode>& Codes) {
    FCodes = Codes;
    clear();
    for (const TCode& Code : FCodes) {
        auto* Item = new QListWidgetItem(QString::fromStdString(Code.Name), this);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(Qt::Checked);
    }
}

std::vector<TCode> TCodeChecks::Checked() const {
    std::vector<TCode> Codes;
    // Row r stands for FCodes[r], since Load adds one item per code in order; bounding by both
    // sizes skips any row without a code.
    for (int Row = 0; Row < count() && Row < static_cast<int>(FCodes.size()); ++Row)
        if (item(Row)->checkState() == Qt::Checked) Codes.push_back(FCodes[Row]);
    return Codes;
}
