/*
 * Runs a scripted TLS server on a thread of its own. Start loads the certificate and key into an
 * OpenSSL server context, listens on loopback and launches Run, which accepts one connection at a
 * time and plays the next script on it until the scripts run out, the overall deadline passes or
 * the destructor sets FStop. Play attaches memory BIOs, so every byte OpenSSL makes leaves through
 * Flush and every byte it gets comes through Feed, one whole record at a time; that is where
 * cutting, damaging and raw bytes happen. FSsl, FFd and FIn belong to the connection being played,
 * while the request, failure and server name are kept under FLock for the test's thread.
 */
#include "support/TlsPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {
using TClock = std::chrono::steady_clock;
constexpr int PollMs = 50;     // how often a waiting peer looks at its stop flag
constexpr int WaitMs = 10000;  // no wait for the client lasts longer than this
constexpr int DrainMs = 2000;  // how long a closing peer waits for the client's close
// A TLS record header is five bytes: type, two version bytes, then the big-endian length of the
// body, which Feed reads from bytes 3 and 4.
constexpr size_t RecordHeader = 5;

// Takes the reason of the newest queued error and clears the whole queue, so that a later failure
// is not reported with an older reason.
std::string LastSslError() {
    const char* Reason = ERR_reason_error_string(ERR_peek_last_error());
    ERR_clear_error();
    return Reason ? Reason : "no reason";
}
}  // namespace

// A single script serves the first client only: Run stops accepting once it has been played.
TTlsPeer::TTlsPeer(const std::filesystem::path& Cert, const std::filesystem::path& Key,
                   TScript Script, TLoopback Family)
    : FCert(Cert), FKey(Key), FScripts{std::move(Script)} {
    Start(Family);
}

TTlsPeer::TTlsPeer(const std::filesystem::path& Cert, const std::filesystem::path& Key,
                   std::vector<TScript> Scripts)
    : FCert(Cert), FKey(Key), FScripts(std::move(Scripts)) {
    // Start reads Tls12 from the first script, so the list must have one.
    if (FScripts.empty()) throw std::runtime_error("TLS peer: no script");
    Start(TLoopback::V4);
}

