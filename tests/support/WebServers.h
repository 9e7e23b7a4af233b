#pragma once
// Real web servers and proxies that no one here wrote, on 127.0.0.1 for tests and benchmarks.
// Each keeps its configuration, logs and scratch files in the folder Dir it is given; the servers
// serve Dir/www. Directives, where taken, go into the configuration as they are (for nginx inside
// its server block). Each starter returns null when the program is missing or did not come up.
// When the tests run as root, the programs that refuse to serve as root run as the system's own
// unprivileged users, so Dir and what they serve must be readable by everyone.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/ChildProcess.h"

std::unique_ptr<TChildProcess> StartNginx(const std::filesystem::path& Dir, uint16_t Port,
                                          const std::string& Directives = "");
// nginx serving TLS only, with the certificate and key given.
std::unique_ptr<TChildProcess> StartNginxTls(const std::filesystem::path& Dir, uint16_t Port,
                                             const std::filesystem::path& Cert,
                                             const std::filesystem::path& Key,
                                             const std::string& Directives = "");
// python's http.server serving Root.
std::unique_ptr<TChildProcess> StartPythonServer(const std::filesystem::path& Root, uint16_t Port);
// A form handler on python's http.server: a POST to /moved is answered "307" to /echo, any other
// POST with the body it read, as many bytes as its Content-Length said.
std::unique_ptr<TChildProcess> StartPythonEchoServer(uint16_t Port);
// Apache in its one-process debugging mode, with only the modules that Directives need beside
// the basic ones (directory indexes, mime types, Redirect, Basic authentication, as-is files).
std::unique_ptr<TChildProcess> StartApache(const std::filesystem::path& Dir, uint16_t Port,
                                           const std::string& Directives = "");
std::unique_ptr<TChildProcess> StartLighttpd(const std::filesystem::path& Dir, uint16_t Port,
                                             const std::string& Directives = "");
// BusyBox's httpd in the foreground.
std::unique_ptr<TChildProcess> StartBusyBoxHttpd(const std::filesystem::path& Dir, uint16_t Port);
// Forwarding proxies that let 127.0.0.1 in and cache nothing.
std::unique_ptr<TChildProcess> StartTinyproxy(const std::filesystem::path& Dir, uint16_t Port);
std::unique_ptr<TChildProcess> StartSquid(const std::filesystem::path& Dir, uint16_t Port);
