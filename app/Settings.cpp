/*
 * Reads and writes the program's INI-style settings file, driven by the table Keys, which maps
 * each section and key name to a TSettings member pointer. ReadSettingsText walks the lines,
 * tracks the current section, and checks each key's value through SettingProblem. A bad or
 * repeated line is reported as "name:line: why" and the built-in value stays in place.
 * SettingsText writes the same table back in Sections order. WriteSettingsFile makes the folder
 * and writes the text owner-only through WriteWholeFile.
 */
#include "app/Settings.h"

#include <fcntl.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "app/BaseUrls.h"
#include "app/ProxyChoice.h"
#include "app/SavedPlace.h"
#include "app/WholeFile.h"
#include "core/Exception.h"
#include "core/Text.h"

namespace {

// Far above three URLs: a longer file is no settings file of ours, and is not read whole.
constexpr std::streamsize MaxFileBytes = 64 * 1024;

// One row of the table: the section header as written, with its brackets, the key name, and the
// TSettings string member the value is read into and written from.
struct TKey {
    const char* Section;
    const char* Name;
    std::string TSettings::*Value;
};

// The row order is the order keys are written within a section. Each row's position is also the
// index of its slot in ReadSettingsText's SeenOn.
const TKey Keys[] = {
    {"[General]", "ListServer", &TSettings::ListServer},
    {"[General]", "ClubSite", &TSettings::ClubSite},
    {"[General]", "Proxy", &TSettings::Proxy},
    {"[Windows]", "CodeBrowser", &TSettings::CodeBrowserPlace},
    {"[Windows]", "News", &TSettings::NewsPlace},
    {"[Windows]", "Zoom", &TSettings::Zoom},
    {"[Export]", "Folder", &TSettings::ExportFolder},
};

// The sections in the order they are written; only [General] is written when it holds nothing.
const char* const Sections[] = {"[General]", "[Windows]", "[Export]"};

const TKey* FindKey(const std::string& Section, const std::string& Name) {
    for (const TKey& K : Keys)
        if (Section == K.Section && Name == K.Name) return &K;
    return nullptr;
}

// "A, B and C": the keys of Section, for the message on an unknown one.
std::string KeysOf(const std::string& Section) {
    std::vector<std::string> Names;
    for (const TKey& K : Keys)
        if (Section == K.Section) Names.push_back(K.Name);
    std::string Text;
    // Joins the names with ", " and " and " before the last. For [General] this gives "ListServer,
    // ClubSite and Proxy", and for a section with one key, just that name.
    for (size_t I = 0; I < Names.size(); ++I)
        Text += (I == 0 ? "" : I + 1 == Names.size() ? " and " : ", ") + Names[I];
    return Text;
}

bool IsOurSection(const std::string& Section) {
    for (const char* Ours : Sections)
        if (Section == Ours) return true;
    return false;
}

}  // namespace

std::string ShownInMessage(const std::string& Value) {
    std::string Out = "\"";
    for (const unsigned char C : Value) {
        // Control bytes and DEL are shown as \xNN, so a stray byte in a value cannot break the
        // message line. Bytes from 0x80 up are passed through unchanged.
        if (C < ' ' || C == 0x7F) {
            char Hex[5];
            // Hex has room for the four characters of "\x1F" plus the terminating NUL.
            std::snprintf(Hex, sizeof Hex, "\\x%02X", C);
            Out += Hex;
        } else {
            Out += static_cast<char>(C);
        }
    }
    return Out + "\"";
}

std::string SettingsFilePath(const QProcessEnvironment& Environment) {
    QString Base = Environment.value("XDG_CONFIG_HOME");
    // An XDG_CONFIG_HOME that is unset, empty or relative is ignored in favour of $HOME/.config.
    if (!QDir::isAbsolutePath(Base)) Base = Environment.value("HOME") + "/.config";
    return (Base + "/kelvara/kelvara.conf").toStdString();
}

std::string SettingProblem(const std::string& Key, const std::string& Value) {
    // Returns an empty string when Value is acceptable, else the reason it is not. An empty value
    // passes for every key except Proxy, which must be "system", "none" or pass ProxyUrlProblem.
    if (Key == "CodeBrowser" || Key == "News") {
        if (Value.empty() || ParsePlace(Value)) return {};
        return ShownInMessage(Value) + " is no window place (LEFT,TOP,WIDTH,HEIGHT[,maximised])";
    }
    if (Key == "Zoom") {
        if (Value.empty() || ParseZoom(Value)) return {};
        return ShownInMessage(Value) + " is no zoom (a whole number from " +
               std::to_string(MinZoom) + " to " + std::to_string(MaxZoom) + ")";
    }
    if (Key == "Folder") {
        if (Value.empty() || Value.front() == '/') return {};
        return ShownInMessage(Value) + " is no absolute folder path";
    }
    if (Key == "Proxy") {
        if (Value == "system" || Value == "none") return {};
        return ProxyUrlProblem(Value);
    }
    // ListServer and ClubSite reach this point, as does any other key name, and must be base URLs.
    if (Value.empty() || IsBaseUrl(Value)) return {};
    return ShownInMessage(Value) + " is not an absolute http or https URL ending in \"/\"";
}

