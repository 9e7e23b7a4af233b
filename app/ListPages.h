#pragma once
// The code pages a game list names, as Save All Pages and the code search take them.
#include <string>
#include <vector>

#include "app/SaveAllPages.h"

class TStringList;

// The club site's address of a page of a console's list ("N64" and the like), from its file
// name in the list.
std::string CodePageUrl(const std::string& ConsoleCode, const std::string& File);

// One page per game that has one ("NONE" in any case has none), in list order; a page two rows
// name counts once, under the first. GameFiles as SplitGameList loads it (row r is line r + 1),
// Names the rows as the list shows them.
std::vector<TPageToSave> ListPages(const std::string& ConsoleCode, const TStringList& GameFiles,
                                   const std::vector<std::string>& Names);
