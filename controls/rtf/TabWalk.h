#pragma once
#include <cstddef>
#include <string_view>

// Qt lays out a tab that meets one of its paragraph's own tab stops by going over every later
// piece of the paragraph (each tab, and each run of text between tabs or changes of format), even
// for a left stop, whose width does not depend on them. A paragraph of n tabs thus costs n * n,
// and a long line of tabs seconds. Where a tab stands past the paragraph's stops, Qt takes the
// next default stop at no such cost.
//
// The walks a document leaves to Qt are counted here, as pieces gone over; a paragraph that would
// take the document past KLimit of them keeps the default tab stops only. Every piece is counted
// as walked by every tab before it, which is at least what Qt does.
class TTabWalk {
public:
    // About a third of a second of layout on a loaded machine; one paragraph of 500 lines of two
    // tabs each still keeps its stops, a bulleted list item spends a piece or two.
    static constexpr size_t KLimit = 1'000'000;

    // Counts a run of the paragraph's text in one format; Stops: the paragraph has tab stops of
    // its own. True when this run took the paragraph past the limit, so that it must do without
    // its stops from now on.
    bool Run(std::u16string_view Chars, bool Stops);
    // The paragraph does without its own tab stops.
    bool Dropped() const { return FDropped; }
    // A new paragraph (or table cell) starts; the last one's walk stays in the document's.
    void NextParagraph();

private:
    size_t FTotal = 0;  // the finished paragraphs that kept their stops
    size_t FWalk = 0;   // the current paragraph's
    size_t FTabs = 0;   // tabs in the current paragraph so far
    bool FStops = false;
    bool FDropped = false;
};
