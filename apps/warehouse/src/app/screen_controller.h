#pragma once

// The base of every screen controller: a QObject made by a view, which takes the provider container of
// the view's ProviderScope once the view is complete (tests attach one directly), and owns the task
// runner every coroutine of the screen goes through. Derive from it by its full name,
// `public velkaro::ScreenController`: the QML type registrar of this Qt finds a base only by that name,
// and a controller whose base it misses is no QObject to the views and the lint.

#include "app/task_runner.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include <functional>

namespace velkaro {

class ScreenController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // Known to QML as a base, so views and lint see every controller as the QObject it is.
    QML_ANONYMOUS
public:
    explicit ScreenController(QObject* parent = nullptr);
    ~ScreenController() override;

    // Works in `container` from now on (null, or the same container again, does nothing).
    void attach(vx::ProviderContainer* container);
    vx::ProviderContainer* container() const { return m_container; }

    void classBegin() override {}
    void componentComplete() override;

    // Tasks not yet handed back; tests wait for none (tests/support/settle.h).
    int pendingTasks() const { return m_tasks.pending(); }

    // Tests see where the controller navigates instead of moving a router.
    void setNavigator(std::function<void(const QString&)> navigate) { m_navigator = std::move(navigate); }

protected:
    // The container is known (never null; m_container is set): subscribe to what the screen shows.
    virtual void attached(vx::ProviderContainer* container) = 0;
    TaskRunner& tasks() { return m_tasks; }
    // The one way a screen navigates: the scope's router moves to `location`.
    void navigate(const QString& location);
    bool isComplete() const { return m_complete; }

    vx::ProviderContainer* m_container = nullptr;

private:
    bool m_complete = false;
    std::function<void(const QString&)> m_navigator;
    TaskRunner m_tasks;
};

}  // namespace velkaro
