#include "utils/barcode/wedge_key_buffer.h"

namespace velkaro::barcode {

std::optional<QString> WedgeKeyBuffer::keyDown(bool isMainEnter, const QString& text, qint64 nowUs) {
    if (nowUs - m_lastKeyUs > kMaxGapUs) m_buffer.clear();
    m_lastKeyUs = nowUs;

    if (!isMainEnter) {
        // Only printable characters: control keys (Backspace, Tab, Escape, keypad Enter) type no part of a
        // code.
        if (text.size() == 1 && text.at(0).isPrint()) m_buffer.append(text);
        return std::nullopt;
    }
    const QString code = m_buffer.trimmed();
    m_buffer.clear();
    if (code.size() < kMinCodeLength) return std::nullopt;
    return code;
}

}  // namespace velkaro::barcode
