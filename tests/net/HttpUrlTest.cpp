/*
 * Table-driven unit tests for the URL and text helpers that THttpCli relies on. They cover
 * splitting a URL into six parts, the document name taken from a path, date text, Base64,
 * extension and scheme handling, resolving relative references, encoding a request target, port
 * checks, and printable quoting. Each table pairs an input with its expected output and runs in a
 * loop, and the input is streamed into the failure message so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "net/HttpUrl.h"

namespace {

// Want lists the six parts in ParseURL's output order: scheme, user, password, host, port and
// path.
struct UrlCase {
    std::string URL;
    TUrlParts Want;
};

void ExpectParts(const UrlCase& C) {
    // Every output starts as "x", so a part the parser forgot to assign fails rather than passing
    // as empty. The "" case proves all six are always set.
    std::string Proto = "x", User = "x", Pass = "x", Host = "x", Port = "x", Path = "x";
    ParseURL(C.URL, Proto, User, Pass, Host, Port, Path);
    EXPECT_EQ(Proto, C.Want.Proto) << C.URL;
    EXPECT_EQ(User, C.Want.User) << C.URL;
    EXPECT_EQ(Pass, C.Want.Pass) << C.URL;
    EXPECT_EQ(Host, C.Want.Host) << C.URL;
    EXPECT_EQ(Port, C.Want.Port) << C.URL;
    EXPECT_EQ(Path, C.Want.Path) << C.URL;
}

}  // namespace

TEST(ParseURL, EveryFormSplitsIntoItsSixParts) {
    const UrlCase Cases[] = {
        {"", {}},
        {"http://host/dir/file.htm", {"http", "", "", "host", "", "/dir/file.htm"}},
        {"http://host", {"http", "", "", "host", "", ""}},
        {"http://host:8080/x?a=1", {"http", "", "", "host", "8080", "/x?a=1"}},
        {"host/dir/", {"", "", "", "host", "", "/dir/"}},
        {"/dir/page.htm", {"http", "", "", "", "", "/dir/page.htm"}},
        {"page.htm", {"", "", "", "page.htm", "", ""}},
        // Nothing is case-folded; the scheme is kept as written.
        {"HTTP://HOST/X", {"HTTP", "", "", "HOST", "", "/X"}},
        {"ftp://h/p", {"ftp", "", "", "h", "", "/p"}},
        {":81/x", {"", "", "", "", "81", "/x"}},
        // Credentials: user up to the first colon, host after the last "@".
        {"http://user:pw@host:81/p", {"http", "user", "pw", "host", "81", "/p"}},
        {"http://user@host/p", {"http", "user", "", "host", "", "/p"}},
        {"http://user:@host", {"http", "user", "", "host", "", ""}},
        {"http://u:p:w@host", {"http", "u", "p:w", "host", "", ""}},
        {"http://u:p@w@host:8/", {"http", "u", "p@w", "host", "8", "/"}},
        {"http://@host", {"http", "", "", "host", "", ""}},
        {"http://host:/x", {"http", "", "", "host", "", "/x"}},
        {"http://host:port", {"http", "", "", "host", "port", ""}},
        // The scheme-less leaders.
        {"/", {"http", "", "", "", "", ""}},
        {"//host/x", {"http", "", "", "host", "", "/x"}},
        {"http:/x", {"http", "", "", "", "", "/x"}},
        {"Http:page", {"http", "", "", "", "", "page"}},
        {"http:", {"http", "", "", "", "", ""}},
        {"mailto:club@example.org", {"mailto", "club", "", "example.org", "", ""}},
        {"MAILTO:a@b", {"mailto", "a", "", "b", "", ""}},
        // An IPv6 host keeps its brackets; its colons are not the port's.
        {"http://[::1]:8080/x", {"http", "", "", "[::1]", "8080", "/x"}},
        {"http://[::1]/x", {"http", "", "", "[::1]", "", "/x"}},
        {"https://u:p@[2001:db8::1]:443", {"https", "u", "p", "[2001:db8::1]", "443", ""}},
        {"http://[::1]:/x", {"http", "", "", "[::1]", "", "/x"}},
        {"http://[::1/x", {"http", "", "", "[::1", "", "/x"}},
    };
    for (const auto& C : Cases) ExpectParts(C);
}

// The name is the last segment, with the query and a trailing slash dropped, cut to 255 characters
// after the query is gone. An empty path or "/" gives document.htm, but "/?q" and "//" give an
// empty name.
TEST(DocNameFromPath, LastSegmentWithoutQuery) {
    const std::pair<std::string, std::string> Cases[] = {
        {"", "document.htm"},
        {"/", "document.htm"},
        {"/dir/file.htm", "file.htm"},
        {"/dir/sub/", "sub"},
        {"/cgi/search.exe?q=x", "search.exe"},
        {"/?q", ""},
        {"file.htm", "file.htm"},
        {"//", ""},
        {"/" + std::string(300, 'a'), std::string(255, 'a')},
        {"/" + std::string(254, 'a') + "b?q", std::string(254, 'a') + "b"},
        {"/" + std::string(260, 'a') + "?q", std::string(255, 'a')},
    };
    for (const auto& [Path, Name] : Cases) EXPECT_EQ(DocNameFromPath(Path), Name) << Path;
}

TEST(FormatHttpDate, WeekdayDateAndTimeWithoutZoneConversion) {
    // Each value is a day count plus a fraction of a day. For example, (8*3600 + 49*60 +
    // 37)/86400, about 0.3678, becomes 08:49:37.
    const std::pair<double, std::string> Cases[] = {
        {34644 + (8 * 3600 + 49 * 60 + 37) / 86400.0, "Sun, 06 Nov 1994 08:49:37"},
        {36526, "Sat, 01 Jan 2000 00:00:00"},
        {36955 + (14 * 3600 + 7 * 60 + 9) / 86400.0, "Mon, 05 Mar 2001 14:07:09"},
        {45351 + 0.9999999, "Thu, 29 Feb 2024 23:59:59"},  // milliseconds are dropped
        {0, "Sat, 30 Dec 1899 00:00:00"},
        // Before the start of the count the weekday stays right.
        {-1, "Fri, 29 Dec 1899 00:00:00"},
        {-18076.5, "Thu, 04 Jul 1850 12:00:00"},
    };
    for (const auto& [D, Text] : Cases) EXPECT_EQ(FormatHttpDate(D), Text) << D;
}

// Out-of-range values, and NaN, are clamped to the first or last second of the four-digit years
// instead of producing garbled text.
TEST(FormatHttpDate, ValuesOutsideTheCalendarStayWithinIt) {
    EXPECT_EQ(FormatHttpDate(1e300), "Fri, 31 Dec 9999 23:59:59");
    EXPECT_EQ(FormatHttpDate(-1e300), "Mon, 01 Jan 0001 00:00:00");
    EXPECT_EQ(FormatHttpDate(std::nan("")), "Mon, 01 Jan 0001 00:00:00");
}

TEST(Base64Encode, PadsTheLastGroup) {
    const std::pair<std::string, std::string> Cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"user:pass", "dXNlcjpwYXNz"},
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {std::string("\xff\xfe\x00", 3), "//4A"},
        {std::string("\xfb\xef\xbe", 3), "++++"},
    };
    for (const auto& [In, Out] : Cases) EXPECT_EQ(Base64Encode(In), Out) << In;
}

TEST(LastPos, OneBasedFromTheEnd) {
    // The result is 1-based: in "a.b.c" the last '.' sits at index 3, so 4 is returned. Zero means
    // not found, and an empty needle also gives 0.
    EXPECT_EQ(LastPos(".", "a.b.c"), 4);
    EXPECT_EQ(LastPos(".", ".abc"), 1);
    EXPECT_EQ(LastPos(".", "abc"), 0);
    EXPECT_EQ(LastPos(".", ""), 0);
    EXPECT_EQ(LastPos("", "abc"), 0);
}

TEST(ReplaceExt, ReplacesAfterTheLastDotOrAppends) {
    const std::pair<std::string, std::string> Cases[] = {
        {"cgi.exe", "cgi.htm"},  {"a.b.exe", "a.b.htm"}, {"noext", "noext.htm"},
        {"trail.", "trail.htm"}, {"", ".htm"},
    };
    // Each pair is copied, not taken by const reference, so ReplaceExt can change Name in place.
    for (auto [Name, Want] : Cases) {
        // The text after the last dot is replaced. A name ending in a dot keeps the dot, and a
        // name with none gets ".htm" appended.
        ReplaceExt(Name, "htm");
        EXPECT_EQ(Name, Want);
    }
}

TEST(ExtractFileExt, DotNotFollowedByASeparator) {
    EXPECT_EQ(ExtractFileExt("search.exe"), ".exe");
    EXPECT_EQ(ExtractFileExt("a.b.EXE"), ".EXE");
    EXPECT_EQ(ExtractFileExt("noext"), "");
    // A '\\' or ':' after the last dot means no extension. The case of the extension is kept.
    EXPECT_EQ(ExtractFileExt("dir.d\\file"), "");
    EXPECT_EQ(ExtractFileExt("a.b:c"), "");
    EXPECT_EQ(ExtractFileExt("x\\y.z"), ".z");
}

TEST(UrlScheme, OnlyARealSchemeCounts) {
    const std::pair<const char*, const char*> Cases[] = {
        {"http://h/x", "http"},   {"FTP://h", "FTP"},        {"file:///etc", "file"},
        {"mailto:a@b", "mailto"}, {"javascript:x()", "javascript"},
        {"a+b-c.d:x", "a+b-c.d"}, {"host:8080/x", ""},       {"host:8080", ""},
        {"page.htm", ""},         {"../x:y", ""},            {"/a:b", ""},
        {":80/x", ""},            {"9p:x", ""},              {"", ""},
    };
    for (const auto& [Ref, Scheme] : Cases) EXPECT_EQ(UrlScheme(Ref), Scheme) << Ref;
}

TEST(ResolveRelativePath, MergesWithTheBaseFolderAndRemovesDotSegments) {
    // The examples of RFC 3986 section 5.4 that a path-relative reference can take.
    const std::pair<const char*, const char*> Cases[] = {
        {"g", "/b/c/g"},         {"./g", "/b/c/g"},       {"g/", "/b/c/g/"},
        {"?y", "/b/c/d;p?y"},    {"g?y", "/b/c/g?y"},     {"#s", "/b/c/d;p?q"},
        {"g#s", "/b/c/g"},       {";x", "/b/c/;x"},       {"", "/b/c/d;p?q"},
        {".", "/b/c/"},          {"./", "/b/c/"},         {"..", "/b/"},
        {"../", "/b/"},          {"../g", "/b/g"},        {"../..", "/"},
        {"../../g", "/g"},       {"../../../g", "/g"},    {"../../../../g", "/g"},
        {"g.", "/b/c/g."},       {".g", "/b/c/.g"},       {"g..", "/b/c/g.."},
        {"./../g", "/b/g"},      {"./g/.", "/b/c/g/"},    {"g/./h", "/b/c/g/h"},
        {"g/../h", "/b/c/h"},    {"g;x=1/./y", "/b/c/g;x=1/y"},
    };
    // Every row resolves against the same base. Too many ".." segments stop at the root, and a
    // fragment is dropped while a query is kept.
    for (const auto& [Ref, Path] : Cases)
        EXPECT_EQ(ResolveRelativePath("/b/c/d;p?q", Ref), Path) << Ref;
    // An empty base acts as the root folder.
    EXPECT_EQ(ResolveRelativePath("", "page.htm"), "/page.htm");
    // Slashes inside the base's query do not count toward its folder.
    EXPECT_EQ(ResolveRelativePath("/dir/x?a=/b/c", "page.htm"), "/dir/page.htm");
}

TEST(EncodeRequestTarget, EncodesOnlyWhatCannotStandInARequestLine) {
    // Space, control bytes, DEL, bytes from 0x80 up, '"', '<' and '>' become upper-case %XX.
    // Everything else passes through unchanged, including '%'.
    const std::pair<std::string, std::string> Cases[] = {
        {"/club/n64/a b.htm", "/club/n64/a%20b.htm"},
        {"/x\t\r\n\x7f", "/x%09%0D%0A%7F"},
        {"/Pok\xc3\xa9mon.htm", "/Pok%C3%A9mon.htm"},
        {"/\"<q>\"", "/%22%3Cq%3E%22"},
        // Already encoded, reserved and unusual bytes stay as they were sent before.
        {"/a%20b?x=1&y=[2]#f|{}^`\\", "/a%20b?x=1&y=[2]#f|{}^`\\"},
        {"http://h:81/p q", "http://h:81/p%20q"},
    };
    for (const auto& [Target, Encoded] : Cases) EXPECT_EQ(EncodeRequestTarget(Target), Encoded);
}

TEST(IsPortNumber, OnlyDigitsFrom1To65535) {
    // Leading zeros are accepted. Zero in any spelling, values above 65535, digit strings too long
    // to fit any integer, signs, spaces and hex are all refused.
    for (const std::string Port : {"1", "80", "0080", "65535"}) EXPECT_TRUE(IsPortNumber(Port)) << Port;
    for (const std::string Port : {"", "0", "00", "65536", "74267", "99999999999999999999", "-1",
                                   "+80", " 80", "80 ", "8o", "http", "0x50"})
        EXPECT_FALSE(IsPortNumber(Port)) << Port;
}

TEST(Printable, QuotesAtMostItsLengthWithoutControls) {
    // Every control byte, NUL included thanks to the explicit length, DEL and bytes from 0x80 up
    // become '?'. The second argument caps the length and adds "..." when text is cut: 50
    // characters at a cap of 40 give 40 plus "...".
    EXPECT_EQ(Printable(std::string("a\r\n\0b\x7f\xc3", 7)), "a???b??");
    EXPECT_EQ(Printable(std::string(50, 'x'), 40), std::string(40, 'x') + "...");
}
