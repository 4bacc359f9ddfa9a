/*
 * Runs the life cycle of provider elements: creation, lazy building, invalidation, notification
 * and disposal. A change marks the dependents dirty at once, all the way down, but rebuilding
 * waits until the outermost batch ends. Then elements with listeners are rebuilt and report their
 * change, while the others stay dirty until someone reads them. Auto-dispose elements left without
 * use are removed last, in the same loop.
 */
#include "provider.h"

#include <QLoggingCategory>

#include <algorithm>

namespace vx {

Q_LOGGING_CATEGORY(lcProviders, "velkaro.providers")

ElementBase::ElementBase(ProviderContainer& container, const ProviderBase& key)
    : m_container(container), m_key(key), m_ref(std::make_unique<Ref>(*this)) {}

// Coroutines and stream sinks share this flag and check it before they touch the element.
ElementBase::~ElementBase() { *m_alive = false; }

void ElementBase::ensureBuilt() {
    if (!m_dirty) return;
    // Reached when a build asks for itself again: A watches B, B watches A, and A is still
    // building.
    if (m_building) throw std::logic_error("circular provider dependency");
    m_building = true;
    try {
        performBuild(*m_ref);
    } catch (...) {
        // The element stays dirty after a failure, so the next read tries the build again.
        m_building = false;
        throw;
    }
    m_building = false;
    m_dirty = false;
}

void ElementBase::disposeBuild() {
    // Comes first, so that async results of the old build already count as outdated while the
    // clean-up runs.
    ++m_generation;
    // The list is moved out before the loop, so a callback that registers another one does not
    // change the vector being walked.
    auto callbacks = std::exchange(m_onDispose, {});
    for (auto& cb : callbacks) cb();
    auto subscriptions = std::exchange(m_buildSubscriptions, {});
    subscriptions.clear();
    for (ElementBase* dep : std::exchange(m_dependencies, {})) {
        dep->m_dependents.erase(this);
        // The dependency may just have lost its last user; the check itself waits for the end of
        // the batch.
        m_container.scheduleDisposeCheck(dep);
    }
    disposeValue();
}

void Ref::invalidateSelf() { m_element.m_container.invalidate(m_element.m_key); }

void Ref::invalidate(const ProviderBase& p) { m_element.m_container.invalidate(p); }

ProviderContainer::ProviderContainer(std::vector<Override> overrides) {
    for (auto& o : overrides) m_overrides[o.target] = std::move(o);
}

ProviderContainer::~ProviderContainer() {
    m_destroying = true;
    *m_alive = false;
    // Dependents go before what they depend on, so onDispose callbacks may still read.
    while (!m_elements.empty()) {
        auto it = std::find_if(m_elements.begin(), m_elements.end(),
                               [](const auto& kv) { return kv.second->m_dependents.empty(); });
        if (it == m_elements.end()) it = m_elements.begin();
        ElementBase* e = it->second.get();
        // Removes the back links, so these dependents do not reach for a deleted element when
        // their own turn comes.
        for (ElementBase* d : e->m_dependents) d->m_dependencies.erase(e);
        e->m_dependents.clear();
        e->disposeBuild();
        m_elements.erase(it);
    }
}

ElementBase& ProviderContainer::findOrCreate(const ProviderBase& p) {
    if (auto it = m_elements.find(&p); it != m_elements.end()) return *it->second;
    std::unique_ptr<ElementBase> el;
    // An override of the provider itself wins over one of its family, and both win over its own
    // builder. This is decided once, when the element is created.
    if (auto o = m_overrides.find(&p); o != m_overrides.end()) {
        el = o->second.make(*this, p);
    } else if (auto f = p.family() ? m_overrides.find(p.family()) : m_overrides.end(); f != m_overrides.end()) {
        el = f->second.make(*this, p);
    } else {
        el = p.createElement(*this, p);
    }
    return *m_elements.emplace(&p, std::move(el)).first->second;
}

void ProviderContainer::invalidate(const ProviderBase& p) {
    auto it = m_elements.find(&p);
    // Nothing was built yet, so the first read will build it fresh anyway.
    if (it == m_elements.end()) return;
    Batch batch(*this);
    markDirty(it->second.get());
}

void ProviderContainer::invalidateFamily(const void* family) {
    Batch batch(*this);
    // Collected first, because markDirty() runs clean-up callbacks that may add elements to the
    // map.
    std::vector<ElementBase*> members;
    for (auto& [key, el] : m_elements)
        if (key->family() == family) members.push_back(el.get());
    for (ElementBase* e : members) markDirty(e);
}

void ProviderContainer::markDirty(ElementBase* e) {
    // Also ends the recursion in a diamond: if B and C watch A and D watches both, D is handled
    // through the first and skipped through the second.
    if (e->m_dirty || e->m_disposed) return;
    e->snapshotPrevious();
    e->m_dirty = true;
    // A copy, since each dependent removes itself from the set when its build is disposed.
    const auto dependents = e->m_dependents;
    e->disposeBuild();
    for (ElementBase* d : dependents) markDirty(d);
    queueNotify(e);
}

void ProviderContainer::valueChanged(ElementBase* e) {
    // The element already holds its new value, so only its dependents become dirty.
    const auto dependents = e->m_dependents;
    for (ElementBase* d : dependents) markDirty(d);
    queueNotify(e);
}

void ProviderContainer::queueNotify(ElementBase* e) {
    // One entry per round is enough: a value set from 1 to 2 and then to 3 within a batch is
    // reported once, as 1 to 3.
    if (e->m_notifyQueued || m_destroying) return;
    e->m_notifyQueued = true;
    m_pending.push_back(e);
}

void ProviderContainer::scheduleDisposeCheck(ElementBase* e) {
    if (m_destroying || !e->m_key.isAutoDispose()) return;
    // Keeps the key and not the element, which may be gone by the time of the check.
    const ProviderBase* key = &e->m_key;
    if (std::find(m_disposeCandidates.begin(), m_disposeCandidates.end(), key) == m_disposeCandidates.end())
        m_disposeCandidates.push_back(key);
}

void ProviderContainer::disposeElement(ElementBase* e) {
    // Set first, so a clean-up callback that invalidates this provider has no effect.
    e->m_disposed = true;
    e->disposeBuild();
    std::erase(m_pending, e);
    std::erase(m_disposeCandidates, &e->m_key);
    m_elements.erase(&e->m_key);
}

void ProviderContainer::endBatch() {
    if (m_depth > 1 || m_destroying) {
        --m_depth;
        return;
    }
    // Still counted as inside, so listeners that change state only queue more work.
    while (!m_pending.empty() || !m_disposeCandidates.empty()) {
        while (!m_pending.empty()) {
            auto pending = std::exchange(m_pending, {});
            for (ElementBase* e : pending) {
                // Cleared before the rebuild, so that a change made by a listener can queue the
                // element again.
                e->m_notifyQueued = false;
                if (!e->hasListeners()) {
                    e->dropPrevious();
                    continue;
                }
                // This runs from the destructor of Batch, where an escaping exception would end
                // the program. It also lets the remaining elements proceed when one build fails.
                try {
                    e->ensureBuilt();
                    e->notifyListeners();
                } catch (const std::exception& ex) {
                    qCWarning(lcProviders) << "rebuild of" << e->m_key.name() << "failed:" << ex.what();
                }
            }
        }
        auto candidates = std::exchange(m_disposeCandidates, {});
        for (const ProviderBase* key : candidates) {
            auto it = m_elements.find(key);
            // Asked again here, since something may have started to watch or listen after the
            // check was scheduled.
            if (it != m_elements.end() && it->second->canAutoDispose()) disposeElement(it->second.get());
        }
    }
    --m_depth;
}

}  // namespace vx
