#pragma once

// The waiter terminal ("/waiter-terminal"): six fixed tables, each with the state of its oldest active
// order, and the order sheet of a tapped table. While it is open the device follows the warehouse's
// orders of other devices.

#include "app/screen_controller.h"
#include "data/sqlite_connection.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <vector>

namespace velkaro::kitchen {

class TableOrderSheetController;

class WaiterTerminalScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList tables READ tables NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit WaiterTerminalScreenController(QObject* parent = nullptr);
    ~WaiterTerminalScreenController() override;

    int status() const { return m_status; }
    QString error() const { return m_error; }
    // The six tables in label order, each {label, busy, ready, stateText, amountText}.
    QVariantList tables() const;
    // The order a table shows, if any.
    std::optional<Row> orderOf(const QString& label) const;

    // A tap on a table: its order sheet, owned here, one at a time.
    Q_INVOKABLE velkaro::kitchen::TableOrderSheetController* sheetFor(int table);
    Q_INVOKABLE void openTable(int table);

signals:
    void changed();
    void sheetRequested(velkaro::kitchen::TableOrderSheetController* sheet);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refresh();

    std::vector<vx::Subscription> m_subscriptions;
    int m_status = Loading;
    QString m_error;
    QHash<QString, Row> m_byLabel;
    QPointer<TableOrderSheetController> m_sheet;
};

}  // namespace velkaro::kitchen
