/*
 * Provides the free functions behind the Win32-shaped interface. These cover picking the installed
 * window system, falling back to a Qt one made at first use, and MulDiv's rounding. They also
 * derive the message-box caption from a given title or the executable's path, and show an escaped
 * exception through whichever window system's MessageBoxA is installed.
 */
#include "platform/Windows.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/QtWindowSystem.h"

const HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));

namespace {
TWindowSystem* Installed = nullptr;

TWindowSystem& DefaultWindowSystem() {
    static TQtWindowSystem Default;
    return Default;
}
}  // namespace

TWindowSystem& WindowSystem() {
    return Installed ? *Installed : DefaultWindowSystem();
}

// Previous is the effective system, so with nothing installed it is the default's address; passing
// it back later behaves like nullptr.
TWindowSystem* SetWindowSystem(TWindowSystem* Impl) {
    TWindowSystem* Previous = &WindowSystem();
    Installed = Impl;
    return Previous;
}

// MulDiv(5, 3, 2): product 15, (15 + 1) / 2 = 8; MulDiv(-5, 3, 2) gives -8. Two ints cannot
// overflow the 64-bit product.
int MulDiv(int A, int B, int C) {
    if (C == 0) return -1;
    const int64_t Product = static_cast<int64_t>(A) * B;
    // Round half away from zero: add half the divisor's magnitude in the product's direction.
    const bool Negative = (Product < 0) != (C < 0);
    const int64_t Num = Product < 0 ? -Product : Product;
    const int64_t Den = C < 0 ? -static_cast<int64_t>(C) : C;
    const int64_t Magnitude = (Num + Den / 2) / Den;
    const int64_t Result = Negative ? -Magnitude : Magnitude;
    if (Result > INT_MAX || Result < INT_MIN) return -1;
    return static_cast<int>(Result);
}

// When there is no '/', npos + 1 wraps to 0 and the whole string is kept; "/usr/bin/MYAPP.bin"
// becomes "Myapp", and the first character keeps its case.
std::string ApplicationTitleOf(const std::string& ExePath) {
    std::string Name = ExePath.substr(ExePath.find_last_of('/') + 1);
    Name = Name.substr(0, Name.find('.'));
    for (size_t I = 1; I < Name.size(); ++I)
        Name[I] = static_cast<char>(std::tolower(static_cast<unsigned char>(Name[I])));
    return Name;
}

namespace {
std::string& GivenTitle() {
    static std::string Title;
    return Title;
}
}  // namespace

void SetApplicationTitle(std::string Title) {
    GivenTitle() = std::move(Title);
}

// Not cached: every call reads the link again. readlink writes no terminator, so N bounds the
// copy; on failure the path and the title stay empty.
std::string ApplicationTitle() {
    if (!GivenTitle().empty()) return GivenTitle();
    std::string Path;
    char Buf[4096];
    const ssize_t N = ::readlink("/proc/self/exe", Buf, sizeof Buf - 1);
    if (N > 0) Path.assign(Buf, static_cast<size_t>(N));
    return ApplicationTitleOf(Path);
}

std::string ErrorBoxText(const std::string& Message) {
    // '.' is 0x2E: "Disk full" becomes "Disk full.", while "Failed (3)" is kept since ')' is
    // lower.
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.') return Message + ".";
    return Message;
}

// A std::exception shows its what() text; anything else shows "Unknown error".
void ShowException(std::exception_ptr Error) {
    std::string Text;
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& E) {
        Text = E.what();
    } catch (...) {
        Text = "Unknown error";
    }
    MessageBoxA(nullptr, ErrorBoxText(Text).c_str(), ApplicationTitle().c_str(),
                MB_OK | MB_ICONERROR);
}
