#include "app/documents/CopyFormat.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// The first line of every copy; a file without it is no copy of ours. Copies of the first format
// had a checksum of the body alone: they read as damaged and are fetched again.
constexpr std::string_view Magic = "Kelvara offline copy 2\n";
constexpr std::string_view ChecksumName = "CRC-32: ";
constexpr size_t MaxUrlBytes = 16 * 1024;
constexpr size_t MaxFieldBytes = 1024;

// CRC-32: it only has to catch a copy spoiled or altered on disk, not one forged, and it is paid
// on every showing from a copy; it runs several times faster than a cryptographic hash.
uint32_t Checksum(std::string_view Covered, std::string_view Body) {
    uLong Crc = crc32_z(0, nullptr, 0);
    Crc = crc32_z(Crc, reinterpret_cast<const Bytef*>(Covered.data()), Covered.size());
    Crc = crc32_z(Crc, reinterpret_cast<const Bytef*>(Body.data()), Body.size());
    return static_cast<uint32_t>(Crc);
}

// A value that can stand on one line of the copy's header, and later of a request's.
bool IsOneLine(std::string_view Value, size_t Longest) {
    return Value.size() <= Longest && std::none_of(Value.begin(), Value.end(), [](char C) {
               const auto U = static_cast<unsigned char>(C);
               return U < 0x20 || U == 0x7F;
           });
}

std::string OneLineOrNothing(const std::string& Value) {
    return IsOneLine(Value, MaxFieldBytes) ? Value : std::string();
}

// Reads the line "Name: value\n" at At, moving At past it; only a value that could have been
// written.
std::optional<std::string> TakeLine(std::string_view Header, size_t& At, std::string_view Name,
                                    size_t Longest = MaxFieldBytes) {
    const size_t End = Header.find('\n', At);
    if (End == std::string_view::npos) return std::nullopt;
    const std::string_view Line = Header.substr(At, End - At);
    if (Line.size() < Name.size() + 2 || Line.substr(0, Name.size()) != Name ||
        Line.substr(Name.size(), 2) != ": " || !IsOneLine(Line.substr(Name.size() + 2), Longest))
        return std::nullopt;
    At = End + 1;
    return std::string(Line.substr(Name.size() + 2));
}

// Only the forms the copies are written in: decimal digits without a leading zero, and eight
// lower-case hexadecimal digits.
template <class T>
std::optional<T> Number(std::string_view Text, int Base) {
    T Value = 0;
    const bool Digits = std::all_of(Text.begin(), Text.end(), [Base](char C) {
        return (C >= '0' && C <= '9') || (Base == 16 && C >= 'a' && C <= 'f');
    });
    if (Text.empty() || !Digits || (Base == 10 && Text.size() > 1 && Text[0] == '0'))
        return std::nullopt;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, Base);
    if (Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
    return Value;
}

// When the copy was saved, always written in UTC to the second: "2025-03-12T14:02:00Z".
QDateTime SavedTime(const std::string& Text) {
    if (Text.size() != 20 || Text[10] != 'T' || Text.back() != 'Z') return {};
    return QDateTime::fromString(QString::fromStdString(Text), Qt::ISODate);
}

}  // namespace

std::optional<std::string> SerializeCopy(const TOfflineCopy& Copy) {
    if (!IsOneLine(Copy.Url, MaxUrlBytes)) return std::nullopt;
    std::string Data(Magic);
    Data += "URL: " + Copy.Url + "\n";
    Data += "Last-Modified: " + OneLineOrNothing(Copy.LastModified) + "\n";
    Data += "ETag: " + OneLineOrNothing(Copy.ETag) + "\n";
    Data += "Date: " + OneLineOrNothing(Copy.Date) + "\n";
    Data += "Saved: " + Copy.Saved.toUTC().toString(Qt::ISODate).toStdString() + "\n";
    Data += "Size: " + std::to_string(Copy.Body.size()) + "\n";
    char Sum[9];
    std::snprintf(Sum, sizeof Sum, "%08x", unsigned(Checksum(Data, Copy.Body)));
    Data += std::string(ChecksumName) + Sum + "\n\n";
    return Data + Copy.Body;
}

std::optional<TCopyHeader> ParseCopyHeader(std::string_view Data, const std::string& Url) {
    if (Data.substr(0, Magic.size()) != Magic) return std::nullopt;
    const size_t End = Data.find("\n\n", Magic.size() - 1);
    if (End == std::string_view::npos || End + 2 > MaxCopyHeaderBytes) return std::nullopt;
    const std::string_view Header = Data.substr(0, End + 1);
    TCopyHeader Parsed;
    size_t At = Magic.size();
    const auto CopyUrl = TakeLine(Header, At, "URL", MaxUrlBytes);
    const auto LastModified = TakeLine(Header, At, "Last-Modified");
    const auto ETag = TakeLine(Header, At, "ETag");
    const auto Date = TakeLine(Header, At, "Date");
    const auto Saved = TakeLine(Header, At, "Saved");
    const auto Size = TakeLine(Header, At, "Size");
    const auto Sum = TakeLine(Header, At, "CRC-32");
    if (!CopyUrl || *CopyUrl != Url || !LastModified || !ETag || !Date || !Saved || !Size || !Sum ||
        At != Header.size() || Sum->size() != 8)
        return std::nullopt;
    const auto BodySize = Number<uint64_t>(*Size, 10);
    const auto Checksum = Number<uint32_t>(*Sum, 16);
    Parsed.Fields = {Url, *LastModified, *ETag, *Date, SavedTime(*Saved), {}};
    if (!BodySize || !Checksum || !Parsed.Fields.Saved.isValid()) return std::nullopt;
    Parsed.Length = End + 2;
    Parsed.BodySize = *BodySize;
    Parsed.Checksum = *Checksum;
    return Parsed;
}

bool CopyChecksumMatches(const TCopyHeader& Header, std::string_view HeaderBytes,
                         std::string_view Body) {
    // Everything before the checksum's own line: its line and the empty one after it are fixed.
    const size_t Covered = Header.Length - (ChecksumName.size() + 8 + 2);
    return HeaderBytes.size() >= Header.Length && Body.size() == Header.BodySize &&
           Checksum(HeaderBytes.substr(0, Covered), Body) == Header.Checksum;
}
