#include "app/OfflineCopies.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/DocumentDownloads.h"

namespace {

namespace fs = std::filesystem;

// The first line of every copy; a file without it is no copy of ours.
constexpr char Magic[] = "Kelvara offline copy 1\n";
constexpr char Suffix[] = ".copy";
// The lines before the body: the URL and the server's words. A longer header is no copy of ours,
// and a URL that would make one is not kept.
constexpr size_t MaxHeaderBytes = 64 * 1024;
constexpr size_t MaxUrlBytes = 16 * 1024;
constexpr size_t MaxFieldBytes = 1024;

std::string Sha256Hex(const std::string& Bytes) {
    return QCryptographicHash::hash(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The body's checksum. It only has to catch a copy spoiled on disk, not one forged, and it is
// paid on every showing from a copy: CRC-32 runs several times faster than a cryptographic hash.
std::string BodyChecksum(const std::string& Body) {
    uLong Crc = crc32_z(0, nullptr, 0);
    Crc = crc32_z(Crc, reinterpret_cast<const Bytef*>(Body.data()), Body.size());
    char Hex[9];
    std::snprintf(Hex, sizeof Hex, "%08lx", static_cast<unsigned long>(Crc));
    return Hex;
}

// A value that can stand on one line of the copy's header, and later of a request's.
bool IsOneLine(const std::string& Value, size_t Longest) {
    return Value.size() <= Longest && std::none_of(Value.begin(), Value.end(), [](char C) {
               const auto U = static_cast<unsigned char>(C);
               return U < 0x20 || U == 0x7F;
           });
}

std::string OneLineOrNothing(const std::string& Value) {
    return IsOneLine(Value, MaxFieldBytes) ? Value : std::string();
}

std::string Serialize(const TOfflineCopy& Copy) {
    std::string Data = Magic;
    Data += "URL: " + Copy.Url + "\n";
    Data += "Last-Modified: " + OneLineOrNothing(Copy.LastModified) + "\n";
    Data += "ETag: " + OneLineOrNothing(Copy.ETag) + "\n";
    Data += "Date: " + OneLineOrNothing(Copy.Date) + "\n";
    Data += "Saved: " + Copy.Saved.toUTC().toString(Qt::ISODate).toStdString() + "\n";
    Data += "Size: " + std::to_string(Copy.Body.size()) + "\n";
    Data += "CRC-32: " + BodyChecksum(Copy.Body) + "\n\n";
    return Data + Copy.Body;
}

// The value of "Name: value" among the header's lines, or nothing.
std::optional<std::string> Field(const std::string& Header, const std::string& Name) {
    const std::string Key = "\n" + Name + ": ";
    const size_t At = Header.find(Key);
    if (At == std::string::npos) return std::nullopt;
    const size_t Start = At + Key.size();
    return Header.substr(Start, Header.find('\n', Start) - Start);
}

// The copy in Data, if Data is a whole copy of Url.
std::optional<TOfflineCopy> Parse(const std::string& Url, std::string Data) {
    if (Data.compare(0, sizeof Magic - 1, Magic) != 0) return std::nullopt;
    const size_t HeaderEnd = Data.find("\n\n", sizeof Magic - 2);
    if (HeaderEnd == std::string::npos || HeaderEnd > MaxHeaderBytes) return std::nullopt;
    const std::string Header = Data.substr(sizeof Magic - 2, HeaderEnd + 1 - (sizeof Magic - 2));
    const auto CopyUrl = Field(Header, "URL"), LastModified = Field(Header, "Last-Modified"),
               ETag = Field(Header, "ETag"), Date = Field(Header, "Date"), Saved = Field(Header, "Saved"),
               Size = Field(Header, "Size"), Sum = Field(Header, "CRC-32");
    if (!CopyUrl || *CopyUrl != Url || !LastModified || !ETag || !Date || !Saved || !Size || !Sum)
        return std::nullopt;
    const size_t BodyStart = HeaderEnd + 2;
    if (*Size != std::to_string(Data.size() - BodyStart)) return std::nullopt;
    TOfflineCopy Copy{Url, *LastModified, *ETag, *Date,
                      QDateTime::fromString(QString::fromStdString(*Saved), Qt::ISODate),
                      Data.substr(BodyStart)};
    if (!Copy.Saved.isValid() || BodyChecksum(Copy.Body) != *Sum) return std::nullopt;
    return Copy;
}

}  // namespace

QString TOfflineCopies::DefaultFolder() {
    // The generic cache folder with our own name under it, rather than CacheLocation, which is
    // named after the application object's name and organisation: the copies must be found in
    // the same place by every build and every way of starting the program.
    const QString Cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return Cache.isEmpty() ? QString() : Cache + "/kelvara";
}

TOfflineCopies::TOfflineCopies(QString Folder, int64_t MaxBytes)
    : FFolder(std::move(Folder)), FMaxBytes(MaxBytes) {}

void TOfflineCopies::SetFolder(const QString& Folder) {
    FFolder = Folder;
    FKnownBytes = -1;
}

QString TOfflineCopies::PathOf(const std::string& Url) const {
    return FFolder + "/" + QString::fromLatin1(Sha256Hex(Url)) + Suffix;
}

std::optional<TOfflineCopy> TOfflineCopies::Find(const std::string& Url) {
    if (FFolder.isEmpty()) return std::nullopt;
    QFile File(PathOf(Url));
    if (!File.exists()) return std::nullopt;
    std::optional<TOfflineCopy> Copy;
    // The size is checked before anything is read: a file grown beyond any copy is not read.
    if (File.size() <= int64_t(MaxHeaderBytes) + TDocumentDownloads::MaxDocumentBytes &&
        File.open(QIODevice::ReadOnly))
        Copy = Parse(Url, File.readAll().toStdString());
    File.close();
    if (!Copy) {
        File.remove();
        FKnownBytes = -1;
        return std::nullopt;
    }
    Touch(Url);
    return Copy;
}

void TOfflineCopies::Touch(const std::string& Url) const {
    if (FFolder.isEmpty()) return;
    std::error_code Ignored;
    fs::last_write_time(fs::path(PathOf(Url).toStdString()), fs::file_time_type::clock::now(),
                        Ignored);
}

bool TOfflineCopies::Keep(const TOfflineCopy& Copy) {
    if (FFolder.isEmpty() || !IsOneLine(Copy.Url, MaxUrlBytes)) return false;
    const std::string Data = Serialize(Copy);
    if (int64_t(Data.size()) > FMaxBytes || !QDir().mkpath(FFolder)) return false;
    const QString Path = PathOf(Copy.Url);
    // QSaveFile writes to a temporary file beside the copy and renames it into place on commit:
    // a crash, or another instance reading meanwhile, never sees half a copy.
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly) ||
        File.write(Data.data(), qint64(Data.size())) != qint64(Data.size()) || !File.commit())
        return false;
    if (FKnownBytes >= 0) FKnownBytes += int64_t(Data.size());
    Evict(Path);
    return true;
}

