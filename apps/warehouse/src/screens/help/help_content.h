#pragma once

// The help centre's built-in instructions: fixed in the program, read from nowhere, written nowhere.

#include <QList>
#include <QString>

namespace velkaro::help {

struct HelpArticle {
    QString icon;   // a row of the kit's icon table
    QString title;
    QString body;   // paragraphs separated by blank lines; bullet lines begin with "• "
};

struct HelpCategory {
    QString key;
    QString title;
    QString icon;
    QList<HelpArticle> articles;
};

// The seven categories in the order the screen lists them.
const QList<HelpCategory>& _helpCategories();

// Every article of every category.
int totalArticleCount();

// What the article area shows: with a search text, every article of every category (in order) whose
// title or body contains it in any letter case, the text taken as typed; without one, the articles of
// the category `selectedKey`.
QList<HelpArticle> _filteredArticles(const QString& selectedKey, const QString& searchText);

}  // namespace velkaro::help
