#pragma once

// The stand-in backend of the screenshots, answered in-process: the demo company's staff and roles,
// sign-in refused (or never answered, to show the wait), other tables and calls as if offline, so
// the repositories read the demo database. Nothing leaves
// the machine.

#include "data/backend/supabase.h"

#include <qcorotask.h>

namespace velkaro::screens {

struct DemoBackendOptions {
    bool staff = true;         // employees and roles; otherwise none
    bool signInHangs = false;  // a sign-in gets no answer while the picture is taken
    bool kitchen = false;      // the warehouses are cafés (kitchen mode)
    bool serviceRequests = true;  // the customers' service requests; otherwise none
    bool clients = true;          // the client book; otherwise none
    bool deliveryOrders = true;   // the marketplace's orders of the warehouse; otherwise none
    bool deliveryStepHangs = false;  // a status step of an order gets no answer while the picture is taken
    bool couriers = true;            // the warehouse's couriers and invitations; otherwise none
    bool inviteHangs = false;        // an invitation gets no answer while the picture is taken
    bool deliveryZones = true;       // the warehouse's delivery zones, one of every kind; otherwise none
    bool ecosystemZonesFail = false; // the marketplace's served areas cannot be read
    // The storefront's logo and banner (the demo root fills in their addresses), and store kinds chosen.
    bool storefrontPictures = true;
    QString storefrontLogo, storefrontBanner;
    bool storefrontKinds = false;
    bool storefrontAllDay = false;
    bool uploadHangs = false;  // a photo upload gets no answer while the picture is taken
};

// A client whose requests the stand-in answers.
std::unique_ptr<SupabaseClient> makeDemoClient(DemoBackendOptions options);

}  // namespace velkaro::screens
