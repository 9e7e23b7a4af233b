/*
 * Splits URLs into their parts and builds the other texts of an HTTP request: a local file name,
 * the date and Base64 forms, resolved relative paths and encoded targets. ParseURL has SplitLeader
 * take off or supply the scheme, and stops there for a bare path. Otherwise it cuts the rest at
 * its first slash into authority and path, and gives the authority to SplitAuthority.
 * ResolveRelativePath leaves dot segments to RemoveDotSegments. No routine keeps state between
 * calls.
 */
#include "net/HttpUrl.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "core/Exception.h"
#include "core/Text.h"

namespace {

std::string LowerPrefix(const std::string& S, size_t Len) {
    return LowerCase(S.substr(0, Len));
}

// The scheme-less forms: "/path", "//host/path", "http:path" and "http://host" without its "://".
// Returns false when the whole URL is already placed (a bare path).
bool SplitLeader(const std::string& URL, TUrlParts& P, std::string& Rest) {
    if (const size_t Sep = URL.find("://"); Sep != std::string::npos) {
        P.Proto = URL.substr(0, Sep);
        Rest = URL.substr(Sep + 3);
        return true;
    }
    // URL is never empty here, since ParseURL returns early on an empty one, so URL[0] is in
    // range.
    if (URL[0] == '/') {
        P.Proto = "http";
        // A single leading slash is a path on the default host: "/a/b" gives Proto "http", Path
        // "/a/b" and no host.
        if (URL.size() > 1 && URL[1] != '/') {
            P.Path = URL;
            return false;
        }
        // A network-path reference names its host after both slashes.
        Rest = URL.substr(URL.size() > 1 ? 2 : 1);
        return true;
    }
    // With no "://" present, the byte at index 6 decides: "http:/a" and "http:ab" become the paths
    // "/a" and "ab". A slash there, or a URL of six bytes or fewer, sends the text from index 6 to
    // the authority split instead.
    if (LowerPrefix(URL, 5) == "http:") {
        P.Proto = "http";
        if (URL.size() > 6 && URL[6] != '/') {
            P.Path = URL.substr(5);
            return false;
        }
        Rest = URL.size() > 6 ? URL.substr(6) : std::string();
        return true;
    }
    if (LowerPrefix(URL, 7) == "mailto:") {
        P.Proto = "mailto";
        Rest = URL.substr(URL.find(':') + 1);
        return true;
    }
    // Anything else, "host:81/x" included, is authority then path with an empty Proto.
    Rest = URL;
    return true;
}

// Authority: [user[:pass]@]host[:port]. The host starts after the last "@", so a password may
// hold both ":" and "@"; the user name ends at its first colon. An IPv6 host keeps its brackets,
// as the Host line writes it, and its colons are not the port's.
void SplitAuthority(const std::string& A, TUrlParts& P) {
    const size_t At = A.rfind('@');
    const size_t HostStart = At == std::string::npos ? 0 : At + 1;
    // The port's colon comes after the host's closing bracket (none: the host runs to the end).
    size_t PortFrom = HostStart;
    if (A.compare(HostStart, 1, "[") == 0) PortFrom = std::min(A.find(']', HostStart), A.size());
    // Trace "u:p@ss@[::1]:8080": At is the second "@", PortFrom is the "]" and the last colon lies
    // past it, so Port is "8080" and Host "[::1]". For "[::1]" alone the last colon is before the
    // bracket, so there is no port.
    const size_t Colon = A.rfind(':');
    if (Colon != std::string::npos && Colon >= PortFrom) {
        P.Port = A.substr(Colon + 1);
        P.Host = A.substr(HostStart, Colon - HostStart);
    } else {
        P.Host = A.substr(HostStart);
    }
    if (At == std::string::npos) return;
    const std::string UserInfo = A.substr(0, At);
    // The first colon splits: "u:p:q" gives user "u" and password "p:q".
    const size_t UserEnd = UserInfo.find(':');
    P.User = UserInfo.substr(0, UserEnd);
    if (UserEnd != std::string::npos) P.Pass = UserInfo.substr(UserEnd + 1);
}

}  // namespace

TUrlParts ParseURL(const std::string& URL) {
    TUrlParts P;
    std::string Rest;
    // An empty URL yields all parts empty; false from SplitLeader means Path is already set and
    // there is no authority.
    if (URL.empty() || !SplitLeader(URL, P, Rest)) return P;
    const size_t Slash = Rest.find('/');
    if (Slash != std::string::npos) P.Path = Rest.substr(Slash);
    SplitAuthority(Rest.substr(0, Slash), P);
    return P;
}

void ParseURL(const std::string& URL, std::string& Proto, std::string& User, std::string& Pass,
              std::string& Host, std::string& Port, std::string& Path) {
    TUrlParts P = ParseURL(URL);
    Proto = std::move(P.Proto);
    User = std::move(P.User);
    Pass = std::move(P.Pass);
    Host = std::move(P.Host);
    Port = std::move(P.Port);
    Path = std::move(P.Path);
}

