#include "app/settings/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/settings/BaseUrls.h"
#include "app/settings/ProxyChoice.h"
#include "app/settings/SavedPlace.h"
#include "app/settings/WholeFile.h"
#include "core/Exception.h"
#include "core/Text.h"

namespace {

// Far above three URLs: a longer file is no settings file of ours, and is not read whole.
constexpr off_t MaxFileBytes = 64 * 1024;

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

struct TKey {
    const char* Section;
    const char* Name;
    std::string TSettings::*Value;
};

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
    for (size_t I = 0; I < Names.size(); ++I)
        Text += (I == 0 ? "" : I + 1 == Names.size() ? " and " : ", ") + Names[I];
    return Text;
}

bool IsOurSection(const std::string& Section) {
    for (const char* Ours : Sections)
        if (Section == Ours) return true;
    return false;
}

// One line of the file as the reader and the writer both see it.
struct TLine {
    enum TKind : uint8_t { Blank, Header, BadHeader, Foreign, NoSetting, Setting };
    TKind Kind = Blank;      // Blank: also a comment; Foreign: a line of another program's section
    int Number = 0;
    std::string Whole;       // the bytes of the line, its end included
    std::string Trimmed;     // without its end, a byte-order mark and blanks around it
    std::string Section;     // the section it stands in ("[General]" before any header)
    std::string Key, Value;  // of a setting, trimmed
    size_t ValueAt = 0;      // where the value starts in Whole
};

// Calls Each for every line of Text. A UTF-8 byte-order mark before the first line is no part of
// its key (Windows editors write one).
template <typename F>
void ScanLines(const std::string& Text, F Each) {
    TLine L;
    L.Section = "[General]";  // keys before any section are General's, as QSettings has them
    for (size_t Pos = 0; Pos < Text.size();) {
        const size_t Next = std::min(Text.find('\n', Pos), Text.size() - 1) + 1;
        L.Whole = Text.substr(Pos, Next - Pos);
        const size_t Skip = Pos == 0 && L.Whole.starts_with(Utf8Mark) ? Utf8Mark.size() : 0;
        Pos = Next;
        ++L.Number;
        std::string Content = L.Whole.substr(0, L.Whole.size() - L.Whole.ends_with('\n'));
        if (Content.ends_with('\r')) Content.pop_back();
        L.Trimmed = TrimBlanks(Content.substr(Skip));
        const size_t Equals = Content.find('=', Skip);
        if (L.Trimmed.empty() || L.Trimmed[0] == ';' || L.Trimmed[0] == '#') {
            L.Kind = TLine::Blank;
        } else if (L.Trimmed[0] == '[') {
            L.Kind = L.Trimmed.back() == ']' ? TLine::Header : TLine::BadHeader;
            if (L.Kind == TLine::Header) L.Section = L.Trimmed;
        } else if (!IsOurSection(L.Section)) {
            L.Kind = TLine::Foreign;  // not ours to judge
        } else if (Equals == std::string::npos) {
            L.Kind = TLine::NoSetting;
        } else {
            L.Kind = TLine::Setting;
            L.Key = TrimBlanks(Content.substr(Skip, Equals - Skip));
            L.Value = TrimBlanks(Content.substr(Equals + 1));
            L.ValueAt = std::min(Content.find_first_not_of(" \t", Equals + 1), Content.size());
        }
        Each(L);
    }
}

// The bytes of a file that may be the settings file, read without ever blocking: a regular file
// only (a link to one is the user's choice), and no more than a settings file can be.
struct TFileBytes {
    enum TOutcome : uint8_t { Read, Missing, Refused };
    TOutcome Outcome = Missing;
    std::string Text;
    std::string Why;  // Refused: the system's reason, or what stands there instead
    bool TooLong = false;
};

std::string KindOf(mode_t Mode) {
    if (S_ISFIFO(Mode)) return "a FIFO";
    if (S_ISSOCK(Mode)) return "a socket";
    if (S_ISCHR(Mode) || S_ISBLK(Mode)) return "a device";
    return "no ordinary file";
}

