#pragma once
// Real web servers that no one here wrote, serving a folder on 127.0.0.1 for tests and benchmarks.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "support/ChildProcess.h"

// nginx serving Dir/www, with its configuration, logs and scratch files in Dir. Null when nginx
// is missing or did not come up.
std::unique_ptr<TChildProcess> StartNginx(const std::filesystem::path& Dir, uint16_t Port);
// python's http.server serving Root; null when python3 is missing or it did not come up.
std::unique_ptr<TChildProcess> StartPythonServer(const std::filesystem::path& Root, uint16_t Port);
// A form handler on python's http.server: a POST to /moved is answered "307" to /echo, any other
// POST with the body it read, as many bytes as its Content-Length said. Null as above.
std::unique_ptr<TChildProcess> StartPythonEchoServer(uint16_t Port);
