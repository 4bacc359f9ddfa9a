#pragma once

// A Russian noun after a count takes one of three forms: 1, 21, 101 позиция; 2-4, 22-24 позиции;
// 0, 5-20, 25-30, 111-114 позиций. Every text where a count meets a noun goes through here.

#include <QString>
#include <QStringView>

namespace velkaro {

// The three forms of a noun, as they follow 1, 2 and 5.
struct NounForms {
    QStringView one;
    QStringView few;
    QStringView many;
};

enum class CountForm { one, few, many };

// The form a count takes (its sign is ignored).
CountForm countForm(qint64 count);

// The noun's form for `count`: nounFor(3, позиция) → "позиции".
QString nounFor(qint64 count, const NounForms& forms);

// The count and the noun: countedNoun(3, позиция) → "3 позиции".
QString countedNoun(qint64 count, const NounForms& forms);

// Nouns the program counts.
namespace nouns {
inline constexpr NounForms position{u"позиция", u"позиции", u"позиций"};
inline constexpr NounForms product{u"товар", u"товара", u"товаров"};
inline constexpr NounForms record{u"запись", u"записи", u"записей"};
inline constexpr NounForms warehouse{u"склад", u"склада", u"складов"};
inline constexpr NounForms employee{u"сотрудник", u"сотрудника", u"сотрудников"};
inline constexpr NounForms client{u"клиент", u"клиента", u"клиентов"};
inline constexpr NounForms sale{u"продажа", u"продажи", u"продаж"};
inline constexpr NounForms purchase{u"покупка", u"покупки", u"покупок"};
}  // namespace nouns

}  // namespace velkaro
