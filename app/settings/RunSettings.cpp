/*
 * Keeps this run's settings in one function-local TRun, which StartRunSettings fills and the other
 * functions read or replace; until it has run the file name is empty, so RememberSettings writes
 * nothing. After every change to the saved settings, PointServers passes the servers to
 * SetBaseUrls again, so a command-line or environment override keeps winning over the file.
 * AimProxy reads the saved proxy setting and the process environment anew on each call.
 */
#include "app/settings/RunSettings.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "app/settings/BaseUrls.h"
#include "app/settings/ProxyChoice.h"
#include "app/settings/StartOptions.h"
#include "core/Exception.h"
#include "net/HttpProt.h"

namespace {
struct TRun {
    std::string File;
    TSettings Saved;
    // The servers the command line or the environment chose, and which of them did.
    std::string ListServer, ClubSite, ListServerBy, ClubSiteBy;
    std::string Problems;
};

// A function-local static is built on first use, whatever order static initialisation runs in.
TRun& Run() {
    static TRun R;
    return R;
}

// Where nothing overrides it, a server is the file's (empty there: the built-in one).
void PointServers() {
    const TRun& R = Run();
    SetBaseUrls(R.ListServerBy.empty() ? R.Saved.ListServer : R.ListServer,
                R.ClubSiteBy.empty() ? R.Saved.ClubSite : R.ClubSite);
}
}  // namespace

void StartRunSettings(const TStartOptions& Options, const std::string& Path) {
    TRun& R = Run();
    R.File = Path;
    std::vector<std::string> Problems;
    R.Saved = ReadSettingsFile(Path, Problems);
    R.ListServer = Options.ListServer;
    R.ClubSite = Options.ClubSite;
    R.ListServerBy = Options.ListServerFrom;
    R.ClubSiteBy = Options.ClubSiteFrom;
    R.Problems.clear();
    for (const std::string& P : Problems) R.Problems += P + "\n";
    if (!R.Problems.empty()) {
        // The heading is added only when some line failed, so an empty Problems still means there
        // are none.
        R.Problems = "The settings file could not be read whole:\n" + R.Problems;
        std::fputs(R.Problems.c_str(), stderr);
    }
    PointServers();
}

const std::string& SettingsFile() {
    return Run().File;
}

const TSettings& SavedSettings() {
    return Run().Saved;
}

const std::string& ListServerOverriddenBy() {
    return Run().ListServerBy;
}

const std::string& ClubSiteOverriddenBy() {
    return Run().ClubSiteBy;
}

void SaveSettings(const TSettings& Settings) {
    // Only what changed is written: what another instance saved meanwhile stays.
    WriteSettingsFile(Run().File, Settings, Run().Saved);
    // Saved changes only after the write succeeds, so a throw leaves both it and the servers as
    // they were. Saved is also the Before that keeps what another instance wrote.
    Run().Saved = Settings;
    PointServers();
}

void RememberSettings(const TSettings& Settings) {
    // Equal settings write nothing, so remembering the same place again costs no file write.
    if (Run().File.empty() || Settings == Run().Saved) return;
    try {
        SaveSettings(Settings);
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
    }
}

std::string TakeSettingsProblems() {
    // std::exchange hands back the text and leaves it empty.
    return std::exchange(Run().Problems, std::string());
}

void AimProxy(THttpCli& Client, const std::string& Url) {
    const std::optional<TProxy> Proxy = ChooseProxy(Url, Run().Saved.Proxy, ProxyEnvironment());
    // All four fields are set on every call, so going direct clears the host and the credentials
    // of the proxy an earlier call chose.
    Client.SetProxy(Proxy ? Proxy->Host : "");
    Client.SetProxyPort(Proxy ? Proxy->Port : "80");
    Client.SetProxyUsername(Proxy ? Proxy->User : "");
    Client.SetProxyPassword(Proxy ? Proxy->Password : "");
}

void SetRunSettingsForTesting(const std::string& Path, const TSettings& Saved,
                              const std::string& ListServerBy, const std::string& ClubSiteBy) {
    // An overridden server stays where it points now.
    Run() = TRun{Path,
                 Saved,
                 ListServerBy.empty() ? "" : ListServerBaseUrl(),
                 ClubSiteBy.empty() ? "" : ClubSiteBaseUrl(),
                 ListServerBy,
                 ClubSiteBy,
                 ""};
}
