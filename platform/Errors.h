#pragma once

#include <QString>

#include <exception>
#include <string>

namespace platform {

/// An error that reaches the user as a message box. Carries its text as the user sees it.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

/// An operating-system error: carries the system's code and text.
class OsError : public Exception {
public:
    OsError(int code, const QString &systemText)
        : Exception(QStringLiteral("System Error.  Code: %1.\n%2").arg(code).arg(systemText)),
          m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

/// A text that is not a valid number or date where one is required.
class ConvertError : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
