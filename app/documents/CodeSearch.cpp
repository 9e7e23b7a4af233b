#include "app/documents/CodeSearch.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstring>

#include "app/documents/OfflineCopies.h"

namespace {

bool IsBlank(char C) {
    return static_cast<unsigned char>(C) <= ' ';
}

bool IsAscii(std::string_view Text) {
    return std::all_of(Text.begin(), Text.end(),
                       [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// Where Word first stands in Text, or nullptr. memmem is linear in both, whatever they hold.
const char* Occurrence(std::string_view Text, std::string_view Word) {
    return static_cast<const char*>(memmem(Text.data(), Text.size(), Word.data(), Word.size()));
}

}  // namespace

// Nearly every name and line is ASCII, folded here byte by byte; the rest goes through the
// toolkit's Unicode case folding.
std::string FoldForSearch(std::string_view Text) {
    if (!IsAscii(Text))
        return QString::fromUtf8(Text.data(), qsizetype(Text.size())).toCaseFolded().toStdString();
    std::string Folded(Text);
    for (char& C : Folded)
        if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
    return Folded;
}

std::vector<std::string> SearchWords(std::string_view Query) {
    std::vector<std::string> Words;
    size_t At = 0;
    while (At < Query.size()) {
        while (At < Query.size() && IsBlank(Query[At])) ++At;
        const size_t Start = At;
        while (At < Query.size() && !IsBlank(Query[At])) ++At;
        if (At > Start) Words.push_back(FoldForSearch(Query.substr(Start, At - Start)));
    }
    // Longest first: a word is dropped when a longer one kept holds it, and the longest words
    // narrow the search most, so they go first.
    std::sort(Words.begin(), Words.end(), [](const std::string& A, const std::string& B) {
        return A.size() != B.size() ? A.size() > B.size() : A < B;
    });
    std::vector<std::string> Kept;
    for (std::string& Word : Words) {
        const bool Held = std::any_of(Kept.begin(), Kept.end(), [&](const std::string& Longer) {
            return Longer.find(Word) != std::string::npos;
        });
        if (!Held) Kept.push_back(std::move(Word));
    }
    return Kept;
}

void TCodeIndex::Add(const std::string& Game, std::vector<TCode> Codes) {
    const std::string FoldedGame = FoldForSearch(Game) + '\n';
    for (TCode& Code : Codes) {
        const size_t Start = FFolded.size();
        FFolded += FoldedGame;
        FFolded += FoldForSearch(Code.Name);
        FFolded += '\n';
        for (const std::string& Line : Code.Lines) {
            FFolded += FoldForSearch(Line);
            FFolded += '\n';
        }
        FEnds.push_back(FFolded.size());
        FLongest = std::max(FLongest, FFolded.size() - Start);
        FEntries.push_back({Game, std::move(Code)});
    }
}

bool TCodeIndex::Holds(size_t Index, std::string_view Word) const {
    const size_t Start = Index == 0 ? 0 : FEnds[Index - 1];
    return Occurrence(std::string_view(FFolded).substr(Start, FEnds[Index] - Start), Word);
}

// One pass over the whole text; after a hit, the search goes on at the next entry.
std::vector<size_t> TCodeIndex::Holding(std::string_view Word) const {
    std::vector<size_t> Found;
    const std::string_view All(FFolded);
    size_t At = 0;
    while (At < All.size()) {
        const char* Hit = Occurrence(All.substr(At), Word);
        if (!Hit) break;
        const size_t Offset = size_t(Hit - All.data());
        const size_t Index =
            size_t(std::upper_bound(FEnds.begin(), FEnds.end(), Offset) - FEnds.begin());
        Found.push_back(Index);
        At = FEnds[Index];
    }
    return Found;
}

std::vector<size_t> TCodeIndex::Search(std::string_view Query) const {
    const std::vector<std::string> Words = SearchWords(Query);
    if (Words.empty() || Words.front().size() > FLongest) return {};
    std::vector<size_t> Found = Holding(Words.front());
    for (size_t W = 1; W < Words.size() && !Found.empty(); ++W)
        std::erase_if(Found, [&](size_t Index) { return !Holds(Index, Words[W]); });
    return Found;
}

const std::vector<TCode>& TCodesOfCopies::Of(const TOfflineCopy& Copy) {
    const auto Found = FByUrl.find(Copy.Url);
    if (Found != FByUrl.end() && Found->second.Saved == Copy.Saved &&
        Found->second.Size == Copy.Body.size() && Found->second.Checksum == Copy.Checksum)
        return Found->second.Codes;
    // A read that fails or is stopped leaves what was kept as it was.
    TRead Read{Copy.Saved, Copy.Body.size(), Copy.Checksum, FRead(Copy.Body)};
    return FByUrl.insert_or_assign(Copy.Url, std::move(Read)).first->second.Codes;
}

void TCodesOfCopies::KeepOnly(const std::vector<TPageToSave>& Pages) {
    std::unordered_map<std::string, TRead> Kept;
    for (const TPageToSave& Page : Pages) {
        const auto Found = FByUrl.find(Page.Url);
        if (Found != FByUrl.end()) Kept.insert(FByUrl.extract(Found));
    }
    FByUrl = std::move(Kept);
}

TLoadedCodes LoadHeldCodes(TOfflineCopies& Copies, const std::vector<TPageToSave>& Pages,
                           TCodesOfCopies& Codes) {
    Codes.KeepOnly(Pages);
    TLoadedCodes Loaded;
    for (const TPageToSave& Page : Pages) {
        // Find removes a copy that is not whole; whether a file stood there tells damage from
        // absence.
        const bool Stood = QFileInfo::exists(Copies.PathOf(Page.Url));
        const std::optional<TOfflineCopy> Copy = Copies.Find(Page.Url);
        if (Copy)
            Loaded.Index.Add(Page.Name, Codes.Of(*Copy));
        else
            (Stood ? Loaded.Damaged : Loaded.Missing).push_back(Page.Name);
    }
    return Loaded;
}

TLoadedCodes LoadHeldCodes(TOfflineCopies& Copies, const std::vector<TPageToSave>& Pages,
                           const TPageCodeReader& Read) {
    TCodesOfCopies Codes(Read);
    return LoadHeldCodes(Copies, Pages, Codes);
}
