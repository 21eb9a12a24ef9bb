#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// The one exception type of the database layer. It carries the server's (or the
// layer's) message as the user should read it, plus the statement for support staff.
class DbError : public std::runtime_error {
public:
    // The failures the program can say more of than the server: they concern the database as a
    // whole, not the statement, and the user (or an administrator) can do something about them.
    enum class Kind {
        Other,
        Busy,       // another connection held the lock longer than this one waits
        Full,       // no room is left for the database
        ReadOnly,   // the file, a file beside it or its folder cannot be written
        CannotOpen, // the file or a file beside it cannot be opened
    };

    explicit DbError(const QString& message, const QString& statement = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement) {}
    DbError(Kind kind, const QString& message, const QString& serverText, const QString& statement = {})
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message),
          m_serverText(serverText), m_statement(statement) {}

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    // The server's own words, which the message holds in parentheses; empty when the message is
    // the server's text alone or the layer's own.
    const QString& serverText() const { return m_serverText; }
    const QString& statement() const { return m_statement; }
    // The next statement would meet it too: a run of many writes stops at the first.
    bool concernsTheDatabase() const { return m_kind != Kind::Other; }

private:
    Kind m_kind = Kind::Other;
    QString m_message;
    QString m_serverText;
    QString m_statement;
};

} // namespace db
