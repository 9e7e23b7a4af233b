#include "net/TlsSession.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "net/SocketAddress.h"

namespace {

// Records are decrypted from a buffer that one recv fills with several of them, so that a long
// body costs about one system call per buffer rather than two per record.
constexpr size_t ReadAheadBytes = 64 * 1024;

// Servers whose last session is kept for resumption: a handful is all one run talks to, and the
// bound keeps a run that meets many servers from growing without end.
constexpr size_t MaxKeptSessions = 32;

std::string EnvText(const char* Name) {
    const char* V = std::getenv(Name);
    return V ? V : "";
}

// One client context for the process, made again when the trust locations named by the
// environment change (a test brings its own authority that way). Sessions hold their own
// reference, so a replaced context lives on until its last session ends.
//
// It also keeps the last resumable session of each peer (its name and address), so that the next
// connection to it skips the full handshake: the certificate was verified when the session was
// made, for that name. A session is never offered to another peer, and none outlives the trust
// it was verified under.
class TClientContext {
public:
    ~TClientContext() {
        ForgetAll();
        if (FCtx) SSL_CTX_free(FCtx);
    }
    // A new session on the current context, offering Peer's kept session, or null when OpenSSL
    // could not make one.
    SSL* NewSession(const std::string& Peer) {
        std::lock_guard<std::mutex> Lock(FMutex);
        const std::string Key = EnvText("SSL_CERT_FILE") + '\n' + EnvText("SSL_CERT_DIR");
        if (!FCtx || Key != FKey) {
            SSL_CTX* Ctx = Make();
            if (!Ctx) return nullptr;
            ForgetAll();
            if (FCtx) SSL_CTX_free(FCtx);
            FCtx = Ctx;
            FKey = Key;
        }
        SSL* Ssl = SSL_new(FCtx);
        const auto Kept = Find(Peer);
        if (Ssl && Kept != FSessions.end()) SSL_set_session(Ssl, Kept->second);
        return Ssl;
    }
    // Keeps Session (whose reference it takes) as Peer's, in place of any earlier one.
    void Keep(const std::string& Peer, SSL_SESSION* Session) {
        std::lock_guard<std::mutex> Lock(FMutex);
        Drop(Peer);
        if (FSessions.size() >= MaxKeptSessions) {
            SSL_SESSION_free(FSessions.front().second);
            FSessions.erase(FSessions.begin());
        }
        FSessions.emplace_back(Peer, Session);
    }
    // A peer whose handshake failed gets a full one next time.
    void Forget(const std::string& Peer) {
        std::lock_guard<std::mutex> Lock(FMutex);
        Drop(Peer);
    }

private:
    using TKept = std::vector<std::pair<std::string, SSL_SESSION*>>;

    TKept::iterator Find(const std::string& Peer) {
        return std::find_if(FSessions.begin(), FSessions.end(),
                            [&](const auto& Kept) { return Kept.first == Peer; });
    }
    void Drop(const std::string& Peer) {
        const auto Kept = Find(Peer);
        if (Kept == FSessions.end()) return;
        SSL_SESSION_free(Kept->second);
        FSessions.erase(Kept);
    }
    void ForgetAll() {
        for (auto& Kept : FSessions) SSL_SESSION_free(Kept.second);
        FSessions.clear();
    }

