#pragma once
// The settings kept between runs, in $XDG_CONFIG_HOME/kelvara/kelvara.conf (else
// ~/.config/kelvara/kelvara.conf): an INI file of three sections.
//   [General]
//   ListServer=http://lists.example/   (a base URL; missing or empty: the built-in one)
//   ClubSite=https://club.example/     (the same)
//   Proxy=system                       (system, none, or http://[user[:password]@]host[:port]/)
//   [Windows]                          (written only when it holds something)
//   CodeBrowser=120,80,900,640         (a window's frame: left, top, width, height, and
//   News=0,0,1024,768,maximised         ",maximised" when it was; missing or empty: centred)
//   Zoom=2                             (the page's and the bulletin's zoom, -5 to 10; empty: 0)
//   [Export]                           (written only when it holds something)
//   Folder=/home/ann/Documents/Codes   (the folder Export All Codes wrote into last; absolute)
// The reader is our own and strict, so that a damaged line is reported with its line number
// rather than quietly skipped; reader and writer share one table of keys.
#include <QProcessEnvironment>
#include <optional>
#include <string>
#include <vector>

struct TSettings {
    std::string ListServer;  // empty: the built-in URL
    std::string ClubSite;
    std::string Proxy = "system";
    std::string CodeBrowserPlace = {};  // empty: centred at its first size
    std::string NewsPlace = {};
    std::string Zoom = {};  // empty: 0
    std::string ExportFolder = {};  // empty: none yet
    bool operator==(const TSettings&) const = default;
};

// A value as it can be shown inside a one-line message: quoted, control bytes escaped.
std::string ShownInMessage(const std::string& Value);

// The file's path, from XDG_CONFIG_HOME (when set to an absolute path, as the XDG rules ask),
// else HOME.
std::string SettingsFilePath(const QProcessEnvironment& Environment);

// What is wrong with Url as a server's address, quoting it and saying why; empty when it can be
// one.
std::string BaseUrlRefusal(const std::string& Url);

// What is wrong with Value for the key Key ("ListServer", "ClubSite", "Proxy", "CodeBrowser",
// "News", "Zoom", "Folder"); empty when it can be used. An empty value stands for the built-in one.
std::string SettingProblem(const std::string& Key, const std::string& Value);

// The file's text for Settings.
std::string SettingsText(const TSettings& Settings);

// Reads a file's text, a UTF-8 byte-order mark before it dropped; Name is the file's name for the
// messages. A value that cannot be used
// leaves its key at the default; each line that is no setting, and each unusable value, adds one
// message "NAME:LINE: what is wrong" to Problems.
TSettings ReadSettingsText(const std::string& Text, const std::string& Name,
                           std::vector<std::string>& Problems);

// Reads the file at Path; a missing file gives the defaults and no problem. Only a regular file (or
// a link to one) is read, never blocking and no more than 64 KiB: anything else, or a file that
// cannot be read, is one problem naming the file, and gives the defaults.
TSettings ReadSettingsFile(const std::string& Path, std::vector<std::string>& Problems);

// Text with the keys whose value in Settings differs from Before (every key, without Before) set
// to it: on the line the reader takes, else added to the end of its section, else in a new section
// at the end; a key the file lacks is added only with a value other than its default. Every other
// byte of Text stays as it is: other sections, unknown keys, comments, blank lines, line ends.
std::string UpdatedSettingsText(const std::string& Text, const TSettings& Settings,
                                const std::optional<TSettings>& Before);

// Writes the file whole: into a new file beside it, which then takes its name, so a reader never
// sees half a file and a link planted at Path is replaced, not followed. What the file held is
// kept as UpdatedSettingsText says; a new file is SettingsText. A file at Path that cannot be read
// is not replaced. The file is readable by its owner only (it may hold the proxy's password).
// Makes the folders. Raises Exception naming the file and the reason.
void WriteSettingsFile(const std::string& Path, const TSettings& Settings,
                       const std::optional<TSettings>& Before = std::nullopt);
