#pragma once
// A program started by a test and stopped with it, for real servers on loopback.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class TChildProcess {
public:
    // Starts Argv (searched on PATH) with its output thrown away; Running() tells whether it
    // started.
    explicit TChildProcess(const std::vector<std::string>& Argv);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    bool Running() const { return Pid > 0; }
    // Asks the program to end without waiting for it, so that several can wind down together;
    // the destructor then only waits.
    void RequestStop();
    pid_t Id() const { return Pid; }
    // Waits up to TimeoutMs for the program to end; returns its wait status, or -1 when it is
    // still running (or never started).
    int AwaitExit(unsigned TimeoutMs);
    // Waits up to TimeoutMs for something to accept connections on 127.0.0.1:Port.
    bool WaitForPort(uint16_t Port, unsigned TimeoutMs = 10000);

private:
    pid_t Pid = -1;
    bool StopRequested = false;
};

// Runs Argv (searched on PATH) to its end and returns what it wrote on its standard output; its
// errors are thrown away. ExitCode, when given, gets its exit status, or -1 when it did not start
// or was killed.
std::string RunProgram(const std::vector<std::string>& Argv, int* ExitCode = nullptr);

// The full name of Program on PATH (the system folders included), or "" when it is missing.
std::string FindProgram(const std::string& Program);
