#pragma once

#include "app/screen_controller.h"
#include "providers/theme_mode_provider.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace velkaro {

// The root view's controller: window title and the theme of the root provider scope's
// themeModeProvider, applied to the design system's AppTheme.
class RootViewController : public velkaro::ScreenController {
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

    // The theme a mode shows.
    static bool darkFor(ThemeMode mode);

    void componentComplete() override;

signals:
    void darkChanged();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void apply(ThemeMode mode);

    bool m_dark = false;
    vx::Subscription m_themeMode;
};

}  // namespace velkaro
