/*
 * Generates 1,000 HTML code pages from a seeded random engine. MakePage lays out one page: a
 * master code, a table of code rows and optional note rows. CodeLineOf writes each code in the
 * page's grammar. CodePages builds the set once and returns the same vector afterwards.
 */
#include "CodePages.h"

#include <random>

std::string RandomHex(std::mt19937& Rng, int Digits) {
    static const char KDigits[] = "0123456789ABCDEF";
    std::string S;
    // Each digit is Rng() % 16, and a Digits of zero or less gives an empty string.
    for (int I = 0; I < Digits; ++I) S += KDigits[Rng() % 16];
    return S;
}

namespace {

std::string CodeLineOf(std::mt19937& Rng, TCodeGrammar Grammar) {
    // GameBoy codes are 01 and six digits. Saturn codes are 1 and seven digits, and the rest are
    // 80 and six, each followed by a space and four digits.
    if (Grammar == TCodeGrammar::GameBoy) return "01" + RandomHex(Rng, 6);
    return (Grammar == TCodeGrammar::Saturn ? "1" : "80") + RandomHex(Rng, Grammar == TCodeGrammar::Saturn ? 7 : 6) + " " +
           RandomHex(Rng, 4);
}

// The shape make_site.py writes: master code paragraph, a note, a table of 4 to 8 codes with
// notes between rows, the closing prose.
TCodePage MakePage(std::mt19937& Rng, int Index) {
    static const char* KNames[] = {"Infinite lives", "Max money", "Have all keys", "Level select", "Moon jump",
                                   "Infinite health for player 2", "Debug menu", "Slow motion"};
    static const char* KNotes[] = {"NOTE: If the game freezes, use the master code as well.",
                                   "Note: only works in the second world.",
                                   "NOTE: Do not save while this code is on &mdash; your file may be lost!"};
    // The grammar is the index mod 4, so consecutive pages cycle through four grammar values.
    const auto Grammar = static_cast<TCodeGrammar>(Index % 4);
    std::string P = "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n<head>\n"
                    "<title>Game " + std::to_string(Index) + " - codes - Kelvara Code Club</title>\n"
                    "<meta name=\"generator\" content=\"Kelvara Page Maker 1.4\">\n</head>\n"
                    "<body bgcolor=\"#000020\" text=\"#FFFFFF\" link=\"#66CCFF\"\n      vlink=\"#CC99FF\">\n"
                    "<center><h2>Game " + std::to_string(Index) + "</h2>\n"
                    "<font size=\"2\">codes &amp; tips by Mira Quell</font></center>\n<hr width=\"80%\">\n"
                    "<p>Master code (must be on): <tt>" + CodeLineOf(Rng, Grammar) + "</tt></p>\n"
                    "NOTE: The master code must be entered before any other code on this page.\n"
                    "<table border=\"1\" cellpadding=\"3\"\n       cellspacing=\"0\">\n";
    // 4 + Rng() % 5 gives 4 to 8 rows. Each row has a 3-in-10 chance of a second code line and a
    // 1-in-4 chance of a note row after it.
    for (int Row = 4 + static_cast<int>(Rng() % 5); Row > 0; --Row) {
        std::string Cell = CodeLineOf(Rng, Grammar);
        if (Rng() % 10 < 3) Cell += "<br>\n    " + CodeLineOf(Rng, Grammar);
        P += "  <tr>\n    <td><b>" + std::string(KNames[Rng() % 8]) + "</b></td>\n"
             "    <td><font face=\"Courier New\"\n      size=\"2\">" + Cell + "</font></td>\n  </tr>\n";
        if (Rng() % 4 == 0) P += "  <tr><td colspan=\"2\"><i>" + std::string(KNotes[Rng() % 3]) + "</i></td></tr>\n";
    }
    P += "</table>\n<p>Found a code that does not work? Mail the club &quot;code desk&quot; and say which\n"
         "version of the game you have. [NOTE] Codes marked <i>beta</i> are still being tested.</p>\n<hr>\n"
         "<font size=\"1\">&copy; Kelvara Code Club &middot; <a href=\"../index.html\">Home</a>\n"
         "&middot; <a href=\"index.html\">More codes</a></font>\n</body>\n</html>\n";
    return {P, Grammar};
}

}  // namespace

const std::vector<TCodePage>& CodePages() {
    static const std::vector<TCodePage> All = [] {
        // The fixed seed and the fixed order of draws make the pages identical every run. Adding,
        // removing or reordering a draw in MakePage changes every later page.
        std::mt19937 Rng(1997);
        std::vector<TCodePage> Made;
        for (int I = 0; I < 1000; ++I) Made.push_back(MakePage(Rng, I));
        return Made;
    }();
    return All;
}
