#pragma once

#include <QColor>
#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// Light or dark look of the whole application; the views bind to it.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY darkChanged)
public:
    // One theme for the process: C++ switches it, every engine's views bind to it.
    static AppTheme* instance() {
        static AppTheme theme;
        return &theme;
    }
    static AppTheme* create(QQmlEngine*, QJSEngine*) {
        QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
        return instance();
    }
    bool dark() const { return m_dark; }
    void setDark(bool dark) {
        if (m_dark == dark) return;
        m_dark = dark;
        emit darkChanged();
    }
    QColor background() const { return m_dark ? QColor(0x12, 0x12, 0x14) : QColor(0xF7, 0xF8, 0xFA); }
    QColor foreground() const { return m_dark ? QColor(0xF2, 0xF2, 0xF5) : QColor(0x1A, 0x1C, 0x20); }

signals:
    void darkChanged();

private:
    AppTheme() = default;  // private, so QML takes the shared instance from create()
    bool m_dark = false;
};
