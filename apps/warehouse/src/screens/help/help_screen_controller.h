#pragma once

// The help centre: the built-in articles by category, a search over all of them, and the support card
// with the phone number and two links from the configuration.

#include "app/screen_controller.h"

#include <QUrl>
#include <QVariantList>

#include <functional>

namespace velkaro::help {

class HelpScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    Q_PROPERTY(QString countsText READ countsText CONSTANT)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY contentChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY contentChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY contentChanged)
    Q_PROPERTY(QVariantList articles READ articles NOTIFY contentChanged)
    Q_PROPERTY(QString supportPhone READ supportPhone NOTIFY supportChanged)

public:
    // Opens an address with the system; false when the system could not.
    using LinkOpener = std::function<bool(const QUrl&)>;

    explicit HelpScreenController(QObject* parent = nullptr);

    QVariantList categories() const;
    QString countsText() const;
    QString selectedKey() const { return m_selectedKey; }
    QString searchText() const { return m_searchText; }
    QString heading() const;
    QVariantList articles() const;
    QString supportPhone() const { return m_supportPhone; }

    // Typing replaces the search text at each change.
    Q_INVOKABLE void setSearch(const QString& text);
    // Shows that category's articles and ends the search.
    Q_INVOKABLE void selectCategory(const QString& key);
    Q_INVOKABLE void openChat();
    Q_INVOKABLE void openPage();

    // Only an https address with a host is handed to the system; anything else is not opened.
    static bool canOpen(const QUrl& url);
    // Tests record what would be opened instead of starting a browser.
    void setLinkOpener(LinkOpener opener) { m_opener = std::move(opener); }

signals:
    void contentChanged();
    void supportChanged();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void open(const QUrl& url);

    QString m_selectedKey = QStringLiteral("start");
    QString m_searchText;
    QString m_supportPhone;
    QUrl m_chatUrl;
    QUrl m_pageUrl;
    LinkOpener m_opener;
};

}  // namespace velkaro::help
