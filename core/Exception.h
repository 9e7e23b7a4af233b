#pragma once
#include <stdexcept>
#include <string>

// Root of every error the program raises; its text is what the user sees in the error box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& Msg) : std::runtime_error(Msg) {}
    std::string Message() const { return what(); }
};

// printf-style formatting for the error texts that carry numbers and names.
std::string Format(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));
