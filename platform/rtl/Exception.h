#pragma once

#include <exception>
#include <string>
#include <utility>

/// The base of every error this program raises. The message is kept whole,
/// NUL bytes included; what() gives the same bytes as a C string.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};
