#pragma once

// The point of sale of "/sales": the header's products/services switch, the product catalogue
// (search, scan, order, tiles), the service catalogue with its executor choice, and the cart bar of
// narrow windows. The cart pane has a controller of its own (SalesCartPaneController).

#include "app/screen_controller.h"
#include "models/employee.h"
#include "models/service.h"
#include "providers/sales_catalogue_provider.h"
#include "screens/sales/sales_models.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::sales {

class SalesScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // The window is at least 900 wide; the view keeps this up to date.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    // 0: products, 1: services. Not kept between openings of the screen.
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(int productStatus READ productStatus NOTIFY productsChanged)
    Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
    Q_PROPERTY(int productCount READ productCount NOTIFY productsChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchChanged)
    Q_PROPERTY(int searchType READ searchType NOTIFY searchChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY searchChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortChanged)
    Q_PROPERTY(QVariantList sortItems READ sortItems NOTIFY sortChanged)
    Q_PROPERTY(int serviceStatus READ serviceStatus NOTIFY servicesChanged)
    Q_PROPERTY(QString serviceMessage READ serviceMessage NOTIFY servicesChanged)
    Q_PROPERTY(QAbstractItemModel* services READ services CONSTANT)
    Q_PROPERTY(int serviceCount READ serviceCount NOTIFY servicesChanged)
    Q_PROPERTY(int cartLineCount READ cartLineCount NOTIFY cartChanged)
    Q_PROPERTY(int cartItems READ cartItems NOTIFY cartChanged)
    Q_PROPERTY(QString cartTotalText READ cartTotalText NOTIFY cartChanged)
    // The executor dialog's rows while it is open: {id, name, initial}.
    Q_PROPERTY(QVariantList executorChoices READ executorChoices NOTIFY executorChoiceRequested)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit SalesScreenController(QObject* parent = nullptr);
    ~SalesScreenController() override;

    // The floating messages of this screen stand this far above the bottom edge (clear of the cart bar).
    static constexpr int kMessageLift = 80;

    bool wide() const { return m_wide; }
    void setWide(bool wide);
    int tab() const { return m_tab; }
    void setTab(int tab);
    int productStatus() const { return m_productStatus; }
    QAbstractItemModel* products() { return &m_products; }
    SalesProductModel& productModel() { return m_products; }
    int productCount() const { return int(m_products.products().size()); }
    QString searchQuery() const { return m_searchQuery; }
    int searchType() const { return int(m_searchType); }
    QString searchHint() const;
    QString sortLabel() const;
    QVariantList sortItems() const;
    int serviceStatus() const { return m_serviceStatus; }
    QString serviceMessage() const { return m_serviceMessage; }
    QAbstractItemModel* services() { return &m_services; }
    SalesServiceModel& serviceModel() { return m_services; }
    int serviceCount() const { return int(m_services.services().size()); }
    int cartLineCount() const { return m_cartLines; }
    int cartItems() const { return m_cartItems; }
    QString cartTotalText() const;
    QVariantList executorChoices() const;

    Q_INVOKABLE void setSearchQuery(const QString& text);
    Q_INVOKABLE void setSearchType(int type);
    Q_INVOKABLE void setSort(int sort);
    // The clear button: empties the search and focuses the field, in any window.
    Q_INVOKABLE void clearSearch();
    // Enter in the search field: the text is a scanned barcode (whatever the search mode).
    Q_INVOKABLE void scanOrSearch(const QString& text);
    // A tap on a product tile: one more in the cart.
    Q_INVOKABLE void tapProduct(int row);
    // A tap on a service tile: asks who performed it when there is anyone to choose.
    Q_INVOKABLE void tapService(int row);
    // The executor dialog closed: the row of executorChoices, or -1 for no one (also on dismissal).
    Q_INVOKABLE void executorChosen(int row);
    // The cart sheet could not be shown: logged with the view's stack, and a plain red bar
    // "Ошибка корзины: …" for 10 s at the bottom edge. The cart stays as it was.
    Q_INVOKABLE void cartSheetFailed(const QString& error, const QString& stack = QString());

signals:
    void wideChanged();
    void tabChanged();
    void productsChanged();
    void searchChanged();
    void sortChanged();
    void servicesChanged();
    void cartChanged();
    void focusSearchRequested();
    // The view opens the executor dialog over executorChoices.
    void executorChoiceRequested();
    // Screenshots ask the narrow layout for its cart sheet.
    void cartSheetRequested();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refreshProducts();
    void refreshServices();
    void refreshCart();
    void afterScan();
    void info(const QString& text, int ms);
    void error(const QString& text, int ms);

    std::vector<vx::Subscription> m_subscriptions;
    SalesProductModel m_products;
    SalesServiceModel m_services;
    bool m_wide = false;
    int m_tab = 0;
    int m_productStatus = Loading;
    int m_serviceStatus = Loading;
    QString m_serviceMessage;
    QString m_searchQuery;
    SearchType m_searchType = SearchType::name;
    SortType m_sort = SortType::popularity;
    QString m_symbol;
    int m_cartLines = 0;
    int m_cartItems = 0;
    double m_cartTotal = 0;
    std::optional<Service> m_pendingService;  // waits for the executor dialog
    QList<Employee> m_executorChoices;
};

}  // namespace velkaro::sales
