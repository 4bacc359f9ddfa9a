#pragma once

// The services screen of "/services": the catalogue of the company's services with its editor, and the
// tab of the customers' requests with the number of active ones on it. It reads the service list, the
// active request count and the display currency; the editor writes through the service list.

#include "app/screen_controller.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <vector>

namespace velkaro::services {

class EditServiceController;

class ServicesScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(int activeRequests READ activeRequests NOTIFY changed)
    Q_PROPERTY(int catalogueStatus READ catalogueStatus NOTIFY changed)
    Q_PROPERTY(QString catalogueError READ catalogueError NOTIFY changed)
    Q_PROPERTY(QVariantList services READ services NOTIFY changed)
public:
    enum Status { Loading = 0, Ready = 1, Failed = 2 };
    Q_ENUM(Status)

    explicit ServicesScreenController(QObject* parent = nullptr);
    ~ServicesScreenController() override;

    int tab() const { return m_tab; }
    int activeRequests() const { return m_activeRequests; }
    int catalogueStatus() const { return m_catalogueStatus; }
    QString catalogueError() const { return m_catalogueError; }
    QVariantList services() const { return m_services; }

    // 0: the catalogue, 1: the requests.
    Q_INVOKABLE void selectTab(int tab);
    // The editor's state for the service of a card (or a new one), owned by this controller.
    Q_INVOKABLE velkaro::services::EditServiceController* editorFor(int row);
    Q_INVOKABLE velkaro::services::EditServiceController* newEditor();
    // A tap on a card or on "Новая услуга": asks the view to open the editor.
    Q_INVOKABLE void openService(int row);
    Q_INVOKABLE void openNewService();

signals:
    void changed();
    void tabChanged();
    void editRequested(velkaro::services::EditServiceController* editor);

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void refresh();
    EditServiceController* makeEditor(int row, bool existing);

    std::vector<vx::Subscription> m_subscriptions;
    int m_tab = 0;
    int m_activeRequests = 0;
    int m_catalogueStatus = Loading;
    QString m_catalogueError;
    QVariantList m_services;
    QPointer<EditServiceController> m_editor;
};

}  // namespace velkaro::services
