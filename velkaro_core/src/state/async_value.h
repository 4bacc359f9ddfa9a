#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace vx {

// The value of a future or stream provider: loading, data or error. A reload keeps the
// previous data visible (isLoading() and hasValue() both true), as a failure after data does.
template <class T>
class AsyncValue {
public:
    enum class Kind { Loading, Data, Error };

    static AsyncValue loading() { return AsyncValue(Kind::Loading, std::nullopt, {}); }
    static AsyncValue data(T value) { return AsyncValue(Kind::Data, std::move(value), {}); }
    static AsyncValue error(QString message, std::optional<T> previous = std::nullopt) {
        return AsyncValue(Kind::Error, std::move(previous), std::move(message));
    }

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_kind == Kind::Loading; }
    bool hasError() const { return m_kind == Kind::Error; }
    bool hasValue() const { return m_value.has_value(); }
    const QString& errorMessage() const { return m_error; }

    // Data of the last successful load, also while reloading or after a failed reload.
    const std::optional<T>& valueOrNull() const { return m_value; }
    const T& value() const { return *m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    // Loading again, keeping whatever data `previous` had.
    AsyncValue asReloadOf(const AsyncValue& previous) const {
        AsyncValue next = *this;
        if (next.m_kind != Kind::Data && !next.m_value) next.m_value = previous.m_value;
        return next;
    }

    template <class OnData, class OnError, class OnLoading>
    auto when(OnData onData, OnError onError, OnLoading onLoading) const {
        switch (m_kind) {
            case Kind::Data: return onData(*m_value);
            case Kind::Error: return onError(m_error);
            case Kind::Loading: break;
        }
        return onLoading();
    }

    bool operator==(const AsyncValue& o) const
        requires std::equality_comparable<T>
    {
        return m_kind == o.m_kind && m_value == o.m_value && m_error == o.m_error;
    }

private:
    AsyncValue(Kind kind, std::optional<T> value, QString error)
        : m_kind(kind), m_value(std::move(value)), m_error(std::move(error)) {}

    Kind m_kind;
    std::optional<T> m_value;
    QString m_error;
};

}  // namespace vx
