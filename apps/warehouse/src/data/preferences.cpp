/*
 * Stores typed settings as text in an INI file, with two entries per key: the value under
 * "values/" and its type name under "types/". A setter writes the tag, then hands the text to
 * write(), which stores it and syncs at once. A getter checks the tag before it parses the value,
 * so a key that is missing or was stored as another type reads as none, without conversion.
 */
#include "data/preferences.h"

#include <QDir>
#include <QStandardPaths>

namespace velkaro {

std::unique_ptr<Preferences> Preferences::load(const QString& filePath) {
    QString path = filePath;
    if (path.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                            QStringLiteral("/Velkaro");
        // mkpath() creates missing parent folders too and succeeds when the folder already exists,
        // so this can run on each load.
        QDir().mkpath(dir);
        path = dir + QStringLiteral("/preferences.ini");
    }
    return std::make_unique<Preferences>(path);
}

Preferences::Preferences(const QString& filePath) : m_settings(filePath, QSettings::IniFormat) {}

// INI files keep every value as text; a stored type tag keeps "1" (string) apart from 1 (int).
namespace {
QString typedKey(const QString& key) { return QStringLiteral("values/") + key; }
QString typeKey(const QString& key) { return QStringLiteral("types/") + key; }
}  // namespace

std::optional<QString> Preferences::getString(const QString& key) const {
    if (m_settings.value(typeKey(key)).toString() != QLatin1String("string")) return std::nullopt;
    return m_settings.value(typedKey(key)).toString();
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    if (m_settings.value(typeKey(key)).toString() != QLatin1String("bool")) return std::nullopt;
    // Stored text other than "true" reads as false; the number getters give none for text they
    // can't parse.
    return m_settings.value(typedKey(key)).toString() == QLatin1String("true");
}

std::optional<int> Preferences::getInt(const QString& key) const {
    if (m_settings.value(typeKey(key)).toString() != QLatin1String("int")) return std::nullopt;
    bool ok = false;
    const int v = m_settings.value(typedKey(key)).toString().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    if (m_settings.value(typeKey(key)).toString() != QLatin1String("double")) return std::nullopt;
    bool ok = false;
    const double v = m_settings.value(typedKey(key)).toString().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

void Preferences::setString(const QString& key, const QString& value) {
    m_settings.setValue(typeKey(key), QStringLiteral("string"));
    write(key, value);
}
void Preferences::setBool(const QString& key, bool value) {
    m_settings.setValue(typeKey(key), QStringLiteral("bool"));
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}
void Preferences::setInt(const QString& key, int value) {
    m_settings.setValue(typeKey(key), QStringLiteral("int"));
    write(key, QString::number(value));
}
void Preferences::setDouble(const QString& key, double value) {
    m_settings.setValue(typeKey(key), QStringLiteral("double"));
    // Seventeen significant digits bring a finite double back exactly: 0.1 is stored as
    // 0.10000000000000001 and parses to the same value. The default six digits would lose
    // precision.
    write(key, QString::number(value, 'g', 17));
}

void Preferences::remove(const QString& key) {
    m_settings.remove(typeKey(key));
    m_settings.remove(typedKey(key));
    m_settings.sync();
}

// The tag alone decides, as the setters write one with each value and remove() drops both.
bool Preferences::containsKey(const QString& key) const { return m_settings.contains(typeKey(key)); }

void Preferences::write(const QString& key, const QVariant& value) {
    m_settings.setValue(typedKey(key), value);
    m_settings.sync();
}

}  // namespace velkaro
