#pragma once

// What a screenshot can show: any route of the application, and named scenes (a dialog, a sheet, a
// form or a state of a screen) reached by driving the screen as a user would.

#include "demo_root.h"

#include <qcorotask.h>
#include <QList>
#include <QString>

#include <functional>

namespace velkaro::screens {

class Stage;

struct Scene {
    QString name;
    QString description;
    QString route;  // where the application is opened; empty: the scene shows a view of its own
    std::function<void(DemoOptions&)> prepare;   // the demo data and session it needs
    std::function<QCoro::Task<>(Stage&)> drive;  // after the route is open
    QString view;                                // a view of this program, for scenes without a route
};

const QList<Scene>& scenes();
const Scene* findScene(const QString& name);

// The session a route is opened with: signed out for the sign-in, the owner before choosing a
// warehouse for the warehouse choice, the owner at work everywhere else.
DemoSession sessionForRoute(const QString& route);

// Waits until the lists of the screen on show have loaded; throws when one failed.
QCoro::Task<> screenLoaded(Stage& stage);

}  // namespace velkaro::screens
