#pragma once

#include <stdexcept>
#include <string>

// A failure inside a handler. It carries the run time's own text ("File not
// found", "Scrollbar property out of range", ...); the error box that catches
// it adds the closing full stop.
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An I/O failure with the run time's numeric code (2 "File not found",
// 5 "File access denied", 101 "Disk full", otherwise "I/O error %d").
class InOutError : public RunError {
public:
    explicit InOutError(int code);
    int code() const { return m_code; }

    static std::string textFor(int code);

private:
    int m_code;
};
