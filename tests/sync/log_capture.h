/*
 * Swaps in a Qt message handler for the object's lifetime: messages of the matching category are
 * kept in order and go no further, the others are passed on to the handler installed before.
 */
#pragma once

// Collects the log lines of one category while alive.

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace testing {

class LogCapture {
public:
    explicit LogCapture(const char* category) : m_category(category) {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    const QStringList& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (s_current && context.category && s_current->m_category == context.category)
            s_current->m_lines.append(message);
        else if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    // Qt's handler is a plain function with no user pointer, so the static handle() reaches the
    // object through this.
    inline static LogCapture* s_current = nullptr;
    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

}  // namespace testing
