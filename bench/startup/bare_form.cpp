// A reference for the start-up benchmark: the least a sign-in form in the program's controls costs, a
// field and a button of the Material style in a column, reporting its first frame on screen and quitting.
// Everything the program adds (its module, database, views) comes on top of this.

#include "first_frame.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQuickWindow window;
    window.resize(1280, 720);
    QQmlEngine engine;
    QQmlComponent form(&engine);
    form.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\n"
                 "ColumnLayout { anchors.centerIn: parent; TextField { placeholderText: \"Логин\" } "
                 "Button { text: \"Войти\" } }",
                 QUrl(QStringLiteral("file:///bare_form.qml")));
    const auto show = [&] {
        auto* item = qobject_cast<QQuickItem*>(form.create());
        if (!item) {
            std::fprintf(stderr, "bare form: %s\n", qPrintable(form.errorString()));
            QCoreApplication::exit(1);
            return;
        }
        item->setParentItem(window.contentItem());
        reportFirstFrameAndQuit(window);
        window.show();
    };
    if (form.isLoading())
        QObject::connect(&form, &QQmlComponent::statusChanged, &app, show, Qt::SingleShotConnection);
    else
        show();
    return app.exec();
}
