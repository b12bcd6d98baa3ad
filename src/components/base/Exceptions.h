#pragma once
// The error classes the program raises. Every failure is one of these; the application's
// default error box shows its message.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A list position that does not exist.
class EStringListError : public Exception {
public:
    explicit EStringListError(int index)
        : Exception("List index out of bounds (" + std::to_string(index) + ")") {}
};

// The same message from a component's own list (the mixer's destinations).
class EListError : public Exception {
public:
    explicit EListError(int index)
        : Exception("List index out of bounds (" + std::to_string(index) + ")") {}
};

// A control that cannot take another line.
class EOutOfResources : public Exception {
public:
    EOutOfResources() : Exception("Unable to insert a line") {}
};

// The media player's failures.
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

// A failed file operation, with its code.
class EInOutError : public Exception {
public:
    EInOutError(int code, const std::string& message) : Exception(message), ErrorCode(code) {}
    int ErrorCode;
};

// A command given up because the program is ending: it ends the handler without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};
