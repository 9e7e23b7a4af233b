/*
 * Translates the failures of the POSIX socket and look-up calls into the Winsock error codes
 * callers expect. WinsockErrorOfErrno maps errno values and folds several of them into one code.
 * WinsockErrorOfLookup maps the outcome of a host look-up. Both give 0 for success.
 */
#include "platform/WinsockErrors.h"

#include <cerrno>

#include "platform/Winsock.h"

// EPIPE is not here: whether it means a local shutdown or a lost connection depends on the socket.
int WinsockErrorOfErrno(int Errno) {
    // Zero maps to 0, so a caller may pass errno even when nothing failed. Any value not listed
    // here, for instance an errno with no Winsock counterpart, becomes WSAEINVAL.
    switch (Errno) {
        case 0:
            return 0;
        case EINTR:
            return WSAEINTR;
        case EBADF:
        // A bad descriptor and a non-socket descriptor both become WSAENOTSOCK, so WSAEBADF is
        // never produced here.
        case ENOTSOCK:
            return WSAENOTSOCK;
        case EACCES:
        case EPERM:
            return WSAEACCES;
        case EFAULT:
            return WSAEFAULT;
        case EINVAL:
            return WSAEINVAL;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
        // Listed only where EAGAIN differs from EWOULDBLOCK, since two case labels of equal value
        // would not compile.
        case EAGAIN:
#endif
        // A call that would block and a connect still in progress both report WSAEWOULDBLOCK, the
        // code a non-blocking Winsock call gives in either case.
        case EINPROGRESS:
            return WSAEWOULDBLOCK;
        case EALREADY:
            return WSAEALREADY;
        case EDESTADDRREQ:
            return WSAEDESTADDRREQ;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EPROTOTYPE:
            return WSAEPROTOTYPE;
        case ENOPROTOOPT:
            return WSAENOPROTOOPT;
        case EPROTONOSUPPORT:
            return WSAEPROTONOSUPPORT;
        case ESOCKTNOSUPPORT:
            return WSAESOCKTNOSUPPORT;
        case EOPNOTSUPP:
            return WSAEOPNOTSUPP;
        case EPFNOSUPPORT:
            return WSAEPFNOSUPPORT;
        case EAFNOSUPPORT:
            return WSAEAFNOSUPPORT;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ENETRESET:
            return WSAENETRESET;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case ECONNRESET:
            return WSAECONNRESET;
        case ENOBUFS:
        // Running out of memory is reported as a lack of buffer space, the nearest Winsock code.
        case ENOMEM:
            return WSAENOBUFS;
        case EISCONN:
            return WSAEISCONN;
        case ENOTCONN:
            return WSAENOTCONN;
        case ESHUTDOWN:
            return WSAESHUTDOWN;
        case ETOOMANYREFS:
            return WSAETOOMANYREFS;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case ELOOP:
            return WSAELOOP;
        case ENAMETOOLONG:
            return WSAENAMETOOLONG;
        case EHOSTDOWN:
            return WSAEHOSTDOWN;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        case ENOTEMPTY:
            return WSAENOTEMPTY;
        case EUSERS:
            return WSAEUSERS;
        case EDQUOT:
            return WSAEDQUOT;
        case ESTALE:
            return WSAESTALE;
        case EREMOTE:
            return WSAEREMOTE;
        default:
            return WSAEINVAL;
    }
}

int WinsockErrorOfLookup(Posix::TLookup Outcome) {
    switch (Outcome) {
        case Posix::TLookup::Found:
            return 0;
        case Posix::TLookup::NotFound:
            return WSAHOST_NOT_FOUND;
        case Posix::TLookup::TryAgain:
            return WSATRY_AGAIN;
        case Posix::TLookup::NoMemory:
            return WSAENOBUFS;
        // A general failure leaves the switch and becomes WSANO_RECOVERY, as would any value
        // outside the enumeration.
        case Posix::TLookup::Failed:
            break;
    }
    return WSANO_RECOVERY;
}
