#include "app/documents/OfflineCopies.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/documents/CopyFolder.h"
#include "app/documents/CopyFormat.h"
#include "app/documents/DocumentDownloads.h"

namespace {

namespace fs = std::filesystem;

constexpr char Suffix[] = ".copy";

std::string Sha256Hex(const std::string& Bytes) {
    return QCryptographicHash::hash(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string NameOf(const std::string& Url) {
    return Sha256Hex(Url) + Suffix;
}

// A name NameOf gives: 64 lower-case hex digits and the suffix.
bool IsCopyName(std::string_view Name) {
    const size_t Digits = 64;
    return Name.size() == Digits + std::size(Suffix) - 1 && Name.ends_with(Suffix) &&
           std::all_of(Name.begin(), Name.begin() + Digits,
                       [](char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'); });
}

// The copy of Url in File, which is a regular file of Size bytes, if it is whole. The header is
// read first, in small pieces, and the body only when the header's size is the file's: never
// more than Largest bytes, nor more than the header says the copy has.
std::optional<TOfflineCopy> ReadCopy(int File, int64_t Size, const std::string& Url,
                                     int64_t Largest) {
    if (Size > Largest) return std::nullopt;
    constexpr size_t Piece = 512;
    std::string Data;
    while (Data.find("\n\n") == std::string::npos) {
        const size_t Next = std::min(Piece, size_t(Size) - Data.size());
        if (Next == 0 || Data.size() >= MaxCopyHeaderBytes ||
            !TCopyFolder::ReadExactly(File, Data, Next))
            return std::nullopt;
    }
    const std::optional<TCopyHeader> Header = ParseCopyHeader(Data, Url);
    if (!Header || Header->BodySize != uint64_t(Size) - Header->Length ||
        !TCopyFolder::ReadExactly(File, Data, size_t(Size) - Data.size()))
        return std::nullopt;
    const std::string_view Body = std::string_view(Data).substr(Header->Length);
    if (!CopyChecksumMatches(*Header, Data, Body)) return std::nullopt;
    TOfflineCopy Copy = Header->Fields;
    Copy.Checksum = Header->Checksum;
    Data.erase(0, Header->Length);
    Copy.Body = std::move(Data);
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
    return FFolder + "/" + QString::fromLatin1(NameOf(Url));
}

std::string TOfflineCopies::FolderPath() const {
    return QFile::encodeName(FFolder).toStdString();
}

// The largest file that can be a copy: no copy larger than the cap is kept, and no document
// larger than a download takes.
int64_t TOfflineCopies::LargestFile() const {
    return std::min(FMaxBytes, int64_t(MaxCopyHeaderBytes) + TDocumentDownloads::MaxDocumentBytes);
}

std::optional<TOfflineCopy> TOfflineCopies::Find(const std::string& Url) {
    if (FFolder.isEmpty()) return std::nullopt;
    const TCopyFolder Folder(FolderPath(), TCopyFolder::Existing);
    if (!Folder.Open()) return std::nullopt;
    const std::string Name = NameOf(Url);
    const TCopyFolder::TRegularFile File = Folder.OpenRegular(Name);
    std::optional<TOfflineCopy> Copy;
    if (File.Fd.Valid()) Copy = ReadCopy(File.Fd.Get(), File.Size, Url, LargestFile());
    if (!Copy) {
        if (File.Fd.Valid()) Folder.Remove(Name);
        if (File.Fd.Valid() || File.Other) FKnownBytes = -1;
        return std::nullopt;
    }
    Folder.Touch(Name);
    return Copy;
}

void TOfflineCopies::Touch(const std::string& Url) const {
    if (FFolder.isEmpty()) return;
    TCopyFolder(FolderPath(), TCopyFolder::Existing).Touch(NameOf(Url));
}

std::string TOfflineCopies::Refusal() const {
    if (FFolder.isEmpty()) return {};
    return TCopyFolder(FolderPath(), TCopyFolder::Existing).Refusal();
}

TKeepResult TOfflineCopies::Keep(const TOfflineCopy& Copy) {
    if (FFolder.isEmpty()) return {TKeepResult::EveryCopy, "There is no folder for offline copies"};
    const std::optional<std::string> Data = SerializeCopy(Copy);
    if (!Data) return {TKeepResult::ThisCopy, "The address is too long to keep a copy of"};
    if (int64_t(Data->size()) > FMaxBytes)
        return {TKeepResult::ThisCopy, "The copy is larger than all offline copies may take"};
    const TCopyFolder Folder(FolderPath(), TCopyFolder::Create);
    const TCopyWriteError Error = Folder.Replace(NameOf(Copy.Url), *Data);
    if (Error.Scope != TCopyWriteError::None)
        return {Error.Scope == TCopyWriteError::EveryCopy ? TKeepResult::EveryCopy
                                                          : TKeepResult::ThisCopy,
                Error.Why};
    if (FKnownBytes >= 0) FKnownBytes += int64_t(Data->size());
    Evict(Folder, PathOf(Copy.Url));
    return {};
}

// The least recently used copies go until the rest fit under the cap; the one just kept stays.
// The writes a crash left behind go at the same look: once a run, and whenever over the cap.
void TOfflineCopies::Evict(const TCopyFolder& Folder, const QString& Kept) {
    if (FKnownBytes >= 0 && FKnownBytes <= FMaxBytes) return;
    Folder.RemoveStaleTemporaries(IsCopyName);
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
        // A link is no copy, whatever it points at: neither counted nor followed.
        if (E.path().extension() != Suffix || !fs::is_regular_file(E.symlink_status(Gone)))
            continue;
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
