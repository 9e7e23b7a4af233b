// Every code page of the bundled club site gives the codes its generator wrote: the master code,
// then the rows of its table, read here from the generator's fixed mark-up with plain patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "codes/CodesFixture.h"
#include "codes/PageCodes.h"

namespace {

// The text between Open and Close from At on, At moved past Close; empty when none is left.
std::string Between(const std::string& Page, size_t& At, const std::string& Open, const std::string& Close) {
    const size_t Begin = Page.find(Open, At);
    if (Begin == std::string::npos) return At = Page.size(), std::string();
    const size_t End = Page.find(Close, Begin + Open.size());
    if (End == std::string::npos) return At = Page.size(), std::string();
    At = End + Close.size();
    return Page.substr(Begin + Open.size(), End - Begin - Open.size());
}

std::string Trimmed(const std::string& S) {
    const size_t Begin = S.find_first_not_of(" \n");
    return Begin == std::string::npos ? std::string() : S.substr(Begin, S.find_last_not_of(" \n") - Begin + 1);
}

// The generator's rows: a name in <b>, then its code lines split by <br> inside <font>.
std::vector<TCode> WrittenCodes(const std::string& Page) {
    std::vector<TCode> Codes;
    size_t At = 0;
    const std::string Master = Between(Page, At, "<p>Master code (must be on): <tt>", "</tt></p>");
    if (!Master.empty()) Codes.push_back({"Master code (must be on)", {Master}});
    while (At < Page.size()) {
        TCode Code{Between(Page, At, "<td><b>", "</b></td>"), {}};
        const std::string Cell = Between(Page, At, "size=\"2\">", "</font></td>");
        if (Code.Name.empty() || Cell.empty()) break;
        for (size_t From = 0; From <= Cell.size();) {
            const size_t Br = std::min(Cell.find("<br>", From), Cell.size());
            Code.Lines.push_back(Trimmed(Cell.substr(From, Br - From)));
            From = Br + 4;
        }
        Codes.push_back(std::move(Code));
    }
    return Codes;
}

TEST(SampleSiteCodes, EveryPageGivesTheCodesItsGeneratorWrote) {
    const std::map<std::string, TCodeGrammar> Consoles = {{"gb", TCodeGrammar::GameBoy},
                                                          {"n64", TCodeGrammar::Nintendo64},
                                                          {"psx", TCodeGrammar::PlayStation},
                                                          {"sat", TCodeGrammar::Saturn}};
    size_t Pages = 0, Codes = 0;
    for (const auto& [Folder, Grammar] : Consoles) {
        for (const auto& Entry : std::filesystem::directory_iterator(std::string(KV_SOURCE_DIR) + "/sample-site/club/" + Folder)) {
            const std::string Page = ReadFileBytes(Entry.path());
            const std::vector<TCode> Read = ReadPageCodes(Page, Grammar);
            if (Entry.path().extension() != ".htm") {
                EXPECT_TRUE(Read.empty()) << Entry.path() << " is an index, with no codes";
                continue;
            }
            const std::vector<TCode> Written = WrittenCodes(Page);
            ASSERT_GE(Written.size(), 5u) << Entry.path() << ": the generator writes a master code and 4 to 8 rows";
            EXPECT_EQ(Read, Written) << Entry.path();
            ++Pages;
            Codes += Read.size();
        }
    }
    EXPECT_GE(Pages, 100u);
    EXPECT_GE(Codes, Pages * 5);
}

}  // namespace
