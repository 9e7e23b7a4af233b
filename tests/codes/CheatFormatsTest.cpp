// The cheat files, read back by readers written here from each format's rules, give the codes
// they were written from; names that would break a file's syntax are made harmless.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "codes/CheatFormats.h"
#include "codes/CheatParts.h"
#include "codes/CodesFixture.h"
#include "codes/PageCodes.h"
#include "core/Exception.h"

// A code in a failed comparison as its name and lines, not its bytes.
void PrintTo(const TCode& Code, std::ostream* Out) {
    *Out << '"' << Code.Name << "\" (" << Code.Lines.size() << " lines";
    // Each line is set after a comma, so {"Lives", {"80000000 0001"}} prints as "Lives" (1 lines,
    // 80000000 0001).
    for (const std::string& Line : Code.Lines) *Out << ", " << Line;
    *Out << ')';
}

namespace {

// std::getline drops the empty piece after a final newline and keeps any '\r', so "a\n\nb\n" gives
// {"a", "", "b"}.
std::vector<std::string> LinesOf(const std::string& Text) {
    std::vector<std::string> Lines;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    return Lines;
}

// RetroArch: "cheats = N", then per code K from 0 a blank line and its desc, code and enable
// keys, values quoted but enable's, code lines joined by "+".
std::vector<TCode> ReadRetroArch(const std::string& Text) {
    const std::vector<std::string> Lines = LinesOf(Text);
    EXPECT_GE(Lines.size(), 1u);
    // A file that does not begin with "cheats = " reads as no codes; the count starts after those
    // nine characters.
    if (Lines.empty() || Lines[0].rfind("cheats = ", 0) != 0) return {};
    const size_t Count = std::stoul(Lines[0].substr(9));
    // Each code takes exactly four lines (blank, desc, code, enable), so "cheats = 2" means nine
    // lines in all.
    EXPECT_EQ(Lines.size(), 1 + Count * 4) << Text;
    // The line must begin with the key, ` = "`, and end in '"'. The text between the quotes must
    // hold no '"', which is why the RetroArch writer has to change double quotes in names. On a
    // mismatch the lambda records a failure and returns "" so the reading goes on.
    auto Quoted = [&](size_t At, const std::string& Key) {
        const std::string Head = Key + " = \"";
        if (At >= Lines.size() || Lines[At].rfind(Head, 0) != 0 || Lines[At].back() != '"') {
            ADD_FAILURE() << "expected " << Key << " at line " << At + 1 << " of\n" << Text;
            return std::string();
        }
        const std::string Value = Lines[At].substr(Head.size(), Lines[At].size() - Head.size() - 1);
        EXPECT_EQ(Value.find('"'), std::string::npos) << Lines[At];
        return Value;
    };
    std::vector<TCode> Codes;
    for (size_t K = 0; K < Count && 4 * K + 4 < Lines.size() + 1; ++K) {
        const size_t At = 1 + 4 * K;
        const std::string Index = "cheat" + std::to_string(K);
        // Every code, the first one included, is preceded by a blank line.
        EXPECT_EQ(Lines[At], "");
        TCode Code{Quoted(At + 1, Index + "_desc"), {}};
        std::istringstream Joined(Quoted(At + 2, Index + "_code"));
        // The code value is split at '+' back into the code's lines.
        for (std::string Line; std::getline(Joined, Line, '+');) Code.Lines.push_back(Line);
        // Enable is written unquoted and always false.
        EXPECT_EQ(Lines[At + 3], Index + "_enable = false");
        Codes.push_back(std::move(Code));
    }
    return Codes;
}

// DuckStation: per code a "[name]" section, "Type = Gameshark", "Activation = EndFrame", its
// lines; a blank line between sections. Text: name, lines, a blank line between codes.
std::vector<TCode> ReadSections(const std::string& Text, TCheatFormat Format) {
    std::vector<TCode> Codes;
    const std::vector<std::string> Lines = LinesOf(Text);
    for (size_t At = 0; At < Lines.size();) {
        // A blank line is expected before every code but the first; At++ steps past it.
        if (!Codes.empty()) {
            EXPECT_EQ(Lines[At++], "") << "a blank line between codes";
        }
        // A blank line at the very end ends the reading without starting an empty code.
        if (At >= Lines.size()) break;
        TCode Code;
        const std::string& Head = Lines[At++];
        if (Format == TCheatFormat::DuckStation) {
            // A DuckStation name sits in brackets and may hold none itself, which is why the
            // writer has to change brackets in names.
            EXPECT_TRUE(Head.size() >= 2 && Head.front() == '[' && Head.back() == ']') << Head;
            Code.Name = Head.substr(1, Head.size() - 2);
            EXPECT_EQ(Code.Name.find_first_of("[]"), std::string::npos) << Head;
            // Missing lines compare as "" and fail, instead of reading past the end.
            EXPECT_EQ(At < Lines.size() ? Lines[At++] : "", "Type = Gameshark");
            EXPECT_EQ(At < Lines.size() ? Lines[At++] : "", "Activation = EndFrame");
        } else {
            Code.Name = Head;
        }
        while (At < Lines.size() && !Lines[At].empty()) Code.Lines.push_back(Lines[At++]);
        Codes.push_back(std::move(Code));
    }
    return Codes;
}

std::vector<TCode> ReadCheatFile(const std::string& Text, TCheatFormat Format) {
    // RetroArch has its own key layout; DuckStation and text both use blocks separated by blank
    // lines.
    return Format == TCheatFormat::RetroArch ? ReadRetroArch(Text) : ReadSections(Text, Format);
}

constexpr TCheatFormat KFormats[] = {TCheatFormat::RetroArch, TCheatFormat::DuckStation, TCheatFormat::Text};

TEST(CheatFormats, EveryFixturePageRoundTripsThroughEveryFittingFormat) {
    size_t Trips = 0;
    for (const TCodePageFixture& Page : CodePageFixtures()) {
        const std::vector<TCode> Codes =
            ReadPageCodes(ReadFileBytes(std::string(KV_TEST_DATA) + "/codes/" + Page.File), Page.Grammar);
        // Pages from which no codes are read are skipped, since writing an empty list throws.
        if (Codes.empty()) continue;
        for (TCheatFormat Format : KFormats) {
            // A format that does not fit a page's grammar is skipped, as DuckStation is for every
            // grammar but the PlayStation's.
            if (!CheatFormatFits(Format, Page.Grammar)) continue;
            // RetroArch is expected to hold the codes as CodesForCores splits them; the other
            // formats keep the codes as given.
            const std::vector<TCode> Written = Format == TCheatFormat::RetroArch ? CodesForCores(Codes) : Codes;
            EXPECT_EQ(ReadCheatFile(CheatFile(Codes, Format), Format), Written)
                << Page.File << " as " << CheatFormatName(Format);
            ++Trips;
        }
    }
    // Requires at least 18 page-and-format trips, so a shrinking fixture list, or a
    // CheatFormatFits that skips too much, cannot pass unnoticed.
    EXPECT_GE(Trips, 18u);
}

TEST(CheatFormats, TheFilesAsWritten) {
    const std::vector<TCode> Codes = {{"Lives", {"80000000 0001", "80000002 0002"}}, {"Ammo", {"D0000004 0003"}}};
    // RetroArch puts a blank line after the count and between codes; DuckStation and text put
    // blank lines only between codes, with none after the last.
    EXPECT_EQ(CheatFile(Codes, TCheatFormat::RetroArch),
              "cheats = 2\n\n"
              "cheat0_desc = \"Lives\"\ncheat0_code = \"80000000 0001+80000002 0002\"\ncheat0_enable = false\n\n"
              "cheat1_desc = \"Ammo\"\ncheat1_code = \"D0000004 0003\"\ncheat1_enable = false\n");
    EXPECT_EQ(CheatFile(Codes, TCheatFormat::DuckStation),
              "[Lives]\nType = Gameshark\nActivation = EndFrame\n80000000 0001\n80000002 0002\n\n"
              "[Ammo]\nType = Gameshark\nActivation = EndFrame\nD0000004 0003\n");
    EXPECT_EQ(CheatFile(Codes, TCheatFormat::Text), "Lives\n80000000 0001\n80000002 0002\n\nAmmo\nD0000004 0003\n");
    // An empty list of codes throws Exception in every format.
    for (TCheatFormat Format : KFormats) EXPECT_THROW(CheatFile({}, Format), Exception);
}

TEST(CheatFormats, NamesThatWouldBreakTheSyntaxAreMadeHarmless) {
    // A name with double quotes, brackets, CR LF and a tab.
    const std::vector<TCode> Codes = {{"The \"real\" [boss]\r\nfight\tnow", {"80000000 0001"}}};
    // RetroArch turns double quotes into single ones and keeps the brackets.
    EXPECT_EQ(ReadCheatFile(CheatFile(Codes, TCheatFormat::RetroArch), TCheatFormat::RetroArch).at(0).Name,
              "The 'real' [boss]  fight now");
    // DuckStation keeps the quotes and turns the brackets into parentheses.
    EXPECT_EQ(ReadCheatFile(CheatFile(Codes, TCheatFormat::DuckStation), TCheatFormat::DuckStation).at(0).Name,
              "The \"real\" (boss)  fight now");
    // In all three formats each control character becomes one space, so "\r\n" becomes two spaces.
    EXPECT_EQ(ReadCheatFile(CheatFile(Codes, TCheatFormat::Text), TCheatFormat::Text).at(0).Name,
              "The \"real\" [boss]  fight now");
}

TEST(CheatFormats, NamesAndFitsOfTheFormats) {
    // Each format's name maps back to the format; "RetroArch" and "" are refused.
    for (TCheatFormat Format : KFormats) EXPECT_EQ(CheatFormatNamed(CheatFormatName(Format)), Format);
    EXPECT_FALSE(CheatFormatNamed("RetroArch"));
    EXPECT_FALSE(CheatFormatNamed(""));
    EXPECT_TRUE(CheatFormatFits(TCheatFormat::DuckStation, TCodeGrammar::PlayStation));
    for (TCodeGrammar Grammar : {TCodeGrammar::GameBoy, TCodeGrammar::Nintendo64, TCodeGrammar::Saturn}) {
        EXPECT_FALSE(CheatFormatFits(TCheatFormat::DuckStation, Grammar));
        EXPECT_TRUE(CheatFormatFits(TCheatFormat::RetroArch, Grammar));
        EXPECT_TRUE(CheatFormatFits(TCheatFormat::Text, Grammar));
    }
}

TEST(CheatFormats, FileNames) {
    const struct {
        std::string Game;
        TCheatFormat Format;
        std::string Name;
    } Cases[] = {
        {"Canyon Badger Rescue", TCheatFormat::RetroArch, "Canyon Badger Rescue.cht"},
        {"Canyon Badger Rescue", TCheatFormat::Text, "Canyon Badger Rescue.txt"},
        {"A/B\\C:D*E?F\"G<H>I|J", TCheatFormat::DuckStation, "A_B_C_D_E_F_G_H_I_J.cht"},
        {"Tab\tand\nline", TCheatFormat::Text, "Tab_and_line.txt"},
        {"Trailing dots... ", TCheatFormat::RetroArch, "Trailing dots.cht"},
        {"", TCheatFormat::RetroArch, "codes.cht"},
        {".", TCheatFormat::RetroArch, "codes.cht"},
        {"..", TCheatFormat::Text, "codes.txt"},
        {"\xC3\xA9lan", TCheatFormat::Text, "\xC3\xA9lan.txt"},
    };
    for (const auto& Case : Cases) EXPECT_EQ(CheatFileName(Case.Game, Case.Format), Case.Name) << Case.Game;
    // A long name of two-byte characters is cut below 200 bytes, between characters.
    std::string Long;
    // 150 two-byte characters after "x" make 301 bytes, which must be cut below 200 bytes.
    for (int I = 0; I < 150; ++I) Long += "\xC3\xA9";
    const std::string Cut = CheatFileName("x" + Long, TCheatFormat::RetroArch);
    EXPECT_LT(Cut.size(), 200u);
    EXPECT_GT(Cut.size(), 190u);
    EXPECT_EQ(Cut.substr(Cut.size() - 4), ".cht");
    EXPECT_EQ(Cut.substr(0, Cut.size() - 4), ("x" + Long).substr(0, Cut.size() - 4));
    // After the one-byte "x", an even number of bytes means only whole two-byte characters were
    // kept.
    EXPECT_EQ((Cut.size() - 4 - 1) % 2, 0u) << "cut inside a character";
}

// N address-value lines "80000000 0000", "80000002 0001", ..., with the lines at the given
// 1-based positions starting with their own type in place of "80".
std::vector<std::string> Numbered(size_t N, std::vector<std::pair<size_t, std::string>> Types = {}) {
    // The address is 2K and the value K, both in hex: K = 1 gives "80000002 0001", 13 characters
    // that fit the 16-byte buffer with its terminator.
    std::vector<std::string> Lines;
    for (size_t K = 0; K < N; ++K) {
        char Line[16];
        std::snprintf(Line, sizeof Line, "80%06zX %04zX", 2 * K, K);
        Lines.emplace_back(Line);
    }
    // Positions are 1-based; only the first two characters are replaced.
    for (const auto& [At, Type] : Types) Lines.at(At - 1).replace(0, 2, Type);
    return Lines;
}

// From + Count must not pass the end of Lines.
std::vector<std::string> Slice(const std::vector<std::string>& Lines, size_t From, size_t Count) {
    return {Lines.begin() + static_cast<std::ptrdiff_t>(From),
            Lines.begin() + static_cast<std::ptrdiff_t>(From + Count)};
}

// Each code as RetroArch's file holds it: "NAME (K/N)" parts in order, each a run of the
// code's lines of the lengths given.
std::vector<TCode> Parts(const std::string& Name, const std::vector<std::string>& Lines, std::vector<size_t> Lengths) {
    // Parts are named "Name (K/N)", e.g. "Big (1/2)"; the lengths must add up to all the lines, as
    // checked below.
    std::vector<TCode> Codes;
    size_t At = 0;
    for (size_t K = 0; K < Lengths.size(); ++K) {
        Codes.push_back({Name + " (" + std::to_string(K + 1) + "/" + std::to_string(Lengths.size()) + ")",
                         Slice(Lines, At, Lengths[K])});
        At += Lengths[K];
    }
    EXPECT_EQ(At, Lines.size());
    return Codes;
}

TEST(CheatFormats, RetroArchCodesEveryCoreReadsWhole) {
    const std::vector<std::string> Mixed = {"01FF2CD1", "00A-17B-C49", "01632CD1", "3E4-F5B"};
    const std::vector<std::string> Plain33 = Numbered(33), Plain64 = Numbered(64), Plain65 = Numbered(65);
    const std::vector<std::string> At32 = Numbered(64, {{32, "D0"}});
    const std::vector<std::string> ChainAcross32 = Numbered(64, {{31, "D1"}, {32, "E2"}});
    const std::vector<std::string> AtShare = Numbered(33, {{17, "D3"}});
    const std::vector<std::string> RepeaterChain = Numbered(33, {{16, "E0"}, {17, "50"}});
    const std::vector<std::string> AllConditionals = Numbered(34, [] {
        std::vector<std::pair<size_t, std::string>> Types;
        for (size_t K = 1; K <= 33; ++K) Types.emplace_back(K, "D2");
        return Types;
    }());
    std::vector<std::string> LongShark = Numbered(0);
    // K = 0 gives "0110C0DE": eight hex digits with no space, so these are GameShark lines.
    for (int K = 0; K < 40; ++K) LongShark.push_back("01" + std::to_string(10 + K) + "C0DE");
    std::vector<std::string> LongMixed = LongShark;
    // One Game Genie line at position 5 makes 41 lines; the 40 GameShark lines are split 20, 20
    // after the single Genie part.
    LongMixed.insert(LongMixed.begin() + 5, "ABC-DEF");
    const struct {
        const char* Case;
        std::vector<TCode> Codes;
        std::vector<TCode> Written;
    } Cases[] = {
        {"a GameBoy code of both kinds",
         {{"Lives", Mixed}},
         {{"Lives (Game Genie)", {"00A-17B-C49", "3E4-F5B"}}, {"Lives (GameShark)", {"01FF2CD1", "01632CD1"}}}},
        {"a GameBoy code of one kind", {{"Genie", {"00A-17B-C49", "3E4-F5B"}}, {"Shark", {"01FF2CD1"}}},
         {{"Genie", {"00A-17B-C49", "3E4-F5B"}}, {"Shark", {"01FF2CD1"}}}},
        {"32 lines", {{"Max", Numbered(32)}}, {{"Max", Numbered(32)}}},
        {"33 lines", {{"Big", Plain33}}, Parts("Big", Plain33, {17, 16})},
        {"64 lines", {{"Big", Plain64}}, Parts("Big", Plain64, {32, 32})},
        {"65 lines", {{"Big", Plain65}}, Parts("Big", Plain65, {22, 22, 21})},
        {"a conditional at line 32", {{"If", At32}}, Parts("If", At32, {22, 21, 21})},
        {"a chain of conditionals across line 32", {{"If", ChainAcross32}}, Parts("If", ChainAcross32, {22, 21, 21})},
        {"a conditional where the even share ends", {{"If", AtShare}}, Parts("If", AtShare, {18, 15})},
        {"a conditional then a repeater across the share", {{"Loop", RepeaterChain}},
         Parts("Loop", RepeaterChain, {18, 15})},
        {"33 conditionals in a row: never more than 32 lines", {{"Odd", AllConditionals}},
         Parts("Odd", AllConditionals, {32, 2})},
        {"a mixed GameBoy code of 41 lines", {{"Many", LongMixed}},
         [&] {
             std::vector<TCode> Codes = {{"Many (Game Genie)", {"ABC-DEF"}}};
             for (TCode& Part : Parts("Many (GameShark)", LongShark, {20, 20})) Codes.push_back(std::move(Part));
             return Codes;
         }()},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(ReadCheatFile(CheatFile(Case.Codes, TCheatFormat::RetroArch), TCheatFormat::RetroArch), Case.Written)
            << Case.Case;
        // DuckStation (for address-value codes) and text keep every code whole.
        if (Case.Codes[0].Lines[0].find(' ') != std::string::npos) {
            EXPECT_EQ(ReadCheatFile(CheatFile(Case.Codes, TCheatFormat::DuckStation), TCheatFormat::DuckStation),
                      Case.Codes)
                << Case.Case;
        }
        EXPECT_EQ(ReadCheatFile(CheatFile(Case.Codes, TCheatFormat::Text), TCheatFormat::Text), Case.Codes) << Case.Case;
    }
}

// Among address-value lines, D0 to D3, E0, E3, 50 and C2 act on the next line, while E4, 51, 80
// and C0 do not. GameBoy forms that start with D0 but hold no space do not act either.
TEST(CheatFormats, LinesThatActOnTheLineAfterThem) {
    // Saturn's Action Replay compare is D and a seven-digit address (D6081234 0001); PlayStation's
    // copy C2 names its target on the next line.
    for (const char* Line : {"D0000000 0001", "D1000000 0001", "D2000000 0001", "D3000000 0001", "E0000000 0001",
                             "E3000000 0001", "50000A02 0001", "D6081234 0001", "C2012345 0004"})
        EXPECT_TRUE(IsActingLine(Line)) << Line;
    for (const char* Line : {"E4000000 0001", "51000000 0001", "80000000 0001", "C0000000 0001",
                             "D0FF2CD1", "D00-17B-C49"})
        EXPECT_FALSE(IsActingLine(Line)) << Line;
}

// Every name gets the same single line, and only the names are read back, in order.
std::vector<std::string> DuckStationNamesOf(const std::vector<std::string>& Names) {
    std::vector<TCode> Codes;
    for (const std::string& Name : Names) Codes.push_back({Name, {"80000000 0001"}});
    std::vector<std::string> Read;
    for (const TCode& Code : ReadCheatFile(CheatFile(Codes, TCheatFormat::DuckStation), TCheatFormat::DuckStation))
        Read.push_back(Code.Name);
    return Read;
}

// Repeated names get " (2)", " (3)" by position, skipping a number another name already holds:
// {"Lives", "Lives", "Lives (2)"} gives the second "Lives (3)". Brackets become parentheses and
// newlines become spaces before names are compared, so "[Boss]" collides with "(Boss)". Case
// differences keep names apart. Backslashes become slashes. Leading asterisks and the spaces after
// them are dropped, and a name left empty becomes "Code".
TEST(CheatFormats, DuckStationNamesAreOneCodeEach) {
    using TNames = std::vector<std::string>;
    const struct {
        TNames Names;
        TNames Written;
    } Cases[] = {
        {{"Lives", "Lives", "Lives"}, {"Lives", "Lives (2)", "Lives (3)"}},
        {{"Lives", "Lives", "Lives (2)"}, {"Lives", "Lives (3)", "Lives (2)"}},
        {{"Lives (2)", "Lives (2)", "Lives (2)"}, {"Lives (2)", "Lives (2) (2)", "Lives (2) (3)"}},
        {{"lives", "Lives"}, {"lives", "Lives"}},
        {{"[Boss]", "(Boss)"}, {"(Boss)", "(Boss) (2)"}},
        {{"Line\nend", "Line end"}, {"Line end", "Line end (2)"}},
        {{"Moon\\Jump", "Moon/Jump"}, {"Moon/Jump", "Moon/Jump (2)"}},
        {{"*Lives", "** Ammo", "A*B*"}, {"Lives", "Ammo", "A*B*"}},
        {{"*Lives", "Lives"}, {"Lives", "Lives (2)"}},
        {{"*", "", " * "}, {"Code", "Code (2)", "Code (3)"}},
    };
    for (const auto& Case : Cases) EXPECT_EQ(DuckStationNamesOf(Case.Names), Case.Written) << Case.Names.front();
    // RetroArch and text keep the names as they were.
    const std::vector<TCode> Same = {{"*Moon\\Jump", {"80000000 0001"}}, {"*Moon\\Jump", {"80000002 0001"}}};
    for (TCheatFormat Format : {TCheatFormat::RetroArch, TCheatFormat::Text})
        EXPECT_EQ(ReadCheatFile(CheatFile(Same, Format), Format), Same) << CheatFormatName(Format);
}

}  // namespace
