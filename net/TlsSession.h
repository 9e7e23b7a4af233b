#pragma once
// One TLS client session over a socket of the socket library, the only place that talks to
// OpenSSL. Its records travel through the library's own non-blocking recv and send, so the
// library's notification rules hold unchanged: a recv that a read or the handshake makes
// re-enables FD_READ, a send that could not take everything arms FD_WRITE. The server's
// certificate chain is verified against the system's trust store (OpenSSL's default paths, which
// SSL_CERT_FILE and SSL_CERT_DIR override) and its name against the host asked for; nothing turns
// that off.
#include <string>

#include "platform/Winsock.h"

struct bio_st;
struct ssl_st;

class TTlsSession {
public:
    // What a step wants next: it is done, it waits for the socket to become readable or
    // writable, the peer ended the session (close_notify, or a TCP end between records), or the
    // session failed (Failure() says why).
    enum TResult { tlsDone, tlsWantRead, tlsWantWrite, tlsClosed, tlsFailed };

    // HostName is what the certificate must name: a DNS name (also sent as the server name) or
    // an address, IPv4 or IPv6 (bare or in brackets), which is sent as no name. Endpoint is where
    // the connection goes ("address:port"): a session made with the same name at the same
    // endpoint is offered for resumption, and no other.
    TTlsSession(SOCKET Handle, const std::string& HostName, const std::string& Endpoint);
    ~TTlsSession();
    TTlsSession(const TTlsSession&) = delete;
    TTlsSession& operator=(const TTlsSession&) = delete;

    TResult Handshake();
    bool Established() const { return FEstablished; }
    // The handshake resumed an earlier session with the peer instead of a full one.
    bool Resumed() const;
    // Got is the count of plaintext bytes taken; with tlsDone it is above zero.
    TResult Read(void* Buffer, int Size, int& Got);
    // Written may be below Len: records go out whole, and the rest waits for the next call, which
    // must offer the same bytes again from the first one not written.
    TResult Write(const void* Data, int Len, int& Written);
    // Sends close_notify without waiting for the peer's.
    void Close();
    // Bytes read from the socket that a Read can still deliver without the socket.
    bool HasPending() const;
    // True while the peer has sent nothing for the application and the session goes on. Records
    // of the protocol's own that wait on the socket (a TLS 1.3 session ticket) are taken on the
    // way; plaintext, part of a record, the peer's end or a failure are not quiet.
    bool Quiet();
    int Pending() const;

    // A read that must wait until the socket is writable, or a write until it is readable: the
    // other direction's notification resumes them.
    bool ReadWantsWrite() const { return FReadWantsWrite; }
    bool WriteWantsRead() const { return FWriteWantsRead; }

    // What the socket component has posted on the session's behalf and not yet seen handled, so
    // that it posts each at most once.
    struct TPosted {
        bool Read = false;
        bool Close = false;
    };
    TPosted Posted;

    // Why the session failed, as a sentence a user can act on; empty while it has not.
    const std::string& Failure() const { return FFailure; }
    // The socket library's error behind a failure (a reset), or 0.
    int SocketError() const { return FSocketError; }

private:
    static int BioWrite(bio_st* Bio, const char* Data, int Len);
    static int BioRead(bio_st* Bio, char* Buffer, int Size);
    static long BioCtrl(bio_st* Bio, int Cmd, long Num, void* Ptr);
    TResult Outcome(int Ret);
    std::string SessionFailure(unsigned long Error, bool Eof) const;
    void Fail(const std::string& Cause);
    std::string HandshakeFailure(unsigned long Error, int Kind) const;

    SOCKET FHandle;
    ssl_st* FSsl = nullptr;
    std::string FHostName;
    std::string FPeer;  // the name and endpoint its sessions are kept under
    std::string FFailure;
    int FSocketError = 0;
    bool FEstablished = false;
    bool FPeerEnded = false;  // the connection ended between records, without close_notify
    bool FReadWantsWrite = false;
    bool FWriteWantsRead = false;
};
