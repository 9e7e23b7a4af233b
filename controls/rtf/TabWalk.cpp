#include "controls/rtf/TabWalk.h"

bool TTabWalk::Run(std::u16string_view Chars, bool Stops) {
    if (FDropped || Chars.empty()) return false;
    FStops = FStops || Stops;
    bool InText = false;  // a run starts a new piece: Qt splits the paragraph at changes of format
    for (char16_t C : Chars) {
        if (C == u'\t') {
            FWalk += FTabs;
            ++FTabs;
            InText = false;
        } else if (!InText) {
            FWalk += FTabs;
            InText = true;
        }
    }
    if (!FStops || FTotal + FWalk <= KLimit) return false;
    FDropped = true;
    return true;
}

void TTabWalk::NextParagraph() {
    if (FStops && !FDropped) FTotal += FWalk;
    FWalk = 0;
    FTabs = 0;
    FStops = false;
    FDropped = false;
}
