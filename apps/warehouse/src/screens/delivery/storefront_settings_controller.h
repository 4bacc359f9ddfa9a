#pragma once

// The storefront sheet of the selected warehouse: banner, logo, description, working hours, the
// store kinds the marketplace lists it under, and pictures of the company's product categories.
// The storefront fields go to the warehouse's delivery settings row and the store kinds to the
// backend while the user waits; category pictures change the local rows and go up through the
// write queue. The session is read when it is needed, not followed.

#include "app/screen_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <optional>

namespace velkaro::delivery {

// A stored time "H:M" or "HH:MM:SS" as hours and minutes; none when it holds no colon or does not read.
std::optional<std::pair<int, int>> storefrontTime(const QString& stored);
// Hours and minutes as stored: two digits each, joined by a colon.
QString storefrontTimeText(int hour, int minute);
// The icon of a store kind's icon key; any other key shows the storefront.
QString storeKindIcon(const QString& key);

class StorefrontSettingsController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // Where the banner and logo are shown from: the picked file, else the stored picture; empty: none.
    Q_PROPERTY(QUrl bannerSource READ bannerSource NOTIFY changed)
    Q_PROPERTY(QUrl logoSource READ logoSource NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(bool allDay READ allDay WRITE setAllDay NOTIFY changed)
    Q_PROPERTY(QString openText READ openText NOTIFY changed)
    Q_PROPERTY(QString closeText READ closeText NOTIFY changed)
    Q_PROPERTY(int openHour READ openHour NOTIFY changed)
    Q_PROPERTY(int openMinute READ openMinute NOTIFY changed)
    Q_PROPERTY(int closeHour READ closeHour NOTIFY changed)
    Q_PROPERTY(int closeMinute READ closeMinute NOTIFY changed)
    // {id, name, icon, chosen} per store kind, in loaded order.
    Q_PROPERTY(QVariantList storeKinds READ storeKinds NOTIFY changed)
    // {id, name, image} per product category; image: the picture's address or empty.
    Q_PROPERTY(QVariantList productCategories READ productCategories NOTIFY changed)
public:
    static constexpr int kDescriptionLimit = 200;

    explicit StorefrontSettingsController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QUrl bannerSource() const;
    QUrl logoSource() const;
    QString description() const { return m_description; }
    // Longer text is cut at the limit.
    void setDescription(const QString& text);
    bool allDay() const { return m_allDay; }
    void setAllDay(bool on);
    QString openText() const { return storefrontTimeText(m_open.first, m_open.second); }
    QString closeText() const { return storefrontTimeText(m_close.first, m_close.second); }
    int openHour() const { return m_open.first; }
    int openMinute() const { return m_open.second; }
    int closeHour() const { return m_close.first; }
    int closeMinute() const { return m_close.second; }
    QVariantList storeKinds() const;
    QVariantList productCategories() const { return m_categories; }
    QStringList chosenKinds() const;

    // A file chosen in the gallery for the logo or the banner (an empty URL: cancelled).
    Q_INVOKABLE void pickLogo(const QUrl& file) { pickImage(file, true); }
    Q_INVOKABLE void pickBanner(const QUrl& file) { pickImage(file, false); }
    Q_INVOKABLE void setOpenTime(int hour, int minute);
    Q_INVOKABLE void setCloseTime(int hour, int minute);
    Q_INVOKABLE void toggleKind(const QString& id);
    // A file chosen for a product category: uploaded and set at once.
    Q_INVOKABLE void pickCategoryImage(const QString& categoryId, const QUrl& file);
    Q_INVOKABLE void save();

signals:
    void changed();
    // A successful save: the sheet closes.
    void closeRequested();
    // The three loads, a save and a category picture have ended (tests wait for them).
    void currentLoaded();
    void kindsLoaded();
    void categoriesLoaded();
    void saveEnded(bool ok);
    void categoryImageEnded(bool ok);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void pickImage(const QUrl& file, bool logo);
    void loadCurrent();
    void loadKinds();
    void loadProductCategories();

    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_logoUrl, m_bannerUrl;
    QString m_logoFile, m_bannerFile;
    QString m_description;
    std::pair<int, int> m_open{8, 0}, m_close{22, 0};
    bool m_allDay = false;
    QJsonArray m_kinds;
    QSet<QString> m_chosen;
    // The warehouse's kinds were read: only then does a save replace them.
    bool m_kindsKnown = false;
    QVariantList m_categories;
    quint64 m_categoriesSerial = 0;
};

}  // namespace velkaro::delivery
