#include "app/ListPages.h"

#include <set>

#include "app/BaseUrls.h"
#include "core/Streams.h"
#include "core/Text.h"

std::string CodePageUrl(const std::string& ConsoleCode, const std::string& File) {
    return ClubSiteBaseUrl() + LowerCase(ConsoleCode) + "/" + File;
}

std::vector<TPageToSave> ListPages(const std::string& ConsoleCode, const TStringList& GameFiles,
                                   const std::vector<std::string>& Names) {
    std::vector<TPageToSave> Pages;
    std::set<std::string> Seen;
    for (size_t Row = 0; Row < Names.size() && int(Row) + 1 < GameFiles.Count(); ++Row) {
        const std::string& File = GameFiles.Get(int(Row) + 1);
        if (UpperCase(File) == "NONE" || !Seen.insert(File).second) continue;
        Pages.push_back({Names[Row], CodePageUrl(ConsoleCode, File)});
    }
    return Pages;
}