std::string DocNameFromPath(const std::string& Path) {
    if (Path.empty() || Path == "/") return "document.htm";
    std::string Name = Path;
    if (Name.back() == '/') Name.pop_back();
    const size_t Slash = Name.rfind('/');
    if (Slash != std::string::npos) Name.erase(0, Slash + 1);
    Name.resize(std::min<size_t>(Name.size(), 255));
    if (const size_t Query = Name.find('?'); Query != std::string::npos) Name.resize(Query);
    return Name;
}

std::string FormatHttpDate(double DateTime) {
    static const char DayNames[] = "MonTueWedThuFriSatSun";
    static const char MonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // Keep to the years 1..9999 that the date type can name; anything else (NaN included) would
    // overflow the integer conversions below.
    constexpr double FirstDay = -693593.0, LastDay = 2958465.99999;
    if (!(DateTime >= FirstDay)) DateTime = FirstDay;
    if (DateTime > LastDay) DateTime = LastDay;

    // Days is truncated toward zero and the time is the absolute fraction, so a negative value
    // counts its time forward from that day's midnight: -1.25 is 29 December 1899 06:00:00.
    int64_t Days = static_cast<int64_t>(std::trunc(DateTime));
    int64_t Ms = std::llround(std::fabs(DateTime - std::trunc(DateTime)) * 86400000.0);
    if (Ms >= 86400000) {  // rounding reached midnight
        Ms -= 86400000;
        // Midnight moves one day away from zero: 0.9999999999 gives day 1 at 00:00:00, and
        // -1.9999999999 gives day -2.
        Days += DateTime < 0 ? -1 : 1;
    }
    using namespace std::chrono;
    constexpr int64_t UnixEpochDay = 25569;  // 1 January 1970 in this day count
    const year_month_day Date{sys_days{days{Days - UnixEpochDay}}};
    const int64_t Seconds = Ms / 1000;
    // A floored modulo keeps the weekday right for days before the epoch of the count.
    const int64_t Weekday = ((Days - 2) % 7 + 7) % 7;

    // Day 0 was a Saturday: (0 - 2) floored mod 7 is 5, the sixth name "Sat"; day 25569 gives 3,
    // "Thu".
    return std::string(DayNames + 3 * Weekday, 3) + ", " +
           Format("%2.2d %s %4.4d %2.2d:%2.2d:%2.2d", static_cast<int>(unsigned(Date.day())),
                  std::string(MonthNames + 3 * (unsigned(Date.month()) - 1), 3).c_str(),
                  static_cast<int>(Date.year()), static_cast<int>(Seconds / 3600),
                  static_cast<int>(Seconds / 60 % 60), static_cast<int>(Seconds % 60));
}

std::string Base64Encode(const std::string& S) {
    static const char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string Out;
    Out.reserve((S.size() + 2) / 3 * 4);
    for (size_t I = 0; I < S.size(); I += 3) {
        // Missing bytes enter the 24-bit group as zeros, and K <= N emits N + 1 characters before
        // the "=" padding: "Ma" is 0x4D6100, giving "TWE=".
        const size_t N = std::min<size_t>(3, S.size() - I);
        uint32_t Group = 0;
        for (size_t K = 0; K < 3; ++K)
            Group = Group << 8 | (K < N ? static_cast<unsigned char>(S[I + K]) : 0u);
        for (size_t K = 0; K < 4; ++K)
            Out += K <= N ? Alphabet[(Group >> (18 - 6 * K)) & 0x3F] : '=';
    }
    return Out;
}

int LastPos(const std::string& Sub, const std::string& S) {
    if (Sub.empty()) return 0;
    const size_t P = S.rfind(Sub);
    return P == std::string::npos ? 0 : static_cast<int>(P) + 1;
}

void ReplaceExt(std::string& Name, const std::string& Ext) {
    const int P = LastPos(".", Name);
    // P counts from 1, so the first P bytes end with the dot: "a.txt" with "htm" gives "a.htm".
    // The last dot anywhere in Name counts, even one in a folder name.
    if (P > 0)
        Name = Name.substr(0, static_cast<size_t>(P)) + Ext;
    else
        Name += "." + Ext;
}

std::string ExtractFileExt(const std::string& Name) {
    // A "\" or ":" after the last dot means the dot is not the file's: "C:\x.d\f" gives empty, and
    // "a.tar.gz" gives ".gz".
    const size_t P = Name.find_last_of(".\\:");
    return P != std::string::npos && Name[P] == '.' ? Name.substr(P) : std::string();
}

