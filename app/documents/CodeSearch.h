#pragma once
// Searching every code of a console at once: the codes of each page held as an offline copy, one
// entry per code, the text of all of them folded once and kept in memory, so that a search is a
// scan of that text and not of the copies.
#include <QDateTime>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/documents/SaveAllPages.h"
#include "codes/Code.h"

class TOfflineCopies;
struct TOfflineCopy;

struct TCodeEntry {
    std::string Game;  // as the list shows it
    TCode Code;
};

class TCodeIndex {
public:
    // Appends Game's codes after every entry held: entries stay in the order they were added.
    void Add(const std::string& Game, std::vector<TCode> Codes);
    size_t Size() const { return FEntries.size(); }
    const TCodeEntry& Entry(size_t Index) const { return FEntries[Index]; }

    // The entries (their indexes, in order) whose game name, code name or lines hold every word
    // of Query, in any order and letter case. A blank query finds nothing.
    std::vector<size_t> Search(std::string_view Query) const;

private:
    bool Holds(size_t Index, std::string_view Word) const;
    std::vector<size_t> Holding(std::string_view Word) const;

    std::vector<TCodeEntry> FEntries;
    // Each entry's game, name and lines folded, each ended by '\n': no word holds a blank, so
    // none matches across two fields or two entries.
    std::string FFolded;
    std::vector<size_t> FEnds;  // where each entry's text ends in FFolded
    size_t FLongest = 0;        // the longest entry's text: a longer word is in none
};

// Text in the letter case searches compare in (UTF-8 in, UTF-8 out).
std::string FoldForSearch(std::string_view Text);
// The words of Query, folded, split at blanks (bytes 0 to 32); each once, and none that another
// word holds already, since that one finds the same entries.
std::vector<std::string> SearchWords(std::string_view Query);

struct TLoadedCodes {
    TCodeIndex Index;
    std::vector<std::string> Missing;  // the games whose page has no copy, in list order
    std::vector<std::string> Damaged;  // the games whose copy was damaged (and is gone now)
};

// Reads a page's codes from its bytes (codes/PageCodes.h with the console's grammar).
using TPageCodeReader = std::function<std::vector<TCode>(std::string_view Page)>;

// The codes read from each page's copy, kept with what tells that copy from any later one (when
// it was saved, its size and checksum, as its header holds them), so that searching again or
// reopening the search reads only the pages whose copy changed.
class TCodesOfCopies {
public:
    explicit TCodesOfCopies(TPageCodeReader Read) : FRead(std::move(Read)) {}

    // Copy's codes, read only when this copy's were not read before.
    const std::vector<TCode>& Of(const TOfflineCopy& Copy);
    // Forgets the pages of URLs not in Pages, so that what is kept stays one list's.
    void KeepOnly(const std::vector<TPageToSave>& Pages);

private:
    struct TRead {
        QDateTime Saved;
        size_t Size = 0;
        uint32_t Checksum = 0;
        std::vector<TCode> Codes;
    };

    TPageCodeReader FRead;
    std::unordered_map<std::string, TRead> FByUrl;
};

// The codes of every page of Pages that Copies holds, in list order, read through Codes. Nothing
// is fetched. A copy that is not whole is no page and is named as damaged.
TLoadedCodes LoadHeldCodes(TOfflineCopies& Copies, const std::vector<TPageToSave>& Pages,
                           TCodesOfCopies& Codes);
// The same, every page read with Read.
TLoadedCodes LoadHeldCodes(TOfflineCopies& Copies, const std::vector<TPageToSave>& Pages,
                           const TPageCodeReader& Read);
