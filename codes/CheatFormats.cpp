#include "codes/CheatFormats.h"

#include <array>
#include <map>
#include <set>

#include "codes/CheatParts.h"
#include "core/Exception.h"

namespace {

struct TFormatName {
    TCheatFormat Format;
    std::string_view Name;
};
constexpr std::array<TFormatName, 3> KNames{{{TCheatFormat::RetroArch, "retroarch"},
                                             {TCheatFormat::DuckStation, "duckstation"},
                                             {TCheatFormat::Text, "text"}}};

bool IsControl(char C) { return static_cast<unsigned char>(C) < 0x20 || C == '\x7F'; }

// A name on one line of the file: control characters (line ends among them) as spaces, and
// the characters the format gives a meaning replaced as From[i] by To[i].
std::string OneLineName(std::string_view Name, std::string_view From, std::string_view To) {
    std::string Out(Name);
    for (char& C : Out) {
        if (IsControl(C)) {
            C = ' ';
        } else if (const size_t At = From.find(C); At != std::string_view::npos) {
            C = To[At];
        }
    }
    return Out;
}

std::string RetroArchFile(const std::vector<TCode>& Whole) {
    const std::vector<TCode> Codes = CodesForCores(Whole);
    std::string Out = "cheats = " + std::to_string(Codes.size()) + "\n";
    for (size_t K = 0; K < Codes.size(); ++K) {
        const std::string Index = "cheat" + std::to_string(K);
        std::string Lines;
        for (const std::string& Line : Codes[K].Lines) {
            if (!Lines.empty()) Lines += '+';
            Lines += Line;
        }
        Out += "\n" + Index + "_desc = \"" + OneLineName(Codes[K].Name, "\"", "'") + "\"\n";
        Out += Index + "_code = \"" + Lines + "\"\n";
        Out += Index + "_enable = false\n";
    }
    return Out;
}

// A section name DuckStation reads as written: a backslash in it would make a group, and before
// its rewrite a leading "*" was read as the code turned on and dropped. A name left empty would
// name no code.
std::string DuckStationName(const std::string& Name) {
    const std::string Line = OneLineName(Name, "[]\\", "()/");
    const size_t Begin = Line.find_first_not_of("* ");
    if (Begin == std::string::npos) return "Code";
    return Line.substr(Begin, Line.find_last_not_of(' ') + 1 - Begin);
}

// DuckStation keeps the last of two codes of one name: a repeat gets " (2)", " (3)"..., never
// a name the file gives another code. Names are compared as DuckStation does, byte for byte.
std::vector<std::string> DuckStationNames(const std::vector<TCode>& Codes) {
    std::vector<std::string> Names;
    for (const TCode& Code : Codes) Names.push_back(DuckStationName(Code.Name));
    const std::set<std::string> Given(Names.begin(), Names.end());
    std::set<std::string> Used;
    std::map<std::string, size_t> NextNumber;
    for (std::string& Name : Names) {
        if (Used.insert(Name).second) continue;
        for (size_t& Number = NextNumber.try_emplace(Name, 2).first->second;; ++Number) {
            std::string Numbered = Name + " (" + std::to_string(Number) + ")";
            if (Given.count(Numbered) == 0 && Used.insert(Numbered).second) {
                Name = std::move(Numbered);
                break;
            }
        }
    }
    return Names;
}

// DuckStation's sections and Text's paragraphs: a head line per code, then its lines.
std::string SectionsFile(const std::vector<TCode>& Codes, TCheatFormat Format) {
    std::vector<std::string> Names;
    if (Format == TCheatFormat::DuckStation) Names = DuckStationNames(Codes);
    std::string Out;
    for (size_t K = 0; K < Codes.size(); ++K) {
        const TCode& Code = Codes[K];
        if (!Out.empty()) Out += '\n';
        if (Format == TCheatFormat::DuckStation) {
            // Appended piece by piece: g++ 12 at -O3 takes "[" + string&& for an overlapping copy.
            Out += '[';
            Out += Names[K];
            Out += "]\nType = Gameshark\nActivation = EndFrame\n";
        } else {
            Out += OneLineName(Code.Name, "", "");
            Out += '\n';
        }
        for (const std::string& Line : Code.Lines) {
            Out += Line;
            Out += '\n';
        }
    }
    return Out;
}

bool IsTrimmedAtEnd(char C) { return C == '.' || C == ' '; }

// Text cut to at most Length bytes, never inside a UTF-8 sequence.
std::string_view CutToLength(std::string_view Text, size_t Length) {
    if (Text.size() <= Length) return Text;
    size_t End = Length;
    while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80) --End;
    return Text.substr(0, End);
}

}  // namespace

std::string_view CheatFormatName(TCheatFormat Format) {
    for (const TFormatName& Each : KNames)
        if (Each.Format == Format) return Each.Name;
    return {};
}

std::optional<TCheatFormat> CheatFormatNamed(std::string_view Name) {
    for (const TFormatName& Each : KNames)
        if (Each.Name == Name) return Each.Format;
    return std::nullopt;
}

bool CheatFormatFits(TCheatFormat Format, TCodeGrammar Grammar) {
    return Format != TCheatFormat::DuckStation || Grammar == TCodeGrammar::PlayStation;
}

std::string CheatFile(const std::vector<TCode>& Codes, TCheatFormat Format) {
    if (Codes.empty()) throw Exception("There are no codes to write");
    if (Format == TCheatFormat::RetroArch) return RetroArchFile(Codes);
    return SectionsFile(Codes, Format);
}

std::string CheatFileName(std::string_view Game, TCheatFormat Format) {
    // Under 200 bytes with the extension: within every file system's limit of 255, with room
    // for the copies' suffixes emulators add.
    constexpr size_t KLongestName = 195;
    const std::string_view Extension = Format == TCheatFormat::Text ? ".txt" : ".cht";
    std::string Name(Game);
    for (char& C : Name)
        if (IsControl(C) || std::string_view("/\\:*?\"<>|").find(C) != std::string_view::npos) C = '_';
    std::string_view Kept = CutToLength(Name, KLongestName);
    while (!Kept.empty() && IsTrimmedAtEnd(Kept.back())) Kept.remove_suffix(1);
    if (Kept.empty()) Kept = "codes";
    return std::string(Kept) + std::string(Extension);
}