std::string UrlScheme(const std::string& Reference) {
    const size_t Colon = Reference.find(':');
    if (Colon == std::string::npos || Colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(Reference[0])))
        return {};
    for (size_t I = 1; I < Colon; ++I) {
        const auto C = static_cast<unsigned char>(Reference[I]);
        if (!std::isalnum(C) && C != '+' && C != '-' && C != '.') return {};
    }
    // "name:digits" up to a slash or the end is a host and its port, as servers mean it.
    const size_t End = std::min(Reference.find('/', Colon), Reference.size());
    // Traced: "localhost:8080/a" has only digits between the colon and the slash, so it names no
    // scheme. "http:" and "a:/x" have nothing there and keep their scheme.
    const bool PortFollows =
        End > Colon + 1 && std::all_of(Reference.begin() + static_cast<std::ptrdiff_t>(Colon) + 1,
                                       Reference.begin() + static_cast<std::ptrdiff_t>(End),
                                       [](unsigned char C) { return std::isdigit(C); });
    return PortFollows ? std::string() : Reference.substr(0, Colon);
}

std::string RemoveDotSegments(const std::string& Path) {
    std::string In = Path, Out;
    // Removes the last "/segment" of Out, or all of Out when it has no slash; this is how "/.."
    // climbs and why it stops at the root.
    auto DropLastSegment = [&Out] {
        const size_t Slash = Out.rfind('/');
        Out.erase(Slash == std::string::npos ? 0 : Slash);
    };
    while (!In.empty()) {
        if (In.compare(0, 3, "../") == 0) {
            In.erase(0, 3);
        } else if (In.compare(0, 2, "./") == 0) {
            In.erase(0, 2);
        } else if (In.compare(0, 3, "/./") == 0) {
            In.erase(0, 2);
        } else if (In == "/.") {
            In = "/";
        } else if (In.compare(0, 4, "/../") == 0) {
            // Erasing one byte fewer than the match keeps the slash: "/a/../c" continues as "/c"
            // once "/a" is dropped from Out.
            In.erase(0, 3);
            DropLastSegment();
        } else if (In == "/..") {
            In = "/";
            DropLastSegment();
        } else if (In == "." || In == "..") {
            In.clear();
        } else {
            const size_t Next = In.find('/', 1);
            const size_t Len = Next == std::string::npos ? In.size() : Next;
            Out.append(In, 0, Len);
            In.erase(0, Len);
        }
    }
    return Out;
}

std::string ResolveRelativePath(const std::string& BasePath, const std::string& Reference) {
    const std::string Ref = Reference.substr(0, Reference.find('#'));
    const std::string Base = BasePath.empty() ? "/" : BasePath;
    const std::string BaseNoQuery = Base.substr(0, Base.find('?'));
    if (Ref.empty()) return Base;
    if (Ref[0] == '?') return BaseNoQuery + Ref;
    const size_t QueryAt = Ref.find('?');
    const std::string RefPath = Ref.substr(0, QueryAt);
    const std::string Query = QueryAt == std::string::npos ? "" : Ref.substr(QueryAt);
    // Keeps the base up to and including its last slash; with no slash, npos + 1 wraps to 0 and
    // nothing is kept. Traced: base "/a/b.htm?x" and ref "../c.htm?y" merge to "/a/../c.htm" and
    // return "/c.htm?y".
    std::string Merged = BaseNoQuery.substr(0, BaseNoQuery.rfind('/') + 1);
    Merged += RefPath;
    return RemoveDotSegments(Merged) + Query;
}

bool IsPortNumber(const std::string& Port) {
    if (Port.empty()) return false;
    int32_t Value = 0;
    for (const char C : Port) {
        if (!std::isdigit(static_cast<unsigned char>(C))) return false;
        // Checking after each digit keeps Value at most 655359, so it cannot overflow; leading
        // zeros pass ("0080" is 80) and "0" fails the final test.
        Value = Value * 10 + (C - '0');
        if (Value > 65535) return false;
    }
    return Value >= 1;
}

bool IsPlainHostName(const std::string& Host) {
    return std::none_of(Host.begin(), Host.end(), [](char Ch) {
        const auto C = static_cast<unsigned char>(Ch);
        return C <= 0x20 || C == 0x7F;
    });
}

std::string Printable(const std::string& Text, size_t Max) {
    std::string Out = Text.substr(0, Max);
    for (char& Ch : Out)
        if (const auto C = static_cast<unsigned char>(Ch); C < 0x20 || C >= 0x7F) Ch = '?';
    return Text.size() > Max ? Out + "..." : Out;
}

std::string EncodeRequestTarget(const std::string& Target) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string Out;
    Out.reserve(Target.size());
    for (const char Ch : Target) {
        const auto C = static_cast<unsigned char>(Ch);
        // An escaped byte becomes "%" and two upper-case hex digits: a space is "%20", 0xE9 is
        // "%E9". A "%" already there is left as it is, so existing escapes are not encoded twice.
        if (C <= 0x20 || C >= 0x7F || C == '"' || C == '<' || C == '>') {
            Out += '%';
            Out += Hex[C >> 4];
            Out += Hex[C & 0x0F];
        } else {
            Out += Ch;
        }
    }
    return Out;
}