// The least recently used copies go until the rest fit under the cap; the one just kept stays.
void TOfflineCopies::Evict(const QString& Kept) {
    if (FKnownBytes >= 0 && FKnownBytes <= FMaxBytes) return;
    struct TEntry {
        fs::path Path;
        fs::file_time_type Used;
        int64_t Size;
    };
    std::vector<TEntry> Entries;
    int64_t Total = 0;
    std::error_code Error;
    for (const fs::directory_entry& E : fs::directory_iterator(FFolder.toStdString(), Error)) {
        std::error_code Gone;
        if (E.path().extension() != Suffix || !E.is_regular_file(Gone)) continue;
        const auto Size = static_cast<int64_t>(E.file_size(Gone));
        const fs::file_time_type Used = E.last_write_time(Gone);
        if (Gone) continue;  // another instance removed it meanwhile
        Entries.push_back({E.path(), Used, Size});
        Total += Size;
    }
    std::sort(Entries.begin(), Entries.end(),
              [](const TEntry& A, const TEntry& B) { return A.Used < B.Used; });
    const fs::path KeptPath = Kept.toStdString();
    for (const TEntry& E : Entries) {
        if (Total <= FMaxBytes) break;
        if (E.Path == KeptPath) continue;
        std::error_code Ignored;  // removed by another instance is removed all the same
        fs::remove(E.Path, Ignored);
        Total -= E.Size;
    }
    FKnownBytes = Total;
}

QString CopyDateText(const QDateTime& Saved) {
    return Saved.toLocalTime().toString("yyyy-MM-dd HH:mm");
}
