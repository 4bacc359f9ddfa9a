/*
 * Hands a request for a new product to the registered presenter and suspends the caller until an
 * answer arrives.
 */
#include "screens/arrival/quick_create_requests.h"

#include <qcorosignal.h>

namespace velkaro::arrival {

void QuickCreateRequest::answer(std::optional<CreateProductResult> result) {
    if (m_answered) return;
    m_answered = true;
    m_result = std::move(result);
    emit answered();
}

void QuickCreateRequests::setPresenter(QObject* presenter) {
    m_presenter = presenter;
}

QCoro::Task<std::optional<CreateProductResult>> QuickCreateRequests::request(QString code) {
    if (!m_presenter) co_return std::nullopt;
    auto request = std::make_unique<QuickCreateRequest>(code);
    emit requested(request.get());
    // The presenter may answer during the emit above; waiting after that would miss the signal and
    // never resume.
    if (!request->isAnswered()) co_await qCoro(request.get(), &QuickCreateRequest::answered);
    co_return request->result();
}

}  // namespace velkaro::arrival
