#pragma once

#include "providers/theme_mode_provider.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace velkaro {

// The root view's controller: window title and the theme of the root provider scope's
// themeModeProvider, applied to the process-wide AppTheme.
class RootViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // The length of the theme's cross-fade, linear.
    Q_PROPERTY(int themeAnimationMs READ themeAnimationMs CONSTANT)
public:
    explicit RootViewController(QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Velkaro Склад"); }
    bool dark() const { return m_dark; }
    int themeAnimationMs() const { return 200; }

    // The theme a mode shows; VELKARO_THEME=dark|light (screenshots) wins over everything.
    static bool darkFor(ThemeMode mode);

signals:
    void darkChanged();

private:
    void apply(ThemeMode mode);

    bool m_dark = false;
    vx::Subscription m_themeMode;
};

}  // namespace velkaro
