#pragma once
#include <cstdint>
#include <string>

// The English text of a socket-library error code; "Not a WinSock error" for any other value.
std::string SocketErrorText(int32_t ErrCode);
