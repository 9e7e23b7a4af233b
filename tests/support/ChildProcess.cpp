#include "support/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

TChildProcess::TChildProcess(const std::vector<std::string>& Argv) {
    std::vector<char*> Args;
    for (const auto& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&Pid, Args[0], &Actions, nullptr, Args.data(), environ) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&Actions);
}

TChildProcess::~TChildProcess() {
    if (Pid <= 0) return;
    RequestStop();
    waitpid(Pid, nullptr, 0);
}

void TChildProcess::RequestStop() {
    // Once only: a second signal makes some servers (squid) skip their orderly exit.
    if (Pid <= 0 || StopRequested) return;
    StopRequested = true;
    kill(Pid, SIGTERM);
}

int TChildProcess::AwaitExit(unsigned TimeoutMs) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (Running()) {
        int Status = 0;
        if (waitpid(Pid, &Status, WNOHANG) == Pid) {
            Pid = -1;
            return Status;
        }
        if (std::chrono::steady_clock::now() >= Deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

bool TChildProcess::WaitForPort(uint16_t Port, unsigned TimeoutMs) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (Running() && std::chrono::steady_clock::now() < Deadline) {
        const int Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_port = htons(Port);
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool Up = connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
        close(Fd);
        if (Up) return true;
        if (waitpid(Pid, nullptr, WNOHANG) == Pid) {  // it gave up
            Pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string RunProgram(const std::vector<std::string>& Argv, int* ExitCode) {
    if (ExitCode) *ExitCode = -1;
    std::vector<char*> Args;
    for (const auto& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    int Pipe[2];
    if (pipe(Pipe) != 0) return "";
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t Child = -1;
    const bool Started =
        posix_spawnp(&Child, Args[0], &Actions, nullptr, Args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    std::string Output;
    char Buffer[4096];
    for (ssize_t N; Started && (N = read(Pipe[0], Buffer, sizeof Buffer)) != 0;) {
        if (N > 0)
            Output.append(Buffer, static_cast<size_t>(N));
        else if (errno != EINTR)
            break;
    }
    close(Pipe[0]);
    int Status = 0;
    if (Started && waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && ExitCode)
        *ExitCode = WEXITSTATUS(Status);
    return Output;
}

std::string FindProgram(const std::string& Program) {
    const char* Path = getenv("PATH");
    std::string Dirs = Path ? Path : "/usr/bin:/bin";
    Dirs += ":/usr/sbin:/sbin";
    for (size_t From = 0; From <= Dirs.size();) {
        const size_t To = std::min(Dirs.find(':', From), Dirs.size());
        const std::string Name = Dirs.substr(From, To - From) + "/" + Program;
        if (access(Name.c_str(), X_OK) == 0) return Name;
        From = To + 1;
    }
    return "";
}
