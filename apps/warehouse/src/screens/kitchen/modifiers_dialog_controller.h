#pragma once

// The modifiers dialog of a dish, opened from "Опции" of the menu: its groups of choices with their
// options, each change written at once.

#include "app/screen_controller.h"
#include "data/modifiers_repository.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace velkaro::kitchen {

class ModifiersDialogController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString dishId READ dishId WRITE setDishId NOTIFY changed)
    Q_PROPERTY(QString dishName READ dishName NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
public:
    explicit ModifiersDialogController(QObject* parent = nullptr);
    ~ModifiersDialogController() override;

    QString dishId() const { return m_dishId; }
    void setDishId(const QString& id);
    QString dishName() const { return m_dishName; }
    bool loading() const { return m_loading; }
    // Each {id, name, ruleText, options: [{id, name, priceText, available}]}.
    QVariantList groups() const;
    const QList<ModifierGroup>& loadedGroups() const { return m_groups; }

    // The message for a field's text, empty when it reads.
    Q_INVOKABLE QString wholeError(const QString& text) const;
    Q_INVOKABLE QString decimalError(const QString& text) const;
    // False (nothing written) when a number is refused; an empty name writes nothing.
    Q_INVOKABLE bool addGroup(const QString& name, const QString& minText, const QString& maxText);
    Q_INVOKABLE bool addOption(const QString& groupId, const QString& name, const QString& surchargeText);
    Q_INVOKABLE void toggleAvailability(const QString& optionId);
    Q_INVOKABLE void deleteOption(const QString& optionId);
    Q_INVOKABLE void deleteGroup(const QString& groupId);
    Q_INVOKABLE void reload();

signals:
    void changed();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void afterWrite(QCoro::Task<> write);

    QString m_dishId;
    QString m_dishName;
    bool m_loading = true;
    QList<ModifierGroup> m_groups;
};

}  // namespace velkaro::kitchen
