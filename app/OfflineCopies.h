#pragma once
// The offline copies: every list and code page that downloaded whole, kept in the user's cache
// folder so that it can be shown again without the network. One file per URL, named by a hash of
// the URL so that no URL can name a path outside the folder; the body and what the server said of
// it (Last-Modified, ETag) sit in the same file, so that one atomic rename replaces both. Two
// instances of the program share nothing but these files.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

struct TOfflineCopy {
    std::string Url;
    std::string LastModified;  // the server's Last-Modified, empty when it sent none
    std::string ETag;          // the server's ETag, empty when it sent none
    std::string Date;          // the server's Date, empty when it sent none
    QDateTime Saved;           // when the body was downloaded (UTC)
    std::string Body;
};

class TOfflineCopies {
public:
    // What all copies together may take on disk; the least recently used go first beyond it.
    static constexpr int64_t MaxTotalBytes = 200LL * 1024 * 1024;

    // $XDG_CACHE_HOME/kelvara, else ~/.cache/kelvara, whatever the application's name.
    static QString DefaultFolder();

    // Nothing is made on disk before the first copy is kept.
    explicit TOfflineCopies(QString Folder = DefaultFolder(), int64_t MaxBytes = MaxTotalBytes);

    const QString& Folder() const { return FFolder; }
    void SetFolder(const QString& Folder);
    int64_t MaxBytes() const { return FMaxBytes; }

    // The copy of Url, checked whole against its own checksum and size; it counts as used. A copy
    // that cannot be read, or is not whole, is deleted and none is returned, so that it is
    // fetched again and never shown as garbage.
    std::optional<TOfflineCopy> Find(const std::string& Url);
    // Marks the copy of Url as used now (for least-recently-used eviction).
    void Touch(const std::string& Url) const;
    // Keeps Copy in place of any earlier one, through a temporary file renamed into place, then
    // evicts the least recently used copies beyond MaxBytes. A copy that cannot be written is
    // simply not kept (false): the document was shown all the same.
    bool Keep(const TOfflineCopy& Copy);
    // The file that holds the copy of Url.
    QString PathOf(const std::string& Url) const;

private:
    void Evict(const QString& Kept);

    QString FFolder;
    int64_t FMaxBytes;
    // What the copies took at the last look, plus what was kept since; -1 before the first look.
    // Another instance's copies are seen at the next look.
    int64_t FKnownBytes = -1;
};

// A date and time as the status bar shows a copy's: local time, "2025-03-12 14:02".
QString CopyDateText(const QDateTime& Saved);
