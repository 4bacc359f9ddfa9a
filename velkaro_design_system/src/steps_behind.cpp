/*
 * Works through a list of functions one per event on the context's thread. A heap object moves
 * itself there and posts itself a low-priority event; handling it runs one step and posts the
 * next. The object owns itself and ends through deleteLater() once nothing is left.
 */
#include "steps_behind.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace DesignSystem {

namespace {

class StepsBehind : public QObject {
public:
    StepsBehind(QObject& context, std::vector<std::function<void()>> steps)
        : m_context(&context), m_steps(std::move(steps)) {
        moveToThread(context.thread());
        // Must stay last: the context's thread may start on the event, and even delete this
        // object, before the constructor returns.
        queueNext();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != stepEvent()) return QObject::event(event);
        // A context gone since the last step drops the rest.
        if (!m_context) m_next = m_steps.size();
        if (m_next < m_steps.size()) m_steps[m_next++]();
        queueNext();
        return true;
    }

private:
    static QEvent::Type stepEvent() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    void queueNext() {
        if (m_next < m_steps.size())
            QCoreApplication::postEvent(this, new QEvent(stepEvent()), Qt::LowEventPriority);
        else
            deleteLater();
    }

    QPointer<QObject> m_context;
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;
};

}  // namespace

void runStepsBehind(QObject* context, std::vector<std::function<void()>> steps) {
    if (!context || steps.empty()) return;
    new StepsBehind(*context, std::move(steps));
}

}  // namespace DesignSystem
