#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace velkaro::arrival {

// What the quick product form holds while it is open: the texts as typed, the unit and the
// storefront switch (the barcode stays with the controller, which checks it). The dialog binds
// its fields here; the save reads them from here.
class QuickCreateFields : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by QuickCreateProductController")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString sellingPrice READ sellingPrice WRITE setSellingPrice NOTIFY changed)
    Q_PROPERTY(QString costPrice READ costPrice WRITE setCostPrice NOTIFY changed)
    Q_PROPERTY(QString quantity READ quantity WRITE setQuantity NOTIFY changed)
    Q_PROPERTY(QString minStock READ minStock WRITE setMinStock NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(bool storefront READ storefront WRITE setStorefront NOTIFY changed)
    // Index into `units`; the first unit when the form opens.
    Q_PROPERTY(int unitIndex READ unitIndex WRITE setUnitIndex NOTIFY changed)
public:
    explicit QuickCreateFields(QStringList units, QObject* parent = nullptr);

    // A fresh form: empty texts, one piece to receive, the first unit, the switch off.
    void reset();
    // The form as the save takes it (the unit by its name).
    QVariantMap values() const;

    QString name() const { return m_name; }
    void setName(const QString& v) { set(m_name, v); }
    QString sellingPrice() const { return m_sellingPrice; }
    void setSellingPrice(const QString& v) { set(m_sellingPrice, v); }
    QString costPrice() const { return m_costPrice; }
    void setCostPrice(const QString& v) { set(m_costPrice, v); }
    QString quantity() const { return m_quantity; }
    void setQuantity(const QString& v) { set(m_quantity, v); }
    QString minStock() const { return m_minStock; }
    void setMinStock(const QString& v) { set(m_minStock, v); }
    QString description() const { return m_description; }
    void setDescription(const QString& v) { set(m_description, v); }
    bool storefront() const { return m_storefront; }
    void setStorefront(bool v) { set(m_storefront, v); }
    int unitIndex() const { return m_unitIndex; }
    void setUnitIndex(int v) { set(m_unitIndex, v); }

signals:
    void changed();

private:
    template <typename T>
    void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        emit changed();
    }

    QStringList m_units;
    QString m_name, m_sellingPrice, m_costPrice, m_quantity, m_minStock, m_description;
    bool m_storefront = false;
    int m_unitIndex = 0;
};

}  // namespace velkaro::arrival
