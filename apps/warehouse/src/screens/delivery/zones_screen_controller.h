#pragma once

// The delivery zones of the selected warehouse on the marketplace: the list with its active count,
// switching a zone on and off, deleting one, and adding a zone for the whole country, for ticked
// cities or for a boundary drawn on the map (ZonePolygonEditorController). The zones are the
// backend's; nothing is kept locally and every write is sent straight away while the user waits.

#include "app/screen_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QJsonArray>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace velkaro::delivery {

class ZonePolygonEditorController;

// One built-in city of the city dialog.
struct ZoneCity {
    const char* key;
    QString name;
    double lat;
    double lng;
};
const QList<ZoneCity>& zoneCities();

// What a typed field of the add dialogs means: its value, or the message shown at the field.
struct ZoneField {
    double value = 0.0;
    QString error;  // empty: the value stands
};
// Money: decimals with a comma or a point; an empty field takes `fallback`.
ZoneField zoneMoneyField(const QString& text, double fallback);
// Minutes: a whole number; an empty field takes `fallback`.
ZoneField zoneMinutesField(const QString& text, int fallback);

class DeliveryZonesScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList zones READ zones NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    // A warehouse and a company are known: zones can be added.
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    // A write is on its way: the view keeps its buttons off.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QVariantList cities READ cities CONSTANT)
    // The zone editor's tile style (configuration); empty: the editor's map says it is not set up.
    Q_PROPERTY(QString zoneTileTemplate READ zoneTileTemplate NOTIFY changed)
public:
    explicit DeliveryZonesScreenController(QObject* parent = nullptr);
    ~DeliveryZonesScreenController() override;

    bool loading() const { return m_loading; }
    QVariantList zones() const { return m_tiles; }
    int activeCount() const { return m_activeCount; }
    bool canAdd() const;
    bool busy() const { return m_busy; }
    QVariantList cities() const;
    QString zoneTileTemplate() const;
    QJsonArray rows() const { return m_rows; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleZone(const QString& id);
    // The view has asked and the user said "Удалить".
    Q_INVOKABLE void deleteZone(const QString& id);
    // The message for a typed field ("" when it reads, or is empty).
    Q_INVOKABLE QString moneyError(const QString& text) const;
    Q_INVOKABLE QString minutesError(const QString& text) const;
    // False (and nothing sent) when a field is refused or there is no warehouse or company.
    Q_INVOKABLE bool addCountryZone(const QString& fee, const QString& minOrder, const QString& minutes);
    // One zone per ticked city, in ticking order, in one request.
    Q_INVOKABLE bool addCityZones(const QStringList& cityNames, const QString& fee, const QString& freeFrom,
                                  const QString& minOrder, const QString& minutes);
    // A fresh polygon editor (the previous one goes); the view shows it and hands it to savePolygonZone.
    Q_INVOKABLE velkaro::delivery::ZonePolygonEditorController* newPolygonEditor();
    Q_INVOKABLE bool savePolygonZone(velkaro::delivery::ZonePolygonEditorController* editor, const QString& name,
                                     const QString& fee, const QString& freeFrom, const QString& minOrder,
                                     const QString& minutes);

signals:
    void changed();
    void loadEnded();
    // A write ended; `ok` false after a failure (its message is shown).
    void writeEnded(bool ok);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void loaded(quint64 number, const QJsonArray& rows, bool ok);
    bool insert(const QJsonArray& rows);
    void written(const QString& error, const QString& doneMessage);
    QJsonObject rowById(const QString& id) const;

    bool m_loading = true;
    bool m_busy = false;
    int m_activeCount = 0;
    quint64 m_loadsStarted = 0;
    quint64 m_loadApplied = 0;
    QJsonArray m_rows;
    QVariantList m_tiles;
    ZonePolygonEditorController* m_editor = nullptr;
};

}  // namespace velkaro::delivery