TFileBytes Refusal(std::string Why, bool TooLong = false) {
    return {TFileBytes::Refused, {}, std::move(Why), TooLong};
}

// What stands at Path instead of a regular file.
TFileBytes RefusalOf(mode_t Mode) {
    if (S_ISDIR(Mode)) return Refusal(SystemReason(EISDIR));
    return Refusal("it is " + KindOf(Mode) + ", not a file");
}

TFileBytes ReadFileBytes(const std::string& Path) {
    const TWholeFileRead File = ReadWholeFile(AT_FDCWD, Path, MaxFileBytes);
    switch (File.Outcome) {
    case TWholeFileRead::Read: return {TFileBytes::Read, File.Bytes, {}, false};
    case TWholeFileRead::Missing: return {};
    case TWholeFileRead::TooLong: return Refusal("longer than 64 KiB, so no settings file", true);
    case TWholeFileRead::NotAFile: return RefusalOf(File.Mode);
    case TWholeFileRead::Failed: break;
    }
    return Refusal(SystemReason(File.Error));
}

}  // namespace

std::string ShownInMessage(const std::string& Value) {
    std::string Out = "\"";
    for (const unsigned char C : Value) {
        if (C < ' ' || C == 0x7F) {
            char Hex[5];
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
    if (!QDir::isAbsolutePath(Base)) Base = Environment.value("HOME") + "/.config";
    return (Base + "/kelvara/kelvara.conf").toStdString();
}

std::string BaseUrlRefusal(const std::string& Url) {
    const std::string Why = BaseUrlProblem(Url);
    if (Why.empty()) return {};
    return ShownInMessage(Url) + " is not an absolute http or https URL ending in \"/\": " + Why;
}

std::string SettingProblem(const std::string& Key, const std::string& Value) {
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
    return Value.empty() ? std::string() : BaseUrlRefusal(Value);
}

std::string SettingsText(const TSettings& Settings) {
    std::string Text;
    for (const std::string Section : Sections) {
        std::string Lines;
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
    std::vector<int> SeenOn(std::size(Keys), 0);
    ScanLines(Text, [&](const TLine& L) {
        const auto Problem = [&](const std::string& What) {
            Problems.push_back(Name + ":" + std::to_string(L.Number) + ": " + What);
        };
        switch (L.Kind) {
        case TLine::Blank:
        case TLine::Header:
        case TLine::Foreign:
            return;
        case TLine::BadHeader:
            return Problem(ShownInMessage(L.Trimmed.substr(0, 80)) + " is no section header");
        case TLine::NoSetting:
            return Problem(ShownInMessage(L.Trimmed.substr(0, 80)) + " is no setting (KEY=VALUE)");
        case TLine::Setting:
            break;
        }
        const TKey* K = FindKey(L.Section, L.Key);
        if (!K)
            return Problem("unknown key " + ShownInMessage(L.Key.substr(0, 80)) +
                           " (the keys are " + KeysOf(L.Section) + ")");
        int& Seen = SeenOn[static_cast<size_t>(K - Keys)];
        if (Seen)
            return Problem(L.Key + " is given a second time (first on line " +
                           std::to_string(Seen) + ")");
        Seen = L.Number;
        if (const std::string Why = SettingProblem(L.Key, L.Value); !Why.empty())
            return Problem(L.Key + ": " + Why + "; the built-in value is used");
        Settings.*K->Value = L.Value;
    });
    return Settings;
}

TSettings ReadSettingsFile(const std::string& Path, std::vector<std::string>& Problems) {
    const TFileBytes File = ReadFileBytes(Path);
    if (File.Outcome == TFileBytes::Refused)
        Problems.push_back(Path + (File.TooLong ? ": " + File.Why + ": not read"
                                                : ": cannot be read: " + File.Why));
    if (File.Outcome != TFileBytes::Read) return {};
    return ReadSettingsText(File.Text, Path, Problems);
}

std::string UpdatedSettingsText(const std::string& Text, const TSettings& Settings,
                                const std::optional<TSettings>& Before) {
    std::vector<bool> Pending(std::size(Keys));
    for (const TKey& K : Keys)
        Pending[size_t(&K - Keys)] = !Before || Settings.*K.Value != (*Before).*K.Value;
    const size_t FirstEnd = Text.find('\n');
    const std::string Eol =
        FirstEnd != std::string::npos && FirstEnd > 0 && Text[FirstEnd - 1] == '\r' ? "\r\n" : "\n";
    std::string Out;
    // Where the last line of each section ends in Out, for the keys the file does not hold yet.
    std::vector<std::pair<std::string, size_t>> SectionEnds;
    ScanLines(Text, [&](const TLine& L) {
        const TKey* K = L.Kind == TLine::Setting ? FindKey(L.Section, L.Key) : nullptr;
        if (K && Pending[size_t(K - Keys)]) {
            // The first line of a key is the one the reader takes.
            Pending[size_t(K - Keys)] = false;
            Out.append(L.Whole.substr(0, L.ValueAt)) += Settings.*K->Value;
            Out += L.Whole.substr(L.Whole.find_last_not_of("\r\n") + 1);
        } else {
            Out += L.Whole;
        }
        if (L.Kind == TLine::Blank || L.Kind == TLine::BadHeader || !IsOurSection(L.Section))
            return;
        if (SectionEnds.empty() || SectionEnds.back().first != L.Section)
            SectionEnds.emplace_back(L.Section, 0);
        SectionEnds.back().second = Out.size();
    });
    // Into the sections the file has first, then the sections it lacks at its end.
    std::string NewSections;
    for (const std::string Section : {"[General]", "[Windows]"}) {
        std::string Lines;
        for (const TKey& K : Keys)
            if (Section == K.Section && Pending[size_t(&K - Keys)] &&
                Settings.*K.Value != TSettings().*K.Value)
                Lines += std::string(K.Name) + "=" + Settings.*K.Value + Eol;
        if (Lines.empty()) continue;
        const auto End = std::find_if(SectionEnds.rbegin(), SectionEnds.rend(),
                                      [&](const auto& E) { return E.first == Section; });
        if (End == SectionEnds.rend()) {
            NewSections += Section + Eol + Lines;
            continue;
        }
        if (Out[End->second - 1] != '\n') Lines.insert(0, Eol);  // a last line without its end
        Out.insert(End->second, Lines);
        for (auto& E : SectionEnds)
            if (E.second >= End->second) E.second += Lines.size();
    }
    if (!NewSections.empty() && !Out.empty() && Out.back() != '\n') Out += Eol;
    Out += NewSections;
    return Out;
}

void WriteSettingsFile(const std::string& Path, const TSettings& Settings,
                       const std::optional<TSettings>& Before) {
    const auto Fail = [&Path](const std::string& Why) {
        throw Exception("Cannot save the settings to " + Path + ": " + Why);
    };
    // What the file holds besides our values stays: it is read again, as safely as at the start.
    const TFileBytes Old = ReadFileBytes(Path);
    if (Old.Outcome == TFileBytes::Refused) Fail(Old.Why);
    const std::string Text = Old.Outcome == TFileBytes::Missing
                                 ? SettingsText(Settings)
                                 : UpdatedSettingsText(Old.Text, Settings, Before);
    const QString Folder = QFileInfo(QString::fromStdString(Path)).path();
    if (!QDir().mkpath(Folder)) Fail("cannot make the folder " + Folder.toStdString());
    const TFd Dir(open(Folder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Dir.Valid()) Fail(SystemReason(errno));
    // Owner-only: the file may hold the proxy's password.
    const TWholeFileWrite Write = WriteWholeFile(
        Dir.Get(), QFileInfo(QString::fromStdString(Path)).fileName().toStdString(), Text, 0600);
    if (Write.Error) Fail(SystemReason(Write.Error));
}
