/*
 * Builds the pages to save from a game list: each row's file name, read from line row + 1, becomes
 * an address under the console's lowercased code.
 */
#include "app/ListPages.h"

#include <set>

#include "app/BaseUrls.h"
#include "core/Streams.h"
#include "core/Text.h"

std::string CodePageUrl(const std::string& ConsoleCode, const std::string& File) {
    return ClubSiteBaseUrl() + LowerCase(ConsoleCode) + "/" + File;
}

std::vector<TPageToSave> PagesOfList(const QStringList& Names, const TStringList& GameFiles,
                                     const std::string& ConsoleCode) {
    std::vector<TPageToSave> Pages;
    std::set<std::string> Seen;
    for (int Row = 0; Row < Names.size() && Row + 1 < GameFiles.Count(); ++Row) {
        const std::string& File = GameFiles.Get(Row + 1);
        // Repeats are matched by the exact file name, so "a.htm" and "A.HTM" stay two pages.
        if (UpperCase(File) == "NONE" || !Seen.insert(File).second) continue;
        Pages.push_back({Names[Row].toStdString(), CodePageUrl(ConsoleCode, File)});
    }
    return Pages;
}
