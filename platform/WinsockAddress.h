#pragma once
// Endpoints to and from the socket library's address records (SOCKADDR_IN, SOCKADDR_IN6).
#include "platform/PosixSockets.h"
#include "platform/Winsock.h"

// The length of the record of Family.
int AddressLength(Posix::TFamily Family);

// The record of E in Out; its length.
int ToAddressRecord(const Posix::TEndpoint& E, SOCKADDR_STORAGE* Out);

// An address given by the caller for a socket of Family: of that family (else WSAEAFNOSUPPORT),
// and at least as long as its record (else WSAEFAULT). 0 or that error.
int FromAddressRecord(const SOCKADDR* Name, int NameLen, Posix::TFamily Family,
                      Posix::TEndpoint* E);
