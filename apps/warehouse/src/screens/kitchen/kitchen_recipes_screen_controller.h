#pragma once

// The recipes screen of a café warehouse ("/kitchen-recipes"): the technical card of each dish (its
// ingredient lines and the dish cost they add up to) and the store of raw materials with the dialog
// that creates one.

#include "app/screen_controller.h"
#include "data/kitchen_recipes_repository.h"
#include "models/product.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::kitchen {

class KitchenRecipesScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab NOTIFY changed)
    Q_PROPERTY(int dishesStatus READ dishesStatus NOTIFY changed)
    Q_PROPERTY(int ingredientsStatus READ ingredientsStatus NOTIFY changed)
    Q_PROPERTY(QString dishesError READ dishesError NOTIFY changed)
    Q_PROPERTY(QString ingredientsError READ ingredientsError NOTIFY changed)
    Q_PROPERTY(QVariantList dishes READ dishes NOTIFY changed)
    Q_PROPERTY(QVariantList ingredients READ ingredients NOTIFY changed)
    Q_PROPERTY(QString selectedDishId READ selectedDishId NOTIFY changed)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
    Q_PROPERTY(bool recipeLoading READ recipeLoading NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QStringList unitLabels READ unitLabels CONSTANT)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit KitchenRecipesScreenController(QObject* parent = nullptr);
    ~KitchenRecipesScreenController() override;

    int tab() const { return m_tab; }
    int dishesStatus() const { return m_dishesStatus; }
    int ingredientsStatus() const { return m_ingredientsStatus; }
    QString dishesError() const { return m_dishesError; }
    QString ingredientsError() const { return m_ingredientsError; }
    // Each {id, name, priceText, selected}.
    QVariantList dishes() const;
    // Each {id, name, label ("Мука (кг)"), costText, stockText}.
    QVariantList ingredients() const;
    QString selectedDishId() const { return m_selected ? m_selected->id() : QString(); }
    QString cardTitle() const;
    bool recipeLoading() const { return m_recipeLoading; }
    // Each {id, name, text}.
    QVariantList lines() const;
    QString totalText() const;
    const QList<RecipeLine>& loadedLines() const { return m_lines; }
    QStringList unitLabels() const;

    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void selectDish(int row);
    Q_INVOKABLE void deleteLine(const QString& lineId);
    // The message for a field's text, empty when it reads (the dialogs show it under the field).
    Q_INVOKABLE QString decimalError(const QString& text) const;
    Q_INVOKABLE QString amountError(const QString& text) const;
    // Adds a line of the ingredient at `ingredientRow` to the selected dish; false (nothing written)
    // when the amount is refused.
    Q_INVOKABLE bool addLine(int ingredientRow, const QString& amountText);
    // Creates an ingredient; false when a field is refused. An empty name creates nothing (true).
    Q_INVOKABLE bool createIngredient(const QString& name, const QString& costText, int unitIndex,
                                      const QString& stockText);

signals:
    void changed();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refresh();
    void loadRecipe();

    std::vector<vx::Subscription> m_subscriptions;
    int m_tab = 0;
    int m_dishesStatus = Loading;
    int m_ingredientsStatus = Loading;
    QString m_dishesError;
    QString m_ingredientsError;
    QList<Product> m_dishes;
    QList<Product> m_ingredients;
    std::optional<Product> m_selected;
    QList<RecipeLine> m_lines;
    bool m_recipeLoading = false;
    QString m_symbol;
};

}  // namespace velkaro::kitchen