std::string SettingsText(const TSettings& Settings) {
    std::string Text;
    for (const std::string Section : Sections) {
        std::string Lines;
        // [General] is always written, even when empty. The other sections appear only if one of
        // their keys holds a value, and then every one of their keys is written, the empty ones
        // included.
        bool Holds = Section == "[General]";  // the others only once they remember something
        for (const TKey& K : Keys) {
            if (Section != K.Section) continue;
            Lines += std::string(K.Name) + "=" + Settings.*K.Value + "\n";
            Holds = Holds || !(Settings.*K.Value).empty();
        }
        if (Holds) Text += Section + "\n" + Lines;
    }
    return Text;
}

TSettings ReadSettingsText(const std::string& Text, const std::string& Name,
                           std::vector<std::string>& Problems) {
    TSettings Settings;
    // Keys before any header count as [General]'s, as they do in QSettings.
    std::string Section = "[General]";  // keys before any section are General's, as QSettings has them
    // Each slot holds the line a key was first met on. Line numbers start at 1, so 0 means "not
    // yet seen".
    std::vector<int> SeenOn(std::size(Keys), 0);
    std::istringstream Lines(Text);
    std::string Line;
    for (int Number = 1; std::getline(Lines, Line); ++Number) {
        const auto Problem = [&](const std::string& What) {
            Problems.push_back(Name + ":" + std::to_string(Number) + ": " + What);
        };
        // Drops the carriage return of a CRLF file before trimming, so that such a file reads the
        // same.
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        const std::string T = TrimBlanks(Line);
        if (T.empty() || T[0] == ';' || T[0] == '#') continue;
        if (T[0] == '[') {
            // A malformed header leaves the current section unchanged, so the lines after it are
            // judged as still belonging to the previous section.
            if (T.back() != ']') {
                Problem(ShownInMessage(T.substr(0, 80)) + " is no section header");
                continue;
            }
            Section = T;
            continue;
        }
        // Lines under any section not in Sections are skipped without a word, so another program's
        // keys in a shared file raise no problem.
        if (!IsOurSection(Section)) continue;  // another program's section: not ours to judge
        const size_t Equals = T.find('=');
        if (Equals == std::string::npos) {
            Problem(ShownInMessage(T.substr(0, 80)) + " is no setting (KEY=VALUE)");
            continue;
        }
        const std::string Key = TrimBlanks(T.substr(0, Equals));
        const std::string Value = TrimBlanks(T.substr(Equals + 1));
        const TKey* K = FindKey(Section, Key);
        if (!K) {
            Problem("unknown key " + ShownInMessage(Key.substr(0, 80)) + " (the keys are " +
                    KeysOf(Section) + ")");
            continue;
        }
        // The pointer difference from the start of Keys gives the row's index into SeenOn.
        int& Seen = SeenOn[static_cast<size_t>(K - Keys)];
        if (Seen) {
            Problem(Key + " is given a second time (first on line " + std::to_string(Seen) + ")");
            continue;
        }
        // The line is recorded before the value is judged, so a second occurrence is refused even
        // when the first one held a bad value.
        Seen = Number;
        if (const std::string Why = SettingProblem(Key, Value); !Why.empty()) {
            Problem(Key + ": " + Why + "; the built-in value is used");
            continue;
        }
        Settings.*K->Value = Value;
    }
    return Settings;
}

TSettings ReadSettingsFile(const std::string& Path, std::vector<std::string>& Problems) {
    std::ifstream File(Path, std::ios::binary);
    if (!File) {
        // A missing file is not a problem: the built-in values are used as they are.
        if (errno == ENOENT) return {};
        Problems.push_back(Path + ": cannot be read: " + SystemReason(errno));
        return {};
    }
    // One byte more than the limit is asked for. Getting that extra byte is how a file over 64 KiB
    // is told apart from one of exactly 64 KiB.
    std::string Text(MaxFileBytes + 1, '\0');
    File.read(Text.data(), MaxFileBytes + 1);
    if (File.bad()) {
        Problems.push_back(Path + ": cannot be read");
        return {};
    }
    Text.resize(static_cast<size_t>(File.gcount()));
    if (Text.size() > static_cast<size_t>(MaxFileBytes)) {
        Problems.push_back(Path + ": longer than 64 KiB, so no settings file: not read");
        return {};
    }
    return ReadSettingsText(Text, Path, Problems);
}

void WriteSettingsFile(const std::string& Path, const TSettings& Settings) {
    const auto Fail = [&Path](const std::string& Why) {
        throw Exception("Cannot save the settings to " + Path + ": " + Why);
    };
    const QString Folder = QFileInfo(QString::fromStdString(Path)).path();
    if (!QDir().mkpath(Folder)) Fail("cannot make the folder " + Folder.toStdString());
    // The folder is opened once and the file is written relative to that descriptor, so the write
    // goes into the folder just made.
    const TFd Dir(open(Folder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Dir.Valid()) Fail(SystemReason(errno));
    // Owner-only: the file may hold the proxy's password.
    const TWholeFileWrite Write = WriteWholeFile(
        Dir.Get(), QFileInfo(QString::fromStdString(Path)).fileName().toStdString(),
        SettingsText(Settings), 0600);
    if (Write.Error) Fail(SystemReason(Write.Error));
}
