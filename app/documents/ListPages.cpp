/*
 * Turns the rows of a console's game list into the pages to save. Each row's entry picks its file
 * from GameFiles, one line past the entry. Rows without a page, or repeating a file seen earlier,
 * are dropped, and the rest get the club site's address.
 */
#include "app/documents/ListPages.h"

#include <set>

#include "app/settings/BaseUrls.h"
#include "core/Streams.h"
#include "core/Text.h"

bool HasCodePage(const std::string& File) {
    return UpperCase(File) != "NONE";
}

std::string CodePageUrl(const std::string& ConsoleCode, const std::string& File) {
    return ClubSiteBaseUrl() + LowerCase(ConsoleCode) + "/" + File;
}

std::vector<TPageToSave> PagesOfList(const QStringList& Names, const std::vector<int>& Entries,
                                     const TStringList& GameFiles, const std::string& ConsoleCode) {
    std::vector<TPageToSave> Pages;
    std::set<std::string> Seen;
    // Stops at the shorter of Entries and Names, so extra entries or names are ignored.
    for (size_t Row = 0; Row < Entries.size() && Row < size_t(Names.size()); ++Row) {
        const int Entry = Entries[Row];
        if (Entry < 0 || Entry + 1 >= GameFiles.Count()) continue;
        const std::string& File = GameFiles.Get(Entry + 1);
        // insert reports false for a file already taken, so a later row sharing it is skipped.
        if (!HasCodePage(File) || !Seen.insert(File).second) continue;
        Pages.push_back({Names[qsizetype(Row)].toStdString(), CodePageUrl(ConsoleCode, File)});
    }
    return Pages;
}

std::vector<TPageToSave> PagesOfList(const QStringList& Names, const TStringList& GameFiles,
                                     const std::string& ConsoleCode) {
    std::vector<int> Entries(size_t(Names.size()));
    for (size_t Row = 0; Row < Entries.size(); ++Row) Entries[Row] = int(Row);
    return PagesOfList(Names, Entries, GameFiles, ConsoleCode);
}
