/*
 * Feeds the help centre from two sources: the fixed article table, read anew on each call, and the
 * support contacts, copied from the configuration when the controller is attached. The selected
 * key and the search text are the state behind both the heading and the articles, which are
 * computed on demand and never stored, so a change to either has to emit contentChanged. The two
 * links go through open(), which checks the address before the opener gets it.
 */
#include "screens/help/help_screen_controller.h"

#include "config/app_config.h"
#include "screens/help/help_content.h"

#include <QDesktopServices>
#include <QVariantMap>

namespace velkaro::help {

namespace {

QVariantMap articleMap(const HelpArticle& article) {
    return {{QStringLiteral("icon"), article.icon},
            {QStringLiteral("title"), article.title},
            {QStringLiteral("body"), article.body}};
}

}  // namespace

HelpScreenController::HelpScreenController(QObject* parent)
    : ScreenController(parent), m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

// Before this runs the phone and both links are empty, and canOpen turns an empty link away, so an
// early tap opens nothing.
void HelpScreenController::attached(vx::ProviderContainer* container) {
    const AppConfig config = container->read(appConfigProvider);
    m_supportPhone = config.supportPhone;
    m_chatUrl = config.supportChatUrl;
    m_pageUrl = config.supportPageUrl;
    emit supportChanged();
}

QVariantList HelpScreenController::categories() const {
    QVariantList list;
    for (const HelpCategory& category : _helpCategories())
        list << QVariantMap{{QStringLiteral("key"), category.key},
                            {QStringLiteral("title"), category.title},
                            {QStringLiteral("icon"), category.icon}};
    return list;
}

QString HelpScreenController::countsText() const {
    return QString::number(_helpCategories().size()) + QStringLiteral(" категорий · ") +
           QString::number(totalArticleCount()) + QStringLiteral(" подробных статей");
}

QString HelpScreenController::heading() const {
    // Counts the same filtered list that articles() returns, so the number in brackets matches the
    // cards below it.
    if (!m_searchText.isEmpty())
        return QStringLiteral("Результаты поиска (") +
               QString::number(_filteredArticles(m_selectedKey, m_searchText).size()) + QLatin1Char(')');
    for (const HelpCategory& category : _helpCategories())
        if (category.key == m_selectedKey) return category.title;
    // A key that matches no category leaves the heading empty.
    return {};
}

QVariantList HelpScreenController::articles() const {
    QVariantList list;
    for (const HelpArticle& article : _filteredArticles(m_selectedKey, m_searchText)) list << articleMap(article);
    return list;
}

void HelpScreenController::setSearch(const QString& text) {
    if (text == m_searchText) return;
    m_searchText = text;
    emit contentChanged();
}

// The text is cleared before the signal because a search outranks the key in _filteredArticles:
// with text left over, the chosen category would not show.
void HelpScreenController::selectCategory(const QString& key) {
    m_selectedKey = key;
    m_searchText.clear();
    emit contentChanged();
}

void HelpScreenController::openChat() { open(m_chatUrl); }

void HelpScreenController::openPage() { open(m_pageUrl); }

bool HelpScreenController::canOpen(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The opener is tested too, since setLinkOpener accepts an empty function and calling one would
// throw.
void HelpScreenController::open(const QUrl& url) {
    // A link the system cannot open does nothing: no message, no fallback.
    if (canOpen(url) && m_opener) (void)m_opener(url);
}

}  // namespace velkaro::help