    static SSL_CTX* Make() {
        SSL_CTX* Ctx = SSL_CTX_new(TLS_client_method());
        if (!Ctx) return nullptr;
        if (SSL_CTX_set_min_proto_version(Ctx, TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_default_verify_paths(Ctx) != 1) {
            SSL_CTX_free(Ctx);
            return nullptr;
        }
        SSL_CTX_set_verify(Ctx, SSL_VERIFY_PEER, nullptr);
        // The send queue hands its chunks out again from where a write stopped.
        SSL_CTX_set_mode(Ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        SSL_CTX_set_options(Ctx, SSL_OP_NO_RENEGOTIATION);
        SSL_CTX_set_read_ahead(Ctx, 1);
        SSL_CTX_set_default_read_buffer_len(Ctx, ReadAheadBytes);
        // Sessions are kept by peer here, not in OpenSSL's own cache: a TLS 1.3 ticket arrives
        // after the handshake, and the callback hears of every one.
        SSL_CTX_set_session_cache_mode(Ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
        SSL_CTX_sess_set_new_cb(Ctx, &SessionIssued);
        return Ctx;
    }
    static int SessionIssued(SSL* Ssl, SSL_SESSION* Session);

    std::mutex FMutex;
    SSL_CTX* FCtx = nullptr;
    std::string FKey;
    TKept FSessions;
};

TClientContext& ClientContext() {
    static TClientContext Context;
    return Context;
}

// The session's peer travels as its application data, set before the handshake.
int TClientContext::SessionIssued(SSL* Ssl, SSL_SESSION* Session) {
    const auto* Peer = static_cast<const std::string*>(SSL_get_app_data(Ssl));
    if (!Peer || SSL_SESSION_is_resumable(Session) != 1) return 0;
    ClientContext().Keep(*Peer, Session);
    return 1;
}

BIO_METHOD* SocketBioMethod(int (*Write)(BIO*, const char*, int), int (*Read)(BIO*, char*, int),
                            long (*Ctrl)(BIO*, int, long, void*)) {
    static BIO_METHOD* Method = [&] {
        BIO_METHOD* M = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "kv-socket");
        if (M) {
            BIO_meth_set_write(M, Write);
            BIO_meth_set_read(M, Read);
            BIO_meth_set_ctrl(M, Ctrl);
        }
        return M;
    }();
    return Method;
}

// Four dot-separated decimal numbers of 0 to 255.
bool IsIpv4Literal(const std::string& Host) {
    int Parts = 0, Digits = 0, Value = 0;
    for (const char C : Host + ".") {
        if (C == '.') {
            if (Digits == 0 || ++Parts > 4) return false;
            Digits = Value = 0;
        } else if (C >= '0' && C <= '9' && Digits < 3) {
            Value = Value * 10 + (C - '0');
            if (Value > 255) return false;
            ++Digits;
        } else {
            return false;
        }
    }
    return Parts == 4;
}

// What the user may do about a certificate that did not verify, for the causes that occur.
std::string CertificateCause(long Result) {
    switch (Result) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "its certificate has expired";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "its certificate is not valid yet (check this computer's date and time)";
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return "its certificate was issued for another host name";
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return "its certificate is self-signed, and no trusted authority vouches for it";
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            return "its certificate was issued by an authority this computer does not trust";
        case X509_V_ERR_CERT_REVOKED:
            return "its certificate has been revoked";
        default:
            return "its certificate could not be verified";
    }
}

}  // namespace

TTlsSession::TTlsSession(SOCKET Handle, const std::string& HostName, const std::string& Endpoint)
    : FHandle(Handle), FHostName(HostName), FPeer(HostName + '\n' + Endpoint) {
    ERR_clear_error();
    BIO_METHOD* Method = SocketBioMethod(&BioWrite, &BioRead, &BioCtrl);
    FSsl = Method ? ClientContext().NewSession(FPeer) : nullptr;
    BIO* Bio = FSsl ? BIO_new(Method) : nullptr;
    if (!Bio) {
        const char* Reason = ERR_reason_error_string(ERR_get_error());
        Fail(std::string("the secure connection could not be set up (") +
             (Reason ? Reason : "out of memory") + ")");
        return;
    }
    BIO_set_data(Bio, this);
    BIO_set_init(Bio, 1);
    SSL_set_bio(FSsl, Bio, Bio);
    SSL_set_app_data(FSsl, &FPeer);
    X509_VERIFY_PARAM* Param = SSL_get0_param(FSsl);
    X509_VERIFY_PARAM_set_hostflags(Param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // Server name indication carries DNS names only; an address, IPv4 or IPv6 (which may come in
    // the brackets of its URL), is checked as an address.
    const std::string Name =
        IsBracketedIpv6(HostName) ? HostName.substr(1, HostName.size() - 2) : HostName;
    uint8_t Ipv6[16];
    const bool Named = IsIpv4Literal(Name) || Winsock().inet_pton(AF_INET6, Name.c_str(), Ipv6) == 1
                           ? X509_VERIFY_PARAM_set1_ip_asc(Param, Name.c_str()) == 1
                           : SSL_set_tlsext_host_name(FSsl, Name.c_str()) == 1 &&
                                 SSL_set1_host(FSsl, Name.c_str()) == 1;
    if (!Named) {
        Fail("\"" + HostName + "\" is not a host name a certificate can name");
        return;
    }
    SSL_set_connect_state(FSsl);
}

TTlsSession::~TTlsSession() {
    if (FSsl) SSL_free(FSsl);
}

int TTlsSession::BioWrite(bio_st* Bio, const char* Data, int Len) {
    auto* Self = static_cast<TTlsSession*>(BIO_get_data(Bio));
    BIO_clear_retry_flags(Bio);
    const int N = Winsock().send(Self->FHandle, Data, Len, 0);
    if (N >= 0) return N;
    const int Err = Winsock().WSAGetLastError();
    if (Err == WSAEWOULDBLOCK)
        BIO_set_retry_write(Bio);
    else
        Self->FSocketError = Err;
    return -1;
}

int TTlsSession::BioRead(bio_st* Bio, char* Buffer, int Size) {
    auto* Self = static_cast<TTlsSession*>(BIO_get_data(Bio));
    BIO_clear_retry_flags(Bio);
    const int N = Winsock().recv(Self->FHandle, Buffer, Size, 0);
    if (N >= 0) return N;
    const int Err = Winsock().WSAGetLastError();
    if (Err == WSAEWOULDBLOCK)
        BIO_set_retry_read(Bio);
    else
        Self->FSocketError = Err;
    return -1;
}

long TTlsSession::BioCtrl(bio_st*, int Cmd, long, void*) {
    // Records go to the socket as they are written: there is nothing to flush.
    return Cmd == BIO_CTRL_FLUSH ? 1 : 0;
}

TTlsSession::TResult TTlsSession::Handshake() {
    if (!FSsl) return tlsFailed;
    if (FEstablished) return tlsDone;
    ERR_clear_error();
    const int Ret = SSL_do_handshake(FSsl);
    if (Ret == 1) {
        FEstablished = true;
        return tlsDone;
    }
    return Outcome(Ret);
}

TTlsSession::TResult TTlsSession::Read(void* Buffer, int Size, int& Got) {
    Got = 0;
    if (!FSsl || !FFailure.empty()) return tlsFailed;
    if (FPeerEnded) return tlsClosed;
    if (Size <= 0) return tlsDone;
    ERR_clear_error();
    size_t N = 0;
    const int Ret = SSL_read_ex(FSsl, Buffer, static_cast<size_t>(Size), &N);
    FReadWantsWrite = false;
    if (Ret == 1) {
        Got = static_cast<int>(N);
        return tlsDone;
    }
    const TResult Result = Outcome(Ret);
    FReadWantsWrite = Result == tlsWantWrite;
    return Result;
}

TTlsSession::TResult TTlsSession::Write(const void* Data, int Len, int& Written) {
    Written = 0;
    if (!FSsl || !FFailure.empty()) return tlsFailed;
    if (Len <= 0) return tlsDone;
    ERR_clear_error();
    size_t N = 0;
    const int Ret = SSL_write_ex(FSsl, Data, static_cast<size_t>(Len), &N);
    FWriteWantsRead = false;
    if (Ret == 1) {
        Written = static_cast<int>(N);
        return tlsDone;
    }
    const TResult Result = Outcome(Ret);
    FWriteWantsRead = Result == tlsWantRead;
    return Result;
}

void TTlsSession::Close() {
    if (!FSsl || !FEstablished || !FFailure.empty()) return;
    ERR_clear_error();
    SSL_shutdown(FSsl);
    ERR_clear_error();
}

bool TTlsSession::Resumed() const {
    return FSsl && FEstablished && SSL_session_reused(FSsl) == 1;
}

bool TTlsSession::HasPending() const {
    return FSsl && SSL_has_pending(FSsl) == 1;
}

bool TTlsSession::Quiet() {
    if (!FSsl || !FEstablished || !FFailure.empty() || FPeerEnded) return false;
    ERR_clear_error();
    char Byte = 0;
    size_t N = 0;
    const int Ret = SSL_peek_ex(FSsl, &Byte, 1, &N);
    if (Ret == 1) return false;
    return Outcome(Ret) == tlsWantRead && !HasPending();
}

int TTlsSession::Pending() const {
    return FSsl ? SSL_pending(FSsl) : 0;
}

TTlsSession::TResult TTlsSession::Outcome(int Ret) {
    const int Kind = SSL_get_error(FSsl, Ret);
    switch (Kind) {
        case SSL_ERROR_WANT_READ:
            return tlsWantRead;
        case SSL_ERROR_WANT_WRITE:
            return tlsWantWrite;
        case SSL_ERROR_ZERO_RETURN:
            return tlsClosed;
        default:
            break;
    }
    const unsigned long Error = ERR_peek_last_error();
    const bool Eof = (Kind == SSL_ERROR_SYSCALL && Error == 0) ||
                     ERR_GET_REASON(Error) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
    // A TCP end between records without close_notify ends the data as a plain connection's end
    // does, as curl has it: most servers speaking HTTP/1.0 end so, a length above tells a body
    // cut there, and without one the server's end is the body's end, as over plain HTTP. An end
    // inside a record has lost what the record held.
    if (FEstablished && FSocketError == 0 && Eof && !HasPending()) {
        FPeerEnded = true;
        ERR_clear_error();
        return tlsClosed;
    }
    if (!FEstablished) ClientContext().Forget(FPeer);
    Fail(FEstablished ? SessionFailure(Error, Eof) : HandshakeFailure(Error, Kind));
    ERR_clear_error();
    return tlsFailed;
}

// The cause carries OpenSSL's own reason, which names the alert or the fault of the record.
std::string TTlsSession::SessionFailure(unsigned long Error, bool Eof) const {
    if (FSocketError != 0) return "the connection was reset";
    const char* Text = ERR_reason_error_string(
        Eof ? ERR_PACK(ERR_LIB_SSL, 0, SSL_R_UNEXPECTED_EOF_WHILE_READING) : Error);
    const std::string Reason = std::string("(") + (Text ? Text : "unknown error") + ")";
    if (Eof)
        return "the connection ended inside a secure record, so what came is cut short " + Reason;
    const int Code = ERR_GET_REASON(Error);
    if (ERR_GET_LIB(Error) == ERR_LIB_SSL && Code >= SSL_AD_REASON_OFFSET &&
        Code <= SSL_AD_REASON_OFFSET + 255)
        return "the server ended the secure session with an alert " + Reason;
    return "the secure session broke down " + Reason;
}

std::string TTlsSession::HandshakeFailure(unsigned long Error, int Kind) const {
    const long Verify = SSL_get_verify_result(FSsl);
    if (Verify != X509_V_OK)
        return CertificateCause(Verify) + " (" + X509_verify_cert_error_string(Verify) + ")";
    if (FSocketError == WSAECONNRESET) return "the server reset the connection during the handshake";
    if (FSocketError != 0) return "the connection failed during the handshake";
    const int Reason = ERR_GET_REASON(Error);
    if ((Kind == SSL_ERROR_SYSCALL && Error == 0) || Reason == SSL_R_UNEXPECTED_EOF_WHILE_READING)
        return "the server closed the connection during the handshake";
    const char* Text = ERR_reason_error_string(Error);
    const std::string Detail = std::string(" (") + (Text ? Text : "unknown error") + ")";
    switch (Reason) {
        case SSL_R_UNSUPPORTED_PROTOCOL:
        case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
        case SSL_R_NO_PROTOCOLS_AVAILABLE:
            return "the server offers only TLS versions older than 1.2, which are not safe" +
                   Detail;
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_UNKNOWN_PROTOCOL:
            return "the server does not answer in TLS on this port (it may serve plain HTTP)" +
                   Detail;
        default:
            return "the server refused the secure handshake" + Detail;
    }
}

void TTlsSession::Fail(const std::string& Cause) {
    if (!FFailure.empty()) return;
    FFailure = "Secure connection to " + FHostName + " failed: " + Cause;
}
