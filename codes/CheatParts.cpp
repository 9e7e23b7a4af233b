#include "codes/CheatParts.h"

#include <string>
#include <string_view>

namespace {

bool IsGameGenieLine(const std::string& Line) { return Line.find('-') != std::string::npos; }

void AppendMixedGameBoy(const TCode& Code, std::vector<TCode>& Out) {
    TCode Genie{Code.Name + " (Game Genie)", {}};
    TCode Shark{Code.Name + " (GameShark)", {}};
    for (const std::string& Line : Code.Lines) (IsGameGenieLine(Line) ? Genie : Shark).Lines.push_back(Line);
    if (Genie.Lines.empty() || Shark.Lines.empty()) {
        Out.push_back(Code);
        return;
    }
    Out.push_back(std::move(Genie));
    Out.push_back(std::move(Shark));
}

// The lengths of the code's units: a line with the chain of acting lines before it. A unit
// longer than a part (a chain of 32 conditionals) is cut, as no part may hold more.
std::vector<size_t> UnitLengths(const std::vector<std::string>& Lines) {
    std::vector<size_t> Units;
    size_t Length = 0;
    for (const std::string& Line : Lines) {
        ++Length;
        if (Length == KMostCoreLines || !IsActingLine(Line)) {
            Units.push_back(Length);
            Length = 0;
        }
    }
    if (Length > 0) Units.push_back(Length);
    return Units;
}

// The part lengths for PartCount parts, each ending between units, near the even share of the
// lines still to place; none when the units do not go into that many parts.
std::vector<size_t> PartLengths(const std::vector<size_t>& Units, size_t Lines, size_t PartCount) {
    std::vector<size_t> Parts;
    size_t Part = 0;
    for (size_t Unit : Units) {
        const size_t Left = PartCount > Parts.size() ? PartCount - Parts.size() : 1;
        const size_t Share = (Lines + Left - 1) / Left;
        // Take the unit while it fits and brings the part nearer its share than stopping would.
        const size_t With = Part + Unit;
        const bool Nearer = With <= Share || (Part < Share && With - Share <= Share - Part);
        const bool Take = Part == 0 || (With <= KMostCoreLines && Nearer);
        if (!Take) {
            Parts.push_back(Part);
            Lines -= Part;
            Part = 0;
        }
        Part += Unit;
    }
    Parts.push_back(Part);
    if (Parts.size() > PartCount) return {};
    return Parts;
}

void AppendParts(const TCode& Code, std::vector<TCode>& Out) {
    const size_t Lines = Code.Lines.size();
    if (Lines <= KMostCoreLines) {
        Out.push_back(Code);
        return;
    }
    const std::vector<size_t> Units = UnitLengths(Code.Lines);
    std::vector<size_t> Parts;
    // As few parts as the units allow; with one part a unit the search ends.
    for (size_t Count = (Lines + KMostCoreLines - 1) / KMostCoreLines; Parts.empty(); ++Count)
        Parts = PartLengths(Units, Lines, Count);
    size_t At = 0;
    for (size_t K = 0; K < Parts.size(); ++K) {
        TCode Part{Code.Name + " (" + std::to_string(K + 1) + "/" + std::to_string(Parts.size()) + ")", {}};
        Part.Lines.assign(Code.Lines.begin() + static_cast<std::ptrdiff_t>(At),
                          Code.Lines.begin() + static_cast<std::ptrdiff_t>(At + Parts[K]));
        At += Parts[K];
        Out.push_back(std::move(Part));
    }
}

}  // namespace

bool IsActingLine(const std::string& Line) {
    // Only an address-value line: a GameBoy GameShark line has no space and no conditional.
    if (Line.size() != 13 || Line[8] != ' ') return false;
    const std::string_view Type = std::string_view(Line).substr(0, 2);
    // The repeater (50), PlayStation's copy (C2, whose next line is where to), every D type
    // (the conditionals of N64 and PlayStation GameSharks, and Saturn's Action Replay compare,
    // D and a seven-digit address; the rest a pair kept together costs nothing), and
    // PlayStation's E0-E3 conditionals.
    if (Type == "50" || Type == "C2" || Type[0] == 'D') return true;
    return Type[0] == 'E' && Type[1] >= '0' && Type[1] <= '3';
}

std::vector<TCode> CodesForCores(const std::vector<TCode>& Codes) {
    std::vector<TCode> Whole;
    for (const TCode& Code : Codes) AppendMixedGameBoy(Code, Whole);
    std::vector<TCode> Out;
    for (const TCode& Code : Whole) AppendParts(Code, Out);
    return Out;
}
