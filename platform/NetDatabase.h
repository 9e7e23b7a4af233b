#pragma once
// Service and protocol entries: the system's databases first, then a built-in table of the common
// ones, for the minimal machines that have no /etc/services or /etc/protocols. Entries point into
// storage of the calling thread, valid until its next look-up of the same kind.
#include "platform/Winsock.h"

// Nullptr when the name is in neither place. Proto may be nullptr (any protocol).
SERVENT* FindServiceEntry(const char* Name, const char* Proto);
PROTOENT* FindProtocolEntry(const char* Name);

// Whether the system's databases are consulted; off, only the built-in table answers, as on a
// machine without them. Returns the previous setting.
bool UseSystemNetDatabases(bool Use);
