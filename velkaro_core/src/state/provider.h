/*
 * Defines providers as immutable descriptions and keeps their values in elements that belong to a
 * container. A provider's address is its key: the first read creates the element, and the value is
 * built when it is asked for. Ref::watch() records the dependency in both elements, so a new value
 * set in one marks the others dirty. Batch counts nested operations, and the end of the outermost
 * one sends notifications and drops unused elements. Async kinds build at once to a loading value
 * and set the result later, guarded by a life flag and a generation number.
 */
#pragma once

// A small provider container: screens and repositories declare providers once, globally, and
// one ProviderContainer (the root scope) builds, caches, rebuilds and disposes their values.
//
//   inline const vx::Provider<int> taxRateProvider{"taxRate", [](vx::Ref&) { return 12; }};
//   inline const vx::Provider<double> priceProvider{"price", [](vx::Ref& ref) {
//       return 100.0 * (1 + ref.watch(taxRateProvider) / 100.0);   // rebuilt when taxRate changes
//   }};
//   vx::ProviderContainer container({taxRateProvider.overrideWithValue(0)});   // tests override
//   auto sub = container.listen(priceProvider, [](const double& price) { ... });
//
// Kinds: Provider (a computed value), StateProvider (a value set from outside), NotifierProvider
// (a QObject holding one immutable state), FutureProvider and StreamProvider (AsyncValue<T>).
// Family<P, Arg> makes one provider per key. Providers marked autoDispose are dropped once
// nothing watches or listens to them. Everything runs on the thread that owns the container.

#include "async_value.h"
#include "common/detached_task.h"
#include "common/error_text.h"

#include <QObject>
#include <QString>
#include <qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace vx {

class ProviderContainer;
class ElementBase;
class Ref;
template <class P, class Arg>
class Family;

