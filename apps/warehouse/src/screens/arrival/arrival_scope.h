#pragma once

// The provider scope the goods receipt screen works in: the application's root scope; or, for the
// screen shown on its own (screenshots) with VELKARO_ARRIVAL_DEMO set, a scope over the demo
// catalogue in a local database of its own (a temporary file, no backend):
//   "empty"  the catalogue and an empty invoice;
//   "lines"  the catalogue and an invoice with a few lines and a comment;
//   "sheet"  the same with the invoice sheet open (narrow windows);
//   "create" quick product creation open for an unknown code;
//   "photo"  the same with the sample photo /tmp/velkaro_crop_sample.jpg picked.

#include "state/provider.h"

#include <QString>

#include <functional>

namespace velkaro::arrival {

// Calls back with the demo scope once its database is ready, or with null when no demo is asked for.
void withArrivalDemoScope(std::function<void(vx::ProviderContainer*)> ready);
QString arrivalDemoKind();

}  // namespace velkaro::arrival
