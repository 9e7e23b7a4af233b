// Every code page of the bundled club site gives the codes its generator wrote: the master code,
// then the rows of its table, read here from the generator's fixed mark-up with plain patterns.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "codes/CodesFixture.h"
#include "codes/PageCodes.h"

namespace {

// The generator's rows: a name in <b>, then its code lines split by <br> inside <font>.
std::vector<TCode> WrittenCodes(const std::string& Page) {
    std::vector<TCode> Codes;
    static const std::regex Master(R"(<p>Master code \(must be on\): <tt>([^<]*)</tt></p>)");
    static const std::regex Row(R"(<td><b>([^<]*)</b></td>\s*<td><font[^>]*>([^<]*(?:<br>[^<]*)*)</font></td>)");
    static const std::regex LineEnd(R"(<br>\s*)");
    std::smatch Match;
    if (std::regex_search(Page, Match, Master)) Codes.push_back({"Master code (must be on)", {Match[1]}});
    for (std::sregex_iterator It(Page.begin(), Page.end(), Row), End; It != End; ++It) {
        TCode Code{(*It)[1], {}};
        const std::string Cell = (*It)[2];
        for (std::sregex_token_iterator Line(Cell.begin(), Cell.end(), LineEnd, -1), None; Line != None; ++Line)
            Code.Lines.push_back(*Line);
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
