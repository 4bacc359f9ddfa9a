#pragma once

// The dish editor: name, category, price and description of a dish of the menu, a new category made
// on the spot, and the save. The checks run on save only; each message stands under its field.

#include "app/screen_controller.h"
#include "models/category.h"
#include "models/product.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::kitchen {

class EditDishController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the kitchen menu")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString currencySymbol READ currencySymbol CONSTANT)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    Q_PROPERTY(QString price MEMBER m_price NOTIFY fieldsChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY fieldsChanged)
    Q_PROPERTY(QString newCategoryName MEMBER m_newCategoryName NOTIFY fieldsChanged)
    Q_PROPERTY(int categoriesStatus READ categoriesStatus NOTIFY changed)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY changed)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY changed)
    Q_PROPERTY(bool newCategoryOpen READ newCategoryOpen NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString categoryError READ categoryError NOTIFY changed)
    Q_PROPERTY(QString newCategoryError READ newCategoryError NOTIFY changed)
    Q_PROPERTY(QString priceError READ priceError NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    // `dish`: the dish to edit, or none for a new one.
    EditDishController(vx::ProviderContainer* container, std::optional<Product> dish, QString currencySymbol,
                       QObject* parent = nullptr);
    ~EditDishController() override;

    QString title() const;
    QString currencySymbol() const { return m_symbol; }
    int categoriesStatus() const { return m_categoriesStatus; }
    // The categories offered, each {id, name}.
    QVariantList categoryOptions() const;
    // The chosen category's place among the options; -1 when none is chosen or it is not offered yet.
    int categoryIndex() const;
    const std::optional<QString>& categoryId() const { return m_categoryId; }
    bool newCategoryOpen() const { return m_newCategoryOpen; }
    bool busy() const { return m_busy; }
    QString nameError() const { return m_nameError; }
    QString categoryError() const { return m_categoryError; }
    QString newCategoryError() const { return m_newCategoryError; }
    QString priceError() const { return m_priceError; }

    Q_INVOKABLE void chooseCategory(const QString& id);
    // Opens or closes the new-category row; closing empties its name.
    Q_INVOKABLE void toggleNewCategory();
    Q_INVOKABLE void createCategory();
    Q_INVOKABLE void save();

signals:
    void changed();
    void fieldsChanged();
    // After a save: the sheet closes.
    void finished();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refreshCategories();
    bool validate();
    void setBusy(bool busy);
    void categoryCreated(const std::optional<Category>& category);

    std::optional<Product> m_dish;
    QString m_symbol;
    QString m_name, m_price, m_description, m_newCategoryName;
    std::optional<QString> m_categoryId;
    std::optional<Category> m_created;  // offered until the reloaded list holds it
    QList<Category> m_options;
    int m_categoriesStatus = Loading;
    bool m_newCategoryOpen = false;
    bool m_busy = false;
    QString m_nameError, m_categoryError, m_newCategoryError, m_priceError;
    std::vector<vx::Subscription> m_subscriptions;
};

}  // namespace velkaro::kitchen
