#include "platform/Winsock.h"

#include "platform/PosixWinsock.h"

namespace {
TWinsock* Installed = nullptr;

// Made after the window system, so that it is gone before the window system at exit: its
// destructor cancels the look-ups whose threads would otherwise still post to it.
TWinsock& DefaultWinsock() {
    static TWinsock& Default = []() -> TWinsock& {
        WindowSystem();
        static TPosixWinsock Posix;
        return Posix;
    }();
    return Default;
}
}  // namespace

TWinsock& Winsock() {
    return Installed ? *Installed : DefaultWinsock();
}

TWinsock* SetWinsock(TWinsock* Impl) {
    TWinsock* Previous = &Winsock();
    Installed = Impl;
    return Previous;
}