// Closes a listener when destroyed. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> close) : m_close(std::move(close)) {}
    // The source is left empty, so the listener is closed once, by the new owner.
    Subscription(Subscription&& o) noexcept : m_close(std::exchange(o.m_close, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        // Without this test, assigning a subscription to itself would close its listener.
        if (this != &o) {
            close();
            m_close = std::exchange(o.m_close, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { close(); }
    void close() {
        // The function is taken out before it is called, so a second close(), even from inside the
        // first, does nothing.
        if (auto f = std::exchange(m_close, nullptr)) f();
    }

private:
    std::function<void()> m_close;
};

class ProviderBase;

// Replaces how one provider (or every member of one family) is built in one container.
struct Override {
    // The address of a provider or of a Family; these share no base class, hence the void pointer.
    const void* target = nullptr;
    // Receives the provider actually asked for, from which a family override finds the member's
    // argument.
    std::function<std::unique_ptr<ElementBase>(ProviderContainer&, const ProviderBase& key)> make;
};

class ProviderBase {
public:
    ProviderBase(QString name, bool autoDispose) : m_name(std::move(name)), m_autoDispose(autoDispose) {}
    virtual ~ProviderBase() = default;
    // Containers look providers up by address, so a copy would count as a different provider with
    // its own value.
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return m_name; }
    bool isAutoDispose() const { return m_autoDispose; }
    // Null for a provider that was not made by a Family.
    const void* family() const { return m_family; }

    virtual std::unique_ptr<ElementBase> createElement(ProviderContainer& c, const ProviderBase& key) const = 0;

private:
    template <class, class>
    friend class Family;
    QString m_name;
    bool m_autoDispose;
    const void* m_family = nullptr;
};

// The live instance of one provider inside one container.
class ElementBase {
public:
    ElementBase(ProviderContainer& container, const ProviderBase& key);
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    const ProviderBase& provider() const { return m_key; }
    ProviderContainer& container() const { return m_container; }
    void ensureBuilt();

protected:
    friend class ProviderContainer;
    friend class Ref;

    // Must leave the value set when it returns normally, because value() dereferences it without a
    // check.
    virtual void performBuild(Ref& ref) = 0;
    // Releases what a build holds besides its value. The value itself stays, which is how a reload
    // still finds the previous data.
    virtual void disposeValue() {}
    virtual bool hasListeners() const = 0;
    // Snapshot, notify and drop work as a set: the old value is kept before a change, then either
    // handed to listeners or discarded when there are none.
    virtual void snapshotPrevious() = 0;
    virtual void notifyListeners() = 0;
    virtual void dropPrevious() = 0;

    void disposeBuild();
    bool canAutoDispose() const {
        return m_key.isAutoDispose() && m_dependents.empty() && !hasListeners();
    }

    ProviderContainer& m_container;
    // A reference, so the provider must outlive each container that uses it.
    const ProviderBase& m_key;
    std::unique_ptr<Ref> m_ref;
    // The two sets mirror each other: an element found in one's dependents has that one in its
    // dependencies. Change both together, as they hold plain pointers.
    std::set<ElementBase*> m_dependents;
    std::set<ElementBase*> m_dependencies;
    std::vector<std::function<void()>> m_onDispose;
    // Listeners opened through Ref::listen(), closed when this build is disposed.
    std::vector<Subscription> m_buildSubscriptions;
    // Starts true, so a new element is built on first use.
    bool m_dirty = true;
    bool m_building = false;
    bool m_notifyQueued = false;
    bool m_disposed = false;
    // Bumped whenever a build is disposed, so a late async result of an old build is dropped.
    quint64 m_generation = 0;
    // Outlives the element in whoever holds a copy; the destructor sets it to false.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

template <class V>
class ValueElement : public ElementBase {
public:
    using Value = V;
    using Listener = std::function<void(const std::optional<V>& previous, const V& next)>;
    using ElementBase::ElementBase;

    // The reference points at the stored value and shows the next one after a change, so copy it
    // to keep it.
    const V& value() {
        ensureBuilt();
        return *m_value;
    }
    void setValue(V v);
    void addListener(quint64 id, Listener l) { m_listeners.emplace(id, std::move(l)); }
    void removeListener(quint64 id) { m_listeners.erase(id); }

protected:
    bool hasListeners() const override { return !m_listeners.empty(); }
    void snapshotPrevious() override {
        // Only the first change of a round is recorded, so listeners see the value they were last
        // told about and not an intermediate one.
        if (!m_hasPrevious) {
            m_previous = m_value;
            m_hasPrevious = true;
        }
    }
    void dropPrevious() override {
        m_previous.reset();
        m_hasPrevious = false;
    }
    void notifyListeners() override {
        if (!m_hasPrevious || !m_value) return;
        std::optional<V> previous = std::move(m_previous);
        // Reset before the calls, so a change made by a listener takes its own snapshot and is
        // reported in a further round.
        dropPrevious();
        const V next = *m_value;
        // Listeners may add or remove listeners, or set the value again, so the loop works on
        // copies. The count() test skips those removed by an earlier listener in the same round.
        const auto listeners = m_listeners;
        for (const auto& [id, l] : listeners)
            if (m_listeners.count(id)) l(previous, next);
    }

    std::optional<V> m_value;
    std::optional<V> m_previous;
    bool m_hasPrevious = false;
    std::map<quint64, Listener> m_listeners;
};

// Handed to builders: reads other providers and registers clean-up for the current build.
// Use it before the first co_await of an async builder; after that the build may be gone.
class Ref {
public:
    explicit Ref(ElementBase& element) : m_element(element) {}

    // Makes the current element depend on p, so it becomes dirty when p changes; read() below
    // returns the value without that link.
    template <class P>
    typename P::Value watch(const P& p);
    template <class P>
    typename P::Value read(const P& p);
    // Gives access to the notifier object without depending on its state.
    template <class P>
    auto notifier(const P& p) -> decltype(std::declval<typename P::ElementType&>().notifier());
    template <class P, class F>
    void listen(const P& p, F&& f, bool fireImmediately = false);
    // Called before the next rebuild or when the element is dropped, in order of registration,
    // while the element's links and notifier still exist.
    void onDispose(std::function<void()> f) { m_element.m_onDispose.push_back(std::move(f)); }
    void invalidateSelf();
    void invalidate(const ProviderBase& p);
    ProviderContainer& container() const { return m_element.m_container; }

private:
    ElementBase& m_element;
};

class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    template <class P>
    typename P::Value read(const P& p) {
        // The result is copied out before the batch ends. An auto-dispose provider that nobody
        // uses can therefore be built, read and dropped within this one call.
        Batch batch(*this);
        auto& el = elementFor(p);
        scheduleDisposeCheck(&el);
        return el.value();
    }

    // f is called with (next) or (previous, next) each time the value changes.
    template <class P, class F>
    Subscription listen(const P& p, F&& f, bool fireImmediately = false);

    // The pointer belongs to the element. For an auto-dispose provider, listen first: with no user
    // left, the notifier is scheduled for deletion when the batch ends.
    template <class P>
    auto notifier(const P& p) -> decltype(std::declval<typename P::ElementType&>().notifier()) {
        Batch batch(*this);
        auto& el = elementFor(p);
        el.ensureBuilt();
        scheduleDisposeCheck(&el);
        return el.notifier();
    }

    template <class P>
    void setState(const P& p, typename P::Value v) {
        Batch batch(*this);
        auto& el = elementFor(p);
        // Builds first, because a dirty element would run its builder on the next read and replace
        // v with the initial value. It also gives listeners a real previous value.
        el.ensureBuilt();
        el.setValue(std::move(v));
        scheduleDisposeCheck(&el);
    }

    // Rebuilds the provider (or every built member of a family) and whatever depends on it.
    void invalidate(const ProviderBase& p);
    template <class P, class A>
    void invalidate(const Family<P, A>& family);
    // True as soon as an element was created, even if it is dirty.
    bool exists(const ProviderBase& p) const { return m_elements.count(&p) != 0; }

private:
    template <class>
    friend class ValueElement;
    friend class ElementBase;
    friend class Ref;

    // Held during each operation that can change state. Elements are not disposed while a batch is
    // open, so references taken inside one stay valid until it closes.
    struct Batch {
        explicit Batch(ProviderContainer& c) : c(c) { ++c.m_depth; }
        ~Batch() { c.endBatch(); }
        ProviderContainer& c;
    };

    template <class P>
    typename P::ElementType& elementFor(const P& p) {
        // Sound only if the element has the type the provider names, so a hand-written
        // Override::make must create that same type.
        return static_cast<typename P::ElementType&>(findOrCreate(p));
    }
    ElementBase& findOrCreate(const ProviderBase& p);
    void invalidateFamily(const void* family);
    void markDirty(ElementBase* e);
    void valueChanged(ElementBase* e);
    void queueNotify(ElementBase* e);
    void scheduleDisposeCheck(ElementBase* e);
    void disposeElement(ElementBase* e);
    void endBatch();
    // Numbers only grow, and listeners are kept in a map sorted by them, so they are called in the
    // order they were added.
    quint64 nextListenerId() { return ++m_lastListenerId; }

    std::unordered_map<const void*, Override> m_overrides;
    std::unordered_map<const ProviderBase*, std::unique_ptr<ElementBase>> m_elements;
    // Plain pointers; disposeElement() takes an element out of here before deleting it.
    std::vector<ElementBase*> m_pending;
    std::vector<const ProviderBase*> m_disposeCandidates;
    // Above zero while a batch is open, including the whole of the final flush.
    int m_depth = 0;
    bool m_destroying = false;
    quint64 m_lastListenerId = 0;
    // Owned by the container alone, so the weak pointers in subscriptions expire with it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// ---- provider kinds ----

template <class V, class El, class B>
class ProviderOf : public ProviderBase {
public:
    using Value = V;
    using ElementType = El;
    using Builder = B;

    ProviderOf(QString name, B builder, bool autoDispose = false)
        : ProviderBase(std::move(name), autoDispose), m_builder(std::move(builder)) {}

    Override overrideWith(B builder) const {
        // The builder is copied into the override, but the target is this provider's address, so
        // the provider has to stay where it is.
        return Override{this, [builder](ProviderContainer& c, const ProviderBase& key) {
                            return std::unique_ptr<ElementBase>(std::make_unique<El>(c, key, builder));
                        }};
    }
    std::unique_ptr<ElementBase> createElement(ProviderContainer& c, const ProviderBase& key) const override {
        return std::make_unique<El>(c, key, m_builder);
    }

private:
    B m_builder;
};

template <class T>
class ProviderElement : public ValueElement<T> {
public:
    ProviderElement(ProviderContainer& c, const ProviderBase& key, std::function<T(Ref&)> b)
        : ValueElement<T>(c, key), m_builder(std::move(b)) {}

protected:
    // If the builder throws, the earlier value is left as it was.
    void performBuild(Ref& ref) override { this->m_value = m_builder(ref); }

private:
    std::function<T(Ref&)> m_builder;
};

// A value computed from other providers.
template <class T>
class Provider : public ProviderOf<T, ProviderElement<T>, std::function<T(Ref&)>> {
public:
    using ProviderOf<T, ProviderElement<T>, std::function<T(Ref&)>>::ProviderOf;
    // The replacement watches nothing, so changes in the providers the real builder uses do not
    // reach it.
    Override overrideWithValue(T v) const {
        return this->overrideWith([v](Ref&) { return v; });
    }
};

// A value set from outside with container.setState(); the builder gives the initial value.
template <class T>
class StateProvider : public Provider<T> {
public:
    using Provider<T>::Provider;
};

// Separate from Notifier because Q_OBJECT does not work in a class template, so the signal needs a
// plain base class.
class NotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void stateChanged();
};

// A QObject holding one immutable state that it replaces whole.
template <class S>
class Notifier : public NotifierBase {
public:
    using State = S;
    explicit Notifier(S initial = S{}) : m_state(std::move(initial)) {}
    const S& state() const { return m_state; }

protected:
    void setState(S s) {
        // Stored before the signal, since the connected element reads state() from inside it.
        m_state = std::move(s);
        emit stateChanged();
    }

private:
    S m_state;
};

template <class N>
class NotifierElement : public ValueElement<typename N::State> {
public:
    using Factory = std::function<std::unique_ptr<N>(Ref&)>;
    NotifierElement(ProviderContainer& c, const ProviderBase& key, Factory f)
        : ValueElement<typename N::State>(c, key), m_factory(std::move(f)) {}
    // Named with its class because virtual calls in a destructor do not go further down. After a
    // normal disposal the pointer is already null and this does nothing.
    ~NotifierElement() override { NotifierElement::disposeValue(); }

    // A rebuild creates a new notifier, so ask again instead of storing the pointer.
    N* notifier() {
        this->ensureBuilt();
        return m_notifier;
    }

protected:
    void performBuild(Ref& ref) override {
        // From here the element owns the object and frees it in disposeValue() with deleteLater().
        m_notifier = m_factory(ref).release();
        // Copied before the connection is made, so a state set while the factory ran is the
        // initial value and not a change.
        this->m_value = m_notifier->state();
        QObject::connect(m_notifier, &NotifierBase::stateChanged, m_notifier, [this, n = m_notifier] {
            this->setValue(n->state());
        });
    }
    // The old notifier may still be on the stack (it may have caused its own rebuild).
    void disposeValue() override {
        if (auto* n = std::exchange(m_notifier, nullptr)) {
            // Until it is really deleted, the old notifier may still emit; unconnected, it cannot
            // overwrite the state of the new one.
            QObject::disconnect(n, nullptr, n, nullptr);
            n->deleteLater();
        }
    }

private:
    Factory m_factory;
    N* m_notifier = nullptr;
};

template <class N>
class NotifierProvider
    : public ProviderOf<typename N::State, NotifierElement<N>, std::function<std::unique_ptr<N>(Ref&)>> {
public:
    using ProviderOf<typename N::State, NotifierElement<N>, std::function<std::unique_ptr<N>(Ref&)>>::ProviderOf;
};

template <class T>
class FutureElement : public ValueElement<AsyncValue<T>> {
public:
    using Builder = std::function<QCoro::Task<T>(Ref&)>;
    FutureElement(ProviderContainer& c, const ProviderBase& key, Builder b)
        : ValueElement<AsyncValue<T>>(c, key), m_builder(std::move(b)) {}

protected:
    void performBuild(Ref& ref) override {
        // The value survives disposal, so on a rebuild this is the last result. After data 5 the
        // element shows loading with 5, then data 6, or an error that still carries 5.
        const auto previous = this->m_value.value_or(AsyncValue<T>::loading());
        this->m_value = AsyncValue<T>::loading().asReloadOf(previous);
        // Runs on its own: it reports to this element only while the element lives.
        QCoro::Task<> running = run(m_builder(ref), this->m_alive, this, this->m_generation);
        (void)running;
    }

private:
    // Static, with the life flag as its own copy, because the coroutine can outlast the element;
    // self may be used only after the check below.
    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<bool> alive, FutureElement* self,
                             quint64 generation) {
        const velkaro::DetachedTask running;
        std::optional<AsyncValue<T>> result;
        // Nobody awaits this coroutine, so an exception has to become an error value here or it
        // would go unseen.
        try {
            result = AsyncValue<T>::data(co_await std::move(task));
        } catch (const std::exception& e) {
            result = AsyncValue<T>::error(velkaro::errorText(e));
        } catch (...) {
            result = AsyncValue<T>::error(QStringLiteral("unknown error"));
        }
        // The flag is tested first, as self may be deleted. A task started in generation 4 that
        // finishes after an invalidation finds 5 and is dropped.
        if (!*alive || self->m_generation != generation) co_return;
        // A fresh error has no data, so it takes over what the element was still showing.
        if (result->hasError() && self->m_value) result = result->asReloadOf(*self->m_value);
        self->setValue(std::move(*result));
    }

    Builder m_builder;
};

// An asynchronous value: loading, then data or error; a reload keeps the previous data.
template <class T>
class FutureProvider : public ProviderOf<AsyncValue<T>, FutureElement<T>, std::function<QCoro::Task<T>(Ref&)>> {
public:
    using ProviderOf<AsyncValue<T>, FutureElement<T>, std::function<QCoro::Task<T>(Ref&)>>::ProviderOf;
};

// Feeds a stream provider; values sent by an old (disposed) build are dropped.
template <class T>
class StreamSink {
public:
    // Keeps a pointer to the element's live counter and a copy of its present value; they differ
    // once the build is disposed.
    StreamSink(std::shared_ptr<bool> alive, ValueElement<AsyncValue<T>>* element, const quint64* generation)
        : m_alive(std::move(alive)), m_element(element), m_generationRef(generation), m_generation(*generation) {}
    // The order matters: the counter is inside the element and may be read only while the flag is
    // true.
    bool isActive() const { return *m_alive && *m_generationRef == m_generation; }
    void add(T value) const {
        if (isActive()) m_element->setValue(AsyncValue<T>::data(std::move(value)));
    }
    void addError(QString message) const {
        if (!isActive()) return;
        // Carries the last data into the error, so a stream that sent 7 and then failed still has
        // 7.
        std::optional<T> previous;
        if (const auto& v = current(); v && v->hasValue()) previous = v->value();
        m_element->setValue(AsyncValue<T>::error(std::move(message), std::move(previous)));
    }

private:
    // Defined after StreamElement, since it needs that complete type.
    const std::optional<AsyncValue<T>>& current() const;
    std::shared_ptr<bool> m_alive;
    ValueElement<AsyncValue<T>>* m_element;
    const quint64* m_generationRef;
    quint64 m_generation;
};

template <class T>
class StreamElement : public ValueElement<AsyncValue<T>> {
public:
    using Builder = std::function<void(Ref&, StreamSink<T>)>;
    StreamElement(ProviderContainer& c, const ProviderBase& key, Builder b)
        : ValueElement<AsyncValue<T>>(c, key), m_builder(std::move(b)) {}
    // Public because the sink has no access to the protected value.
    const std::optional<AsyncValue<T>>& current() const { return this->m_value; }

protected:
    void performBuild(Ref& ref) override {
        const auto previous = this->m_value.value_or(AsyncValue<T>::loading());
        // Set before the builder runs, so a value the builder sends at once is not replaced by
        // loading.
        this->m_value = AsyncValue<T>::loading().asReloadOf(previous);
        m_builder(ref, StreamSink<T>(this->m_alive, this, &this->m_generation));
    }

private:
    Builder m_builder;
};

template <class T>
const std::optional<AsyncValue<T>>& StreamSink<T>::current() const {
    // Valid because StreamElement passes itself in; a sink must not be created over another kind
    // of element.
    return static_cast<StreamElement<T>*>(m_element)->current();
}

// A value pushed over time through a StreamSink; register clean-up with ref.onDispose.
template <class T>
class StreamProvider
    : public ProviderOf<AsyncValue<T>, StreamElement<T>, std::function<void(Ref&, StreamSink<T>)>> {
public:
    using ProviderOf<AsyncValue<T>, StreamElement<T>, std::function<void(Ref&, StreamSink<T>)>>::ProviderOf;
};

// One provider per key. The builder takes (Ref&, const Arg&, ...the kind's other arguments).
template <class P, class Arg>
class Family {
public:
    using Maker = std::function<typename P::Builder(const Arg&)>;

    template <class F>
    Family(QString name, F f, bool autoDispose = false)
        : m_name(std::move(name)), m_make(bind(std::move(f))), m_autoDispose(autoDispose) {}

    // Creates the member on first use and returns the same object for an equal argument, so its
    // address works as a key. Arg needs operator<. Members are not removed, so each argument used
    // stays in memory as long as the family.
    const P& operator()(const Arg& arg) const {
        auto it = m_members.find(arg);
        if (it == m_members.end()) {
            auto p = std::make_unique<P>(m_name, m_make(arg), m_autoDispose);
            p->m_family = this;
            // The reverse lookup that lets an override get from a provider back to its argument.
            m_keys.emplace(p.get(), arg);
            it = m_members.emplace(arg, std::move(p)).first;
        }
        return *it->second;
    }

    template <class F>
    Override overrideWith(F f) const {
        Maker make = bind(std::move(f));
        // Captures the family to search its keys at creation time, so the family must outlive the
        // container.
        return Override{this, [this, make](ProviderContainer& c, const ProviderBase& key) {
                            return std::unique_ptr<ElementBase>(
                                std::make_unique<typename P::ElementType>(c, key, make(m_keys.at(&key))));
                        }};
    }

private:
    template <class F>
    static Maker bind(F f) {
        return [f](const Arg& arg) -> typename P::Builder {
            // Fixes the argument and leaves a builder with the signature the kind expects. For a
            // stream provider, rest is the sink; for the other kinds it is empty.
            return [f, arg](Ref& ref, auto&&... rest) { return f(ref, arg, std::forward<decltype(rest)>(rest)...); };
        };
    }

    QString m_name;
    Maker m_make;
    bool m_autoDispose;
    // Mutable because families are used as const globals while members are added on demand.
    mutable std::map<Arg, std::unique_ptr<P>> m_members;
    mutable std::map<const ProviderBase*, Arg> m_keys;
};

// ---- template definitions ----

template <class V>
void ValueElement<V>::setValue(V v) {
    ProviderContainer::Batch batch(this->m_container);
    snapshotPrevious();
    m_value = std::move(v);
    this->m_container.valueChanged(this);
}

namespace detail {
template <class V, class F>
std::function<void(const std::optional<V>&, const V&)> adaptListener(F&& f) {
    // The two-argument form is tried first; a callable that does not accept it is wrapped so that
    // the previous value is dropped.
    if constexpr (std::is_invocable_v<F, const std::optional<V>&, const V&>) {
        return std::forward<F>(f);
    } else {
        return [f = std::forward<F>(f)](const std::optional<V>&, const V& next) { f(next); };
    }
}
}  // namespace detail

template <class P, class F>
Subscription ProviderContainer::listen(const P& p, F&& f, bool fireImmediately) {
    using V = typename P::Value;
    Batch batch(*this);
    auto& el = elementFor(p);
    // Needed before listening, because markDirty() ignores an element that is already dirty, and
    // the listener would miss later changes.
    el.ensureBuilt();
    const quint64 id = nextListenerId();
    auto listener = detail::adaptListener<V>(std::forward<F>(f));
    el.addListener(id, listener);
    // Runs before listen() returns, with no previous value, so the callback cannot rely on the
    // caller's Subscription yet.
    if (fireImmediately) listener(std::nullopt, el.value());
    std::weak_ptr<bool> alive = m_alive;
    return Subscription([this, alive, key = &p, id] {
        // Lets a subscription be closed after its container is gone.
        if (alive.expired()) return;
        // Looked up again by key, as the element may have been dropped since.
        auto it = m_elements.find(key);
        if (it == m_elements.end()) return;
        Batch b(*this);
        static_cast<typename P::ElementType&>(*it->second).removeListener(id);
        scheduleDisposeCheck(it->second.get());
    });
}

template <class P, class A>
void ProviderContainer::invalidate(const Family<P, A>& family) {
    invalidateFamily(&family);
}

template <class P>
typename P::Value Ref::watch(const P& p) {
    auto& dep = m_element.m_container.elementFor(p);
    // Catches only the direct case; a longer loop is found by ensureBuilt().
    if (&dep == &m_element) throw std::logic_error("a provider cannot watch itself");
    // Linked before the value is built, so the dependency already counts as used and is not
    // auto-disposed.
    m_element.m_dependencies.insert(&dep);
    dep.m_dependents.insert(&m_element);
    return dep.value();
}

template <class P>
typename P::Value Ref::read(const P& p) {
    return m_element.m_container.read(p);
}

template <class P>
auto Ref::notifier(const P& p) -> decltype(std::declval<typename P::ElementType&>().notifier()) {
    return m_element.m_container.notifier(p);
}

template <class P, class F>
void Ref::listen(const P& p, F&& f, bool fireImmediately) {
    // Owned by the current build, so a rebuild closes this listener and the builder opens a new
    // one.
    m_element.m_buildSubscriptions.push_back(
        m_element.m_container.listen(p, std::forward<F>(f), fireImmediately));
}

}  // namespace vx
