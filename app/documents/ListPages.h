#pragma once
// The code pages of a console's list: one per game that has one, each page once.
#include <QStringList>
#include <string>
#include <vector>

#include "app/documents/SaveAllPages.h"

class TStringList;

// Whether a list entry's file names a page: "NONE", in any case, says the game has none yet.
bool HasCodePage(const std::string& File);

// The club site's address of a game's page: its console's folder (the code in lower case) and
// its file name in the list.
std::string CodePageUrl(const std::string& ConsoleCode, const std::string& File);

// The pages of the games named by Names, in their order: Names[i] is the list's entry Entries[i],
// whose file is GameFiles line Entries[i] + 1. A game without a page ("NONE" in any case) is left
// out, and a page two rows share is taken once, under the first row's name.
std::vector<TPageToSave> PagesOfList(const QStringList& Names, const std::vector<int>& Entries,
                                     const TStringList& GameFiles, const std::string& ConsoleCode);
// The same for a whole list: row r is entry r.
std::vector<TPageToSave> PagesOfList(const QStringList& Names, const TStringList& GameFiles,
                                     const std::string& ConsoleCode);
