#pragma once

// The dashboard's first-run guide: three steps over the dimmed page until the device's preference
// says it was finished. The view runs the fades; this controller decides what each fade leads to,
// so a second press while a step fades out still advances by one step only.

#include "app/screen_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

namespace velkaro::dashboard {

class DashboardOnboardingController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY stepChanged)
    Q_PROPERTY(QString description READ description NOTIFY stepChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY stepChanged)
    Q_PROPERTY(QColor color READ color NOTIFY stepChanged)
    // "center", "bottomRight" or "centerLeft": where the card stands.
    Q_PROPERTY(QString align READ align NOTIFY stepChanged)
    Q_PROPERTY(QString stepText READ stepText NOTIFY stepChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY stepChanged)
public:
    static constexpr const char* kPreferenceKey = "has_onboarded_overlay";

    explicit DashboardOnboardingController(QObject* parent = nullptr);

    bool shown() const { return m_shown; }
    int step() const { return m_step; }
    int stepCount() const;
    QString title() const;
    QString description() const;
    QString icon() const;
    QColor color() const;
    QString align() const;
    QString stepText() const;
    QString buttonText() const;

    // The step's button: the next step, or the end of the guide on the last one.
    Q_INVOKABLE void next();
    // The close button: the guide is stored as finished and goes.
    Q_INVOKABLE void finish();
    // The view's fade-out has run to its end (a fade cut short by another never reports).
    Q_INVOKABLE void fadedOut();

signals:
    void shownChanged();
    void stepChanged();
    void fadeInRequested();
    void fadeOutRequested();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    enum class Leaving { None, ToNextStep, Finished };

    bool m_shown = false;
    int m_step = 0;
    Leaving m_leaving = Leaving::None;
};

}  // namespace velkaro::dashboard
