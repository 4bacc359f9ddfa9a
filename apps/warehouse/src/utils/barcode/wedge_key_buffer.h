#pragma once

#include <QString>

#include <optional>

namespace velkaro::barcode {

// Tells a scanner that types as a keyboard from a person typing: keys that follow each other within
// 50 ms build one code, and the main Enter key ends it. Times are in microseconds of a monotonic clock.
class WedgeKeyBuffer {
public:
    static constexpr qint64 kMaxGapUs = 50'000;  // exactly 50 ms still counts as fast
    static constexpr int kMinCodeLength = 4;

    explicit WedgeKeyBuffer(qint64 nowUs) : m_lastKeyUs(nowUs) {}

    // One key-down or key-repeat. `text` is what the key types. Returns the finished code when
    // this key is the main Enter and the code is long enough.
    std::optional<QString> keyDown(bool isMainEnter, const QString& text, qint64 nowUs);

    const QString& buffer() const { return m_buffer; }

private:
    QString m_buffer;
    qint64 m_lastKeyUs;
};

}  // namespace velkaro::barcode
