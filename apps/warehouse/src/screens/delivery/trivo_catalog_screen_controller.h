#pragma once

// The storefront catalogue ("/trivo-catalog"): every product of the selected warehouse, searched and
// filtered, with one product's storefront switch, switching all loaded products on or off, and the
// storefront editor of one product. The list is read when the screen opens, after a bulk action and
// after a save in the editor; it does not follow changes made elsewhere meanwhile.
//
// Every write changes the local rows and queues exactly the columns it changed, in one transaction:
// a queued row may reach the backend hours later, so it never carries stock or prices read earlier.

#include "app/screen_controller.h"
#include "screens/delivery/trivo_catalog_model.h"
#include "screens/delivery/trivo_product_editor_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

namespace velkaro::delivery {

class TrivoCatalogScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool onlyEnabled READ onlyEnabled NOTIFY changed)
    // Empty while the list shows rows (or is loading); else what the empty list says.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString enableAllText READ enableAllText NOTIFY changed)
    Q_PROPERTY(bool bulkBusy READ bulkBusy NOTIFY changed)
public:
    explicit TrivoCatalogScreenController(QObject* parent = nullptr);
    ~TrivoCatalogScreenController() override;

    bool loading() const { return m_loading; }
    TrivoCatalogModel* products() { return &m_model; }
    const TrivoCatalogModel& model() const { return m_model; }
    int publicCount() const { return m_model.publicCount(); }
    int loadedCount() const { return int(m_model.loadedCount()); }
    QString countLine() const;
    QString searchText() const { return m_query; }
    bool onlyEnabled() const { return m_onlyEnabled; }
    QString emptyText() const;
    QString enableAllText() const;
    bool bulkBusy() const { return m_bulkBusy; }

    Q_INVOKABLE void setSearchText(const QString& text);
    Q_INVOKABLE void setOnlyEnabled(bool on);
    Q_INVOKABLE void togglePublic(int row);
    // After the confirmation: every loaded product on (or off).
    Q_INVOKABLE void enableAll() { setAll(true); }
    Q_INVOKABLE void disableAll() { setAll(false); }
    // The editor of a shown product, owned here until it closes.
    Q_INVOKABLE velkaro::delivery::TrivoProductEditorController* editorFor(int row);
    Q_INVOKABLE void loadProducts();

signals:
    void changed();
    // A load, a switch or a bulk action has ended (tests wait for them).
    void loaded();
    void toggled(bool ok);
    void bulkEnded(bool ok);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void setAll(bool isPublic);
    void editorClosed(bool saved);

    TrivoCatalogModel m_model;
    bool m_loading = true;
    QString m_query;
    bool m_onlyEnabled = false;
    bool m_bulkBusy = false;
    QSet<QString> m_switching;
    QPointer<TrivoProductEditorController> m_editor;
};

}  // namespace velkaro::delivery
