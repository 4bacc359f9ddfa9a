#pragma once

// The settings screen: sections of items over the session, the chosen currency and the preference
// holders, rebuilt whenever one of them changes; the switches flip the preferences in place, and a
// tap opens the currency dialog or the sheet of the item's key. Each sheet reads what it shows when
// it opens (the roles and security sheets follow their live lists while open).

#include "app/screen_controller.h"
#include "screens/settings/settings_screen_format.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace velkaro::settings {

class SettingsScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)

    Q_PROPERTY(QVariantList profileRows READ profileRows NOTIFY organisationChanged)
    Q_PROPERTY(QString groupsStatus READ groupsStatus NOTIFY organisationChanged)
    Q_PROPERTY(QVariantList groupTiles READ groupTiles NOTIFY organisationChanged)
    Q_PROPERTY(QString warehousesSubtitle READ warehousesSubtitle NOTIFY organisationChanged)
    Q_PROPERTY(QVariantList warehouseTiles READ warehouseTiles NOTIFY organisationChanged)

    Q_PROPERTY(QString rolesStatus READ rolesStatus NOTIFY rolesChanged)
    Q_PROPERTY(QString rolesError READ rolesError NOTIFY rolesChanged)
    Q_PROPERTY(QVariantList roleTiles READ roleTiles NOTIFY rolesChanged)
    Q_PROPERTY(QString employeesStatus READ employeesStatus NOTIFY employeesChanged)
    Q_PROPERTY(QString employeesError READ employeesError NOTIFY employeesChanged)
    Q_PROPERTY(QVariantList securityTiles READ securityTiles NOTIFY employeesChanged)

    Q_PROPERTY(QString wholesaleText READ wholesaleText NOTIFY pricingChanged)
    Q_PROPERTY(QString vipText READ vipText NOTIFY pricingChanged)

    Q_PROPERTY(QVariantList currencyRows READ currencyRows NOTIFY currencyChanged)
    Q_PROPERTY(QString ratesStatus READ ratesStatus NOTIFY currencyChanged)
    Q_PROPERTY(QString ratesLine READ ratesLine NOTIFY currencyChanged)

    // The role the role editor opens for; empty for a new role.
    Q_PROPERTY(QString editedRoleId READ editedRoleId NOTIFY roleChosen)

public:
    // The sheet of each key: the view file the screen loads (relative to the screen's folder). The
    // organisation sheets are views of this controller and get it as `ctl`; the sheets of other areas
    // (receipt, storefront, payment methods) keep their own controllers and take nothing.
    struct SheetRoute {
        const char* key;
        const char* view;
        bool takesScreen = true;
    };
    static const std::vector<SheetRoute>& sheetRoutes();
    // The role editor's view; it takes the chosen role's id (empty for a new role).
    static const char* roleEditorView();

    explicit SettingsScreenController(QObject* parent = nullptr);
    ~SettingsScreenController() override;

    QVariantList sections() const;
    const QList<SettingsSection>& sectionList() const { return m_sections; }

    QVariantList profileRows() const { return m_profileRows; }
    QString groupsStatus() const { return m_groupsStatus; }
    QVariantList groupTiles() const { return m_groupTiles; }
    QString warehousesSubtitle() const { return m_warehousesSubtitle; }
    QVariantList warehouseTiles() const { return m_warehouseTiles; }
    QString rolesStatus() const { return m_rolesStatus; }
    QString rolesError() const { return m_rolesError; }
    QVariantList roleTiles() const { return m_roleTiles; }
    QString employeesStatus() const { return m_employeesStatus; }
    QString employeesError() const { return m_employeesError; }
    QVariantList securityTiles() const { return m_securityTiles; }
    QString wholesaleText() const { return m_wholesaleText; }
    QString vipText() const { return m_vipText; }
    QVariantList currencyRows() const;
    QString ratesStatus() const;
    QString ratesLine() const;
    QString editedRoleId() const { return m_editedRoleId; }

    // A tap anywhere on an item's row: a switch flips, the currency item opens the picker, a key
    // opens its sheet, a soon item says it is in development.
    Q_INVOKABLE void tapItem(int section, int item);
    Q_INVOKABLE bool _getToggleValue(const QString& key) const;
    Q_INVOKABLE void _handleToggle(const QString& key);
    Q_INVOKABLE void _openSubScreen(const QString& key);
    Q_INVOKABLE void _showCurrencyPicker();
    // A sheet closed: the live lists it followed are let go.
    Q_INVOKABLE void sheetClosed(const QString& key);

    // The pricing sheet's "Сохранить": true when both percentages were stored (the sheet closes).
    Q_INVOKABLE bool savePricing(const QString& wholesale, const QString& vip);
    Q_INVOKABLE void chooseCurrency(int index);

    // The roles sheet's tile and "+" button: the role editor, for that role or a new one.
    Q_INVOKABLE void openRole(const QString& roleId);

signals:
    void sectionsChanged();
    void organisationChanged();
    void rolesChanged();
    void employeesChanged();
    void pricingChanged();
    void currencyChanged();
    // Load and open this sheet view with these initial properties.
    void sheetRequested(const QString& view, const QVariantMap& properties);
    void currencyPickerRequested();
    void roleChosen();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    SettingsView currentView() const;
    void rebuild();
    void prepareSheet(const QString& key);
    void followRoles();
    void followEmployees();

    QList<SettingsSection> m_sections;
    std::vector<vx::Subscription> m_subscriptions;
    vx::Subscription m_rolesSub;
    vx::Subscription m_employeesSub;
    vx::Subscription m_ratesSub;
    bool m_followingRates = false;  // the rates are read from the first opening of the picker on

    QVariantList m_profileRows;
    QString m_groupsStatus = QStringLiteral("loading");
    QVariantList m_groupTiles;
    QString m_warehousesSubtitle;
    QVariantList m_warehouseTiles;
    QString m_rolesStatus = QStringLiteral("loading");
    QString m_rolesError;
    QVariantList m_roleTiles;
    QString m_employeesStatus = QStringLiteral("loading");
    QString m_employeesError;
    QVariantList m_securityTiles;
    QString m_wholesaleText;
    QString m_vipText;
    QString m_editedRoleId;
    int m_groupsRead = 0;  // a newer opening's read wins
};

}  // namespace velkaro::settings
