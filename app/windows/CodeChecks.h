#pragma once
// A page's codes by name, each with a check box, all checked at first: the windows that write
// some of a page's codes let the player leave any of them out here.
#include <QListWidget>
#include <vector>

#include "codes/Code.h"

class TCodeChecks : public QListWidget {
public:
    explicit TCodeChecks(QWidget* Parent = nullptr);

    void Load(const std::vector<TCode>& Codes);
    // The codes checked, in page order.
    std::vector<TCode> Checked() const;

private:
    std::vector<TCode> FCodes;
};
