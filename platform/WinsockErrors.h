#pragma once
#include "platform/PosixSockets.h"

// The Winsock error code for an errno value of the socket calls.
int WinsockErrorOfErrno(int Errno);

// The Winsock error code for the outcome of a host look-up (0 when found).
int WinsockErrorOfLookup(Posix::TLookup Outcome);