void TTlsPeer::Start(TLoopback Family) {
    // The first script's Tls12 caps the version for the context, and so for every connection.
    FCtx = SSL_CTX_new(TLS_server_method());
    if (!FCtx || SSL_CTX_use_certificate_chain_file(FCtx, FCert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(FCtx, FKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
        (FScripts.front().Tls12 && SSL_CTX_set_max_proto_version(FCtx, TLS1_2_VERSION) != 1))
        throw std::runtime_error("TLS peer: " + LastSslError());
    FListenFd = ListenOnLoopback(Family, 1, &FPort);
    if (FListenFd < 0) {
        // The destructor does not run when a constructor throws, so the context is freed here.
        SSL_CTX_free(FCtx);
        throw std::runtime_error("TLS peer: bind");
    }
    // The thread starts last, once FCtx, FListenFd and FPort are set, since Run uses them.
    FThread = std::thread([this] { Run(); });
}

TTlsPeer::~TTlsPeer() {
    // Run, Feed and Drain look at FStop on each round, so the thread ends and is joined before the
    // socket and context it uses go away.
    FStop = true;
    FThread.join();
    ::close(FListenFd);
    SSL_CTX_free(FCtx);
}

std::string TTlsPeer::Request() const {
    std::lock_guard Lock(FLock);
    return FRequest;
}

std::string TTlsPeer::Failure() const {
    std::lock_guard Lock(FLock);
    return FFailure;
}

std::string TTlsPeer::ServerName() const {
    std::lock_guard Lock(FLock);
    return FServerName;
}

void TTlsPeer::Note(const std::string& What) {
    std::lock_guard Lock(FLock);
    if (FFailure.empty()) FFailure = What;
}

void TTlsPeer::Run() {
    // The whole run is bounded by three waits, so a client that never connects still lets the
    // thread end; no connection is accepted after that.
    const auto Deadline = TClock::now() + std::chrono::milliseconds(3 * WaitMs);
    size_t Next = 0;
    while (!FStop && TClock::now() < Deadline && Next < FScripts.size()) {
        pollfd P{FListenFd, POLLIN, 0};
        if (::poll(&P, 1, PollMs) <= 0) continue;
        const int Fd = ::accept(FListenFd, nullptr, nullptr);
        if (Fd < 0) continue;
        // Each step's bytes leave at once, not held back until the client acknowledges the last.
        const int NoDelay = 1;
        ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &NoDelay, sizeof NoDelay);
        // Counted before the script is played, so Connections includes the one in progress.
        ++FConnections;
        Play(Fd, FScripts[Next++]);
        ::close(Fd);
    }
    // Set however Run ends: scripts spent, deadline passed or stop asked.
    FFinished = true;
}

void TTlsPeer::Play(int Fd, const TScript& Script) {
    // Flush, Feed, SendAll and Drain all work on this descriptor.
    FFd = Fd;
    FSsl = SSL_new(FCtx);
    BIO* In = BIO_new(BIO_s_mem());
    BIO* Out = BIO_new(BIO_s_mem());
    // The BIOs are not yet attached to FSsl here, so each is freed on its own.
    if (!FSsl || !In || !Out) {
        Note("out of memory");
        BIO_free(In);
        BIO_free(Out);
        SSL_free(FSsl);
        return;
    }
    // From here FSsl owns both BIOs, and SSL_free below frees them with it.
    SSL_set_bio(FSsl, In, Out);
    SSL_set_accept_state(FSsl);
    // Bytes left over from the previous connection must not reach the new session.
    FIn.clear();
    FDamageRequest = Script.DamageRequest;
    // Steps run only after the handshake and the first request header; on failure the connection
    // still goes through the close below.
    if (Handshake() && ReadRequest()) {
        for (const TStep& S : Script.Steps)
            if (!Step(S)) break;
    }
    // Our FIN goes first and the client's bytes are read on: closing with unread bytes would
    // reset the connection instead.
    if (!Script.KeepOpen) ::shutdown(Fd, SHUT_WR);
    Drain(Script.KeepOpen ? WaitMs : DrainMs);
    SSL_free(FSsl);
    FSsl = nullptr;
}

bool TTlsPeer::Handshake() {
    for (;;) {
        // Whatever this round wrote, a flight or an alert, is flushed before its result is looked
        // at; only WANT_READ goes on, with one more record fed.
        const int Ret = SSL_do_handshake(FSsl);
        if (!Flush()) return false;
        if (Ret == 1) break;
        if (SSL_get_error(FSsl, Ret) != SSL_ERROR_WANT_READ) {
            Note("handshake: " + LastSslError());
            return false;
        }
        if (!Feed()) return false;
    }
    // Armed only now, so the first application-data record Feed hands over afterwards, the
    // request, is the one damaged rather than a handshake record.
    FDamageNext = FDamageRequest;
    const char* Name = SSL_get_servername(FSsl, TLSEXT_NAMETYPE_host_name);
    std::lock_guard Lock(FLock);
    FServerName = Name ? Name : "";
    return true;
}

// Until the end of the request's header, or until OpenSSL fails (and its alert is out).
bool TTlsPeer::ReadRequest() {
    char Buf[4096];
    for (;;) {
        size_t N = 0;
        // FRequest gathers the plaintext of every connection; the search starts at FRequestEnd, so
        // the end of an earlier header is not found again. After a first header ending at byte
        // 120, the second one's blank line is looked for from 120 on.
        const int Ret = SSL_read_ex(FSsl, Buf, sizeof Buf, &N);
        if (Ret == 1) {
            std::lock_guard Lock(FLock);
            FRequest.append(Buf, N);
            if (const size_t End = FRequest.find("\r\n\r\n", FRequestEnd);
                End != std::string::npos) {
                FRequestEnd = End + 4;
                return true;
            }
            continue;
        }
        const int Kind = SSL_get_error(FSsl, Ret);
        // The reason is taken while the error queue still holds it; Flush then sends any alert
        // OpenSSL queued before the failure is noted.
        const std::string Reason = Kind == SSL_ERROR_WANT_READ ? "" : LastSslError();
        if (!Flush()) return false;
        if (!Reason.empty()) {
            Note("request: " + Reason);
            return false;
        }
        if (!Feed()) return false;
    }
}

bool TTlsPeer::Step(const TStep& S) {
    switch (S.Action) {
        case Send:
            return Write(S.Data) && Flush();
        case SendCut:
            // Half of all bytes, rounded down, so the client sees a record end early.
            return Write(S.Data) && Flush(true, false);
        case SendDamaged:
            return Write(S.Data) && Flush(false, true);
        case SendRaw:
            // Pending records go first, so the raw bytes land between records, not inside one.
            return Flush() && SendAll(S.Data);
        case CloseNotify:
            // Only our close_notify is sent; the client's is not waited for.
            SSL_shutdown(FSsl);
            return Flush();
        case Pause:
            ::usleep(static_cast<useconds_t>(std::stoul(S.Data)));
            return true;
        case AwaitRequest:
            return ReadRequest();
        case NewTicket:
            // SSL_new_session_ticket only queues the ticket; SSL_do_handshake makes it and Flush
            // sends it.
            if (SSL_new_session_ticket(FSsl) != 1 || SSL_do_handshake(FSsl) != 1) {
                Note("new ticket: " + LastSslError());
                return false;
            }
            return Flush();
        case Renegotiate:
            // Falls out of the switch into the renegotiation below.
            break;
    }
    if (SSL_renegotiate(FSsl) != 1 || SSL_do_handshake(FSsl) != 1 || !Flush()) {
        Note("renegotiate: " + LastSslError());
        return false;
    }
    // The client's answer: OpenSSL ends the session with an alert when it refuses.
    char Buf[4096];
    // Read data is dropped; each WANT_READ gets one more record, and any other result notes the
    // failure and flushes its alert, so this loop only ends with false.
    for (;;) {
        size_t N = 0;
        const int Ret = SSL_read_ex(FSsl, Buf, sizeof Buf, &N);
        if (Ret == 1) continue;
        const bool Wants = SSL_get_error(FSsl, Ret) == SSL_ERROR_WANT_READ;
        if (!Wants) Note("renegotiation: " + LastSslError());
        if (!Flush() || !Wants) return false;
        if (!Feed()) return false;
    }
}

bool TTlsPeer::Write(const std::string& Data) {
    size_t N = 0;
    // Anything less than all of Data counts as a failure.
    if (SSL_write_ex(FSsl, Data.data(), Data.size(), &N) == 1 && N == Data.size()) return true;
    Note("write: " + LastSslError());
    return false;
}

// What OpenSSL has made goes out: whole, its first half only, or with its last byte changed.
bool TTlsPeer::Flush(bool Cut, bool Damage) {
    std::string Bytes;
    char Buf[16384];
    // Empties the write BIO, so everything OpenSSL has made leaves in one send.
    for (int N; (N = BIO_read(SSL_get_wbio(FSsl), Buf, sizeof Buf)) > 0;)
        Bytes.append(Buf, static_cast<size_t>(N));
    // The XOR with a nonzero mask always changes the byte.
    if (Damage && !Bytes.empty()) Bytes.back() = static_cast<char>(Bytes.back() ^ 0x5a);
    // Example: 37 bytes pending, 18 go out.
    if (Cut) Bytes.resize(Bytes.size() / 2);
    return SendAll(Bytes);
}

bool TTlsPeer::SendAll(const std::string& Bytes) {
    for (size_t Done = 0; Done < Bytes.size();) {
        // MSG_NOSIGNAL turns a closed client into an error instead of SIGPIPE.
        const ssize_t N = ::send(FFd, Bytes.data() + Done, Bytes.size() - Done, MSG_NOSIGNAL);
        if (N <= 0) {
            Note("send failed");
            return false;
        }
        Done += static_cast<size_t>(N);
    }
    return true;
}

// Hands OpenSSL the next whole record, receiving until one is there; false when the client has
// closed or not sent one in time. One at a time, so that the request's first record is known.
bool TTlsPeer::Feed() {
    // The deadline starts with this call, so each record gets its own WaitMs.
    const auto Deadline = TClock::now() + std::chrono::milliseconds(WaitMs);
    for (;;) {
        if (FIn.size() >= RecordHeader) {
            // A header 17 03 03 01 00 gives a record of 5 + 256 = 261 bytes.
            const size_t Len = RecordHeader + (static_cast<unsigned char>(FIn[3]) << 8 |
                                               static_cast<unsigned char>(FIn[4]));
            if (FIn.size() >= Len) {
                std::string Record = FIn.substr(0, Len);
                FIn.erase(0, Len);
                // Only the first application-data record after arming is changed, its last byte,
                // so its check fails and OpenSSL answers with a fatal alert.
                if (FDamageNext && Record[0] == SSL3_RT_APPLICATION_DATA) {
                    Record.back() = static_cast<char>(Record.back() ^ 0x5a);
                    FDamageNext = false;
                }
                return BIO_write(SSL_get_rbio(FSsl), Record.data(), static_cast<int>(Len)) ==
                       static_cast<int>(Len);
            }
        }
        // Looked at only when no whole record is buffered, so buffered records still go in.
        if (FStop || TClock::now() > Deadline) return false;
        pollfd P{FFd, POLLIN, 0};
        if (::poll(&P, 1, PollMs) <= 0) continue;
        char Buf[16384];
        const ssize_t N = ::recv(FFd, Buf, sizeof Buf, 0);
        // Zero means the client closed.
        if (N <= 0) return false;
        FIn.append(Buf, static_cast<size_t>(N));
    }
}

// Reads and drops until the client closes, for at most Ms.
void TTlsPeer::Drain(int Ms) {
    // Ends early when the client closes or the connection fails, or on stop.
    const auto Deadline = TClock::now() + std::chrono::milliseconds(Ms);
    while (!FStop && TClock::now() < Deadline) {
        pollfd P{FFd, POLLIN, 0};
        if (::poll(&P, 1, PollMs) <= 0) continue;
        char Buf[16384];
        if (::recv(FFd, Buf, sizeof Buf, 0) <= 0) return;
    }
}
