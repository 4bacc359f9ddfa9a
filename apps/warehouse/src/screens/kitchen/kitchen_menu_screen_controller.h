#pragma once

// The menu of a café warehouse ("/kitchen-menu"): the dishes of the selected warehouse with search
// and category chips, the switch between the menu and the stop list, and the dish editor for a new
// or an existing dish.

#include "app/screen_controller.h"
#include "models/product.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::kitchen {

class EditDishController;

class KitchenMenuScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int listStatus READ listStatus NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    Q_PROPERTY(int chipsStatus READ chipsStatus NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QVariantList dishes READ dishes NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool filtered READ filtered NOTIFY changed)
    Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit KitchenMenuScreenController(QObject* parent = nullptr);
    ~KitchenMenuScreenController() override;

    int listStatus() const { return m_listStatus; }
    QString listError() const { return m_listError; }
    int chipsStatus() const { return m_chipsStatus; }
    // "Все блюда" first ({id: "", label, selected}), then the categories the dishes use.
    QVariantList chips() const { return m_chips; }
    // The dishes that pass the filter, each {id, name, priceText, photoUrl, isPublic}.
    QVariantList dishes() const;
    const QList<Product>& shownDishes() const { return m_shown; }
    QString searchText() const { return m_searchText; }
    // A query or a category narrows the list (the empty view then says nothing was found).
    bool filtered() const { return !m_query.isEmpty() || m_category.has_value(); }
    QString currencySymbol() const { return m_symbol; }

    Q_INVOKABLE void setSearchText(const QString& text);
    // An empty id: every dish.
    Q_INVOKABLE void selectCategory(const QString& categoryId);
    // Flips the stored flag of a shown dish: on the menu or on the stop list.
    Q_INVOKABLE void toggleAvailability(int row);
    // The editor of a shown dish, or of a new dish for -1; owned here, one at a time.
    Q_INVOKABLE velkaro::kitchen::EditDishController* editorFor(int row);
    Q_INVOKABLE void editDish(int row);
    Q_INVOKABLE void newDish();
    // "Опции" of a row: the modifiers dialog of the dish opens from here.
    Q_INVOKABLE void showModifiersEditor(int row);

signals:
    void changed();
    void editRequested(velkaro::kitchen::EditDishController* editor);
    // Asks the view to open the modifiers dialog for the dish.
    void modifiersRequested(const QString& dishId);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refresh();
    std::optional<Product> shownAt(int row) const;

    std::vector<vx::Subscription> m_subscriptions;
    int m_listStatus = Loading;
    QString m_listError;
    int m_chipsStatus = Loading;
    QVariantList m_chips;
    QList<Product> m_shown;
    QString m_searchText;
    QString m_query;
    std::optional<QString> m_category;
    QString m_symbol;
    QPointer<EditDishController> m_editor;
};

}  // namespace velkaro::kitchen
