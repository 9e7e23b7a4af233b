#pragma once
// The settings this run works with. For each server the command line comes first, then the
// environment (KELVARA_LIST_SERVER, KELVARA_CLUB_SITE), then the settings file, then the URL
// built in; the proxy comes from the file alone ("system" lets the environment decide, see
// app/ProxyChoice.h).
#include <string>

#include "app/settings/Settings.h"

class THttpCli;
struct TStartOptions;

// Starts the run's settings: reads the file at Path and points the servers and the proxy as the
// order above says. A damaged file or a value that cannot be used is written to the standard
// error once, and kept for the main window to show once (TakeSettingsProblems); the file is left
// as it is.
void StartRunSettings(const TStartOptions& Options, const std::string& Path);

// The settings file of this run, and what it held (its unusable values at their defaults) or
// was last saved with.
const std::string& SettingsFile();
const TSettings& SavedSettings();

// What sets a server for this run instead of the file: "--list-server", "KELVARA_LIST_SERVER",
// or empty when nothing does.
const std::string& ListServerOverriddenBy();
const std::string& ClubSiteOverriddenBy();

// Writes Settings to the file and applies them to the run: the next download goes to the new
// servers, unless the command line or the environment set them, and through the new proxy.
// Raises Exception (naming the file and the reason) when the file cannot be written; the run's
// settings are then unchanged.
void SaveSettings(const TSettings& Settings);

// Keeps Settings (a window's place, the zoom) for the next runs: the file is written at once when
// they differ from what it holds. A file that cannot be written is said on the standard error
// only: what the window remembers is no reason to stop the user. Nothing without a file.
void RememberSettings(const TSettings& Settings);

// The problems found in the file at the start, once: empty at every later call.
std::string TakeSettingsProblems();

// Points Client's proxy for a request to Url: the run's proxy setting and the environment as
// they are now. Raises Exception when the proxy URL to use cannot be used.
void AimProxy(THttpCli& Client, const std::string& Url);

// Starts over with the file at Path and the given overrides, for tests; the servers are not
// touched, and an overridden one keeps pointing where it points now.
void SetRunSettingsForTesting(const std::string& Path, const TSettings& Saved,
                              const std::string& ListServerBy = "",
                              const std::string& ClubSiteBy = "");
