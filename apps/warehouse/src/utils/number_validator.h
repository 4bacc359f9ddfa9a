#pragma once

#include "common/number_input.h"

#include <QtQml/qqmlregistration.h>
#include <QValidator>

namespace velkaro {

// The validator of every money and quantity field. A text that does not read as a number of the
// field's kind may be typed (so the user sees it and the message) but is never acceptable, so the
// field does not submit it; nothing here rewrites the text into another number.
class NumberValidator : public QValidator {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    // Blanks may group thousands ("1 250"); a field whose reader takes no groups turns this off and
    // refuses any blank inside the number.
    Q_PROPERTY(bool groups READ groups WRITE setGroups NOTIFY groupsChanged)
public:
    enum Kind { Money, Quantity };
    Q_ENUM(Kind)

    explicit NumberValidator(QObject* parent = nullptr) : QValidator(parent) {}

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool groups() const { return m_groups; }
    void setGroups(bool groups);

    State validate(QString& input, int& pos) const override;
    // The Russian message to show at the field; empty while the text is empty or reads.
    Q_INVOKABLE QString errorFor(const QString& text) const;

signals:
    void kindChanged();
    void groupsChanged();

private:
    NumberKind numberKind() const { return m_kind == Quantity ? NumberKind::quantity : NumberKind::money; }
    NumberReading read(const QString& text) const;

    Kind m_kind = Money;
    bool m_groups = true;
};

}  // namespace velkaro
