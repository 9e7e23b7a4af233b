/*
 * Holds the shared test data for the code-page tests: a fixed table of fixture pages, each paired
 * with the grammar to read it by and the codes expected from it, plus helpers that load a page's
 * raw bytes and render codes as comparable text. Tests load a fixture's File through
 * ReadFileBytes, read codes from it, and compare Describe of the result with Describe of the
 * expected Codes. The table is built once and shared by reference.
 */
#include "codes/CodesFixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

// An empty vector gives an empty string, which the tests use to mean "no codes"; for example
// {"Lives", {"80000000 0001"}} gives "[Lives] <80000000 0001>\n".
std::string Describe(const std::vector<TCode>& Codes) {
    std::string Out;
    for (const TCode& Code : Codes) {
        Out += "[" + Code.Name + "]";
        for (const std::string& Line : Code.Lines) Out += " <" + Line + ">";
        Out += "\n";
    }
    return Out;
}

std::string ReadFileBytes(const std::string& Path) {
    // Binary mode keeps the bytes as stored, so byte order marks, zero bytes and UTF-16 pages
    // reach the reader untranslated.
    std::ifstream In(Path, std::ios::binary);
    // A missing page fails the test here instead of reading as an empty page.
    if (!In) throw std::runtime_error("cannot open " + Path);
    std::ostringstream Bytes;
    // The whole stream buffer is copied, zero bytes included.
    Bytes << In.rdbuf();
    return Bytes.str();
}

const std::vector<TCodePageFixture>& CodePageFixtures() {
    using G = TCodeGrammar;
    // A function-local static is built once, on first call, and lives to program end, so the
    // returned reference stays valid; prose.htm appears under two grammars, each expecting no
    // codes.
    static const std::vector<TCodePageFixture> Fixtures = {
        {"table-n64.htm", G::Nintendo64,
         {{"Master code (must be on)", {"80177BF5 585B"}},
          {"Infinite lives", {"801417E2 5AF5", "800DFAAA 79E9"}},
          {"Max money", {"800CBC1F 7707"}},
          {"Player 2 & 3 speed", {"80064033 91A6"}}}},
        {"pre-psx.htm", G::PlayStation,
         {{"Infinite health", {"800C3E10 03E7", "800C3E12 03E7"}},
          {"Max gold", {"8009A0C4 FFFF"}},
          {"Moon jump", {"D00B1230 0010", "800B1234 FFFF"}},
          {"Tabbed name", {"80010000 0001"}}}},
        {"deflist-sat.htm", G::Saturn,
         {{"Infinite time", {"1604A2E0 0063"}},
          {"All stages", {"1604B000 0001", "1604B002 0001", "1604B004 0001"}}}},
        {"paragraphs-n64.htm", G::Nintendo64,
         {{"Master code (must be on)", {"80177BF5 585B"}},
          {"Infinite ammo", {"8012A000 0063", "8012A002 0063"}},
          {"Have all keys", {"8002CF20 2E28", "8002CF22 2E28"}},
          {"Walk through walls", {"D0012000 0001", "80012002 0001"}}}},
        {"items-n64.htm", G::Nintendo64,
         {{"Infinite lives", {"80100000 0005"}},
          {"Max money", {"80100002 FFFF"}},
          {"Slow motion", {"80100004 0001"}},
          {"Big head mode", {"80100006 0001", "80100008 0001"}},
          {"Player-2 lives", {"8010000A 0009"}},
          {"Debug menu", {"8010000C 0001"}}}},
        {"gameboy.htm", G::GameBoy,
         {{"Infinite lives", {"010563C1"}},
          {"Max coins", {"01FF4AC2", "01FF4BC2"}},
          {"Jump higher", {"00A-17B-E6E"}},
          {"Start with 9 lives", {"093-06A"}},
          {"Moon jump", {"3E8-F2D-4C1", "0A1-B2C"}}}},
        {"prose.htm", G::Nintendo64, {}},
        {"prose.htm", G::GameBoy, {}},
        {"utf16-psx.htm", G::PlayStation,
         {{"Vitesse max \u2013 \u00e9lan", {"80010000 0001"}},
          {"Vies infinies", {"80010002 0009"}}}},
        {"cp1252-psx.htm", G::PlayStation,
         {{"Caf\u00e9 lives", {"80020000 0001"}},
          {"\u201cTurbo\u201d mode", {"80020002 0002"}}}},
    };
    return Fixtures;
}
