/*
 * Gathers the player's content for one console from RetroArch's playlist folder. ContentForConsole
 * lists the folder's readable .lpl files in name order, reads each through ReadSmallFile and hands
 * its bytes to ParsePlaylist, which picks the JSON or the six-line form by the first non-blank
 * character. A file named for one of the console's systems gives all its entries; any other file
 * gives only entries whose db_name names such a system. The first entry seen for a content path
 * wins, and files that fail to read or parse go to Skipped.
 */
#include "app/emulators/RetroArchPlaylists.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <array>
#include <set>

#include "app/emulators/RetroArchFile.h"

namespace {

// A playlist of every game the player owns stays well under this; a bigger file is not one.
constexpr size_t KPlaylistLimit = 64 * 1024 * 1024;
// Cap on the playlist files read: they come in name order, so the files past this many by name are
// never opened.
constexpr int KMostPlaylists = 4096;

// A missing key or a value that is not a string gives an empty string.
std::string Field(const QJsonObject& Item, const char* Key) {
    return Item.value(QLatin1String(Key)).toString().toStdString();
}

// Gives nullopt only when the bytes are not a JSON object holding an "items" array; items that are
// not objects, or that have an empty path, are dropped, so an array with nothing usable gives an
// empty list instead.
std::optional<std::vector<TPlaylistEntry>> JsonPlaylist(std::string_view Bytes) {
    QJsonParseError Error{};
    const QJsonDocument Document = QJsonDocument::fromJson(
        QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size())), &Error);
    if (Error.error != QJsonParseError::NoError || !Document.isObject()) return std::nullopt;
    const QJsonValue Items = Document.object().value(QLatin1String("items"));
    if (!Items.isArray()) return std::nullopt;
    std::vector<TPlaylistEntry> Entries;
    for (const QJsonValue& Value : Items.toArray()) {
        if (!Value.isObject()) continue;
        const QJsonObject Item = Value.toObject();
        TPlaylistEntry Entry{Field(Item, "path"), Field(Item, "label"), Field(Item, "core_path"),
                             Field(Item, "core_name"), Field(Item, "db_name")};
        if (!Entry.Path.empty()) Entries.push_back(std::move(Entry));
    }
    return Entries;
}

// Path, label, core path, core name, crc, db name: six lines an entry, a last one maybe short.
std::vector<TPlaylistEntry> OlderPlaylist(std::string_view Bytes) {
    // A newline ends a line and one trailing '\r' is cut for CRLF files; a final newline adds no
    // empty line, because Bytes is then empty: "a\nb\n" gives "a", "b".
    std::vector<std::string> Lines;
    while (!Bytes.empty()) {
        const size_t End = Bytes.find('\n');
        std::string_view Line = Bytes.substr(0, End);
        if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
        Lines.emplace_back(Line);
        if (End == std::string_view::npos) break;
        Bytes.remove_prefix(End + 1);
    }
    std::vector<TPlaylistEntry> Entries;
    for (size_t K = 0; K + 6 <= Lines.size(); K += 6) {
        TPlaylistEntry Entry{Lines[K], Lines[K + 1], Lines[K + 2], Lines[K + 3], Lines[K + 5]};
        if (!Entry.Path.empty()) Entries.push_back(std::move(Entry));
    }
    return Entries;
}

// An optional ".lpl" is cut before an exact, case-sensitive comparison, so the file name "Sega -
// Saturn.lpl" and a db_name of "Sega - Saturn" both name "Sega - Saturn".
bool NamesSystem(std::string_view DbName, std::string_view System) {
    if (DbName.size() >= 4 && DbName.substr(DbName.size() - 4) == ".lpl") DbName.remove_suffix(4);
    return DbName == System;
}

// The systems whose content takes Console's codes: the GameBoy's run Game Boy Color games too.
std::vector<std::string> SystemsOf(TCodeGrammar Console) {
    std::vector<std::string> Systems{std::string(RetroArchSystemName(Console))};
    if (Console == TCodeGrammar::GameBoy) Systems.push_back("Nintendo - Game Boy Color");
    return Systems;
}

}  // namespace

// Console's enum value must be 0 to 3, since it indexes KNames directly.
std::string_view RetroArchSystemName(TCodeGrammar Console) {
    static constexpr std::array<std::string_view, 4> KNames{
        "Nintendo - Game Boy", "Nintendo - Nintendo 64", "Sony - PlayStation", "Sega - Saturn"};
    return KNames[static_cast<size_t>(Console)];
}

std::optional<std::vector<TPlaylistEntry>> ParsePlaylist(std::string_view Bytes) {
    // Empty or all-blank bytes are an empty playlist rather than an error. Anything not starting
    // with '{' is read as the older form, which never fails, so nullopt comes only from bad JSON.
    const size_t First = Bytes.find_first_not_of(" \t\r\n");
    if (First == std::string_view::npos) return std::vector<TPlaylistEntry>{};
    if (Bytes[First] == '{') return JsonPlaylist(Bytes);
    return OlderPlaylist(Bytes);
}

TConsoleContent ContentForConsole(const std::string& Folder, TCodeGrammar Console) {
    TConsoleContent Content;
    const QDir Dir(QString::fromStdString(Folder));
    if (!Dir.exists()) {
        Content.Error = Folder + ": " + "the playlist folder does not exist";
        return Content;
    }
    const QStringList Names =
        Dir.entryList({QStringLiteral("*.lpl")}, QDir::Files | QDir::Readable, QDir::Name);
    const std::vector<std::string> Systems = SystemsOf(Console);
    // Content paths already taken; with the name order of Names, the first playlist by name that
    // lists a path keeps its entry.
    std::set<std::string> Paths;
    int Count = 0;
    for (const QString& Name : Names) {
        if (++Count > KMostPlaylists) break;
        const std::string File = Folder + "/" + Name.toStdString();
        const TFileRead Read = ReadSmallFile(File, KPlaylistLimit);
        std::optional<std::vector<TPlaylistEntry>> Entries;
        if (Read.Error.empty()) Entries = ParsePlaylist(Read.Bytes);
        if (!Entries) {
            // A read failure already carries its own message; only a parse failure gets "FILE: not
            // a playlist".
            Content.Skipped.push_back(Read.Error.empty() ? File + ": not a playlist" : Read.Error);
            continue;
        }
        const auto Named = [&](std::string_view Text) {
            return std::any_of(Systems.begin(), Systems.end(),
                               [&](const std::string& System) { return NamesSystem(Text, System); });
        };
        // The file is itself the system's playlist, so its entries are kept whatever their db_name
        // says.
        const bool Whole = Named(Name.toStdString());
        for (TPlaylistEntry& Entry : *Entries) {
            if (!Whole && !Named(Entry.DbName)) continue;
            if (Paths.insert(Entry.Path).second) Content.Entries.push_back(std::move(Entry));
        }
    }
    return Content;
}
