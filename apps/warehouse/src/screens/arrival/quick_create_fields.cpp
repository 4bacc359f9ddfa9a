/*
 * Resets the quick product form to its starting values and packs them into a map for the save. The
 * keys written by values() are the ones QuickCreateProductController::save() looks up, so both
 * must change together.
 */
#include "screens/arrival/quick_create_fields.h"

namespace velkaro::arrival {

QuickCreateFields::QuickCreateFields(QStringList units, QObject* parent)
    : QObject(parent), m_units(std::move(units)) {
    reset();
}

void QuickCreateFields::reset() {
    m_name.clear();
    m_sellingPrice.clear();
    m_costPrice.clear();
    m_quantity = QStringLiteral("1");
    m_minStock.clear();
    m_description.clear();
    m_storefront = false;
    m_unitIndex = 0;
    // One signal covers the whole reset, because the properties share changed().
    emit changed();
}

QVariantMap QuickCreateFields::values() const {
    QVariantMap out{{QStringLiteral("name"), m_name},
                    {QStringLiteral("sellingPrice"), m_sellingPrice},
                    {QStringLiteral("costPrice"), m_costPrice},
                    {QStringLiteral("quantity"), m_quantity},
                    {QStringLiteral("minStock"), m_minStock},
                    {QStringLiteral("description"), m_description},
                    {QStringLiteral("storefront"), m_storefront}};
    // An index outside the list leaves the key out, and the save then keeps its default unit.
    if (m_unitIndex >= 0 && m_unitIndex < m_units.size())
        out.insert(QStringLiteral("unit"), m_units.at(m_unitIndex));
    return out;
}

}  // namespace velkaro::arrival
