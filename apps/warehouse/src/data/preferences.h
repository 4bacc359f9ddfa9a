#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace velkaro {

// The device's key-value preferences (not secrets: those go to the protected store).
// One INI file in the user's config folder; values keep their type (string, bool, int, double).
class Preferences {
public:
    // The default file is <config>/Velkaro/preferences.ini; tests pass a file of their own.
    static std::unique_ptr<Preferences> load(const QString& filePath = {});
    explicit Preferences(const QString& filePath);

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<int> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, int value);
    void setDouble(const QString& key, double value);
    void remove(const QString& key);
    bool containsKey(const QString& key) const;
    QString filePath() const { return m_settings.fileName(); }

private:
    void write(const QString& key, const QVariant& value);
    mutable QSettings m_settings;
};

}  // namespace velkaro
