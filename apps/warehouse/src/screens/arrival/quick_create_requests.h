#pragma once

// Quick product creation asked for from outside the receipt screen (the keyboard wedge on
// "/income"). The shown receipt screen presents each request with its form and answers it; while no
// screen presents them, a request is answered with none at once.

#include "screens/arrival/quick_create_product.h"

#include <qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace velkaro::arrival {

// One request: its code, and the answer once the form has closed.
class QuickCreateRequest : public QObject {
    Q_OBJECT
public:
    explicit QuickCreateRequest(QString code) : m_code(std::move(code)) {}
    const QString& code() const { return m_code; }
    bool isAnswered() const { return m_answered; }
    const std::optional<CreateProductResult>& result() const { return m_result; }
    // The first answer counts; later ones change nothing.
    void answer(std::optional<CreateProductResult> result);

signals:
    void answered();

private:
    QString m_code;
    bool m_answered = false;
    std::optional<CreateProductResult> m_result;
};

class QuickCreateRequests : public QObject {
    Q_OBJECT
public:
    // The object that shows the form (the receipt screen), or null; it gets `requested` signals.
    void setPresenter(QObject* presenter);
    bool hasPresenter() const { return !m_presenter.isNull(); }

    // Shows the form for the code and waits for it to close: the new product and its quantity, or
    // none when it was cancelled or nothing could show it.
    QCoro::Task<std::optional<CreateProductResult>> request(QString code);

signals:
    // The presenter answers the request (owned by the waiting call) when its form closes.
    void requested(velkaro::arrival::QuickCreateRequest* request);

private:
    QPointer<QObject> m_presenter;
};

}  // namespace velkaro::arrival
