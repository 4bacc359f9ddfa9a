#pragma once

// The receipt and printer settings sheet: the system printers (the thermal ones have their own
// chooser), the six field switches, paper width, copies and footer of a working copy of the receipt
// settings, a preview that follows them, the save and a test print. A printer choice is stored at once;
// the receipt settings only by the save.

#include "app/screen_controller.h"
#include "models/receipt.h"
#include "models/warehouse.h"
#include "services/printing/printer_service.h"
#include "state/provider.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace velkaro::settings {

class ReceiptSettingsController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    // _toggle rows: key, label, on.
    Q_PROPERTY(QVariantList fields READ fields NOTIFY changed)
    Q_PROPERTY(int paperWidth READ paperWidth WRITE setPaperWidth NOTIFY changed)
    Q_PROPERTY(int copies READ copies NOTIFY changed)
    Q_PROPERTY(bool canDecreaseCopies READ canDecreaseCopies NOTIFY changed)
    Q_PROPERTY(bool canIncreaseCopies READ canIncreaseCopies NOTIFY changed)
    Q_PROPERTY(QString footer READ footer WRITE setFooter NOTIFY changed)
    Q_PROPERTY(bool printersLoading READ printersLoading NOTIFY changed)
    // The error of the system printer list, or empty.
    Q_PROPERTY(QString printersError READ printersError NOTIFY changed)
    // One map a system printer: name, subtitle, saved (the default's name), chosen (and not thermal).
    Q_PROPERTY(QVariantList systemPrinters READ systemPrinters NOTIFY changed)
    // The system reports no printer: the manual name field takes the list's place.
    Q_PROPERTY(bool manualEntry READ manualEntry NOTIFY changed)
    // What the manual field starts with: the saved printer's name, or empty.
    Q_PROPERTY(QString savedPrinterName READ savedPrinterName NOTIFY changed)
    // _buildReceiptPreview: one map a line: kind (title, center, separator, row, total, footer, logo,
    // brand), text, amount.
    Q_PROPERTY(QVariantList previewLines READ previewLines NOTIFY changed)
    Q_PROPERTY(int previewWidth READ previewWidth NOTIFY changed)
public:
    explicit ReceiptSettingsController(QObject* parent = nullptr);
    ~ReceiptSettingsController() override;

    QVariantList fields() const;
    int paperWidth() const { return m_config.paperWidth; }
    void setPaperWidth(int width);
    int copies() const { return m_config.printCopies; }
    bool canDecreaseCopies() const { return m_config.printCopies >= 2; }
    bool canIncreaseCopies() const { return m_config.printCopies <= 9; }
    QString footer() const { return m_footer; }
    void setFooter(const QString& footer);
    bool printersLoading() const { return m_printersLoading; }
    QString printersError() const { return m_printersError; }
    QVariantList systemPrinters() const;
    bool manualEntry() const { return !m_printersLoading && m_printersError.isEmpty() && m_printers.isEmpty(); }
    QString savedPrinterName() const { return m_printer.printerName.value_or(QString()); }
    QVariantList previewLines() const;
    int previewWidth() const { return m_config.isNarrow() ? 220 : 300; }
    const ReceiptConfig& workingCopy() const { return m_config; }

    Q_INVOKABLE void setField(const QString& key, bool on);
    Q_INVOKABLE void decreaseCopies();
    Q_INVOKABLE void increaseCopies();
    // "Обновить": the system is asked for its printers again.
    Q_INVOKABLE void refreshPrinters();
    Q_INVOKABLE void chooseSystemPrinter(const QString& name);
    // Every change of the manual name field: the trimmed name, or none when it is empty.
    Q_INVOKABLE void setManualPrinterName(const QString& text);
    Q_INVOKABLE void save();
    // Runs on its own: the sheet stays usable, and each press starts another print.
    Q_INVOKABLE void testPrint();

    // The separator line of the preview: "─" 28 times for 58 mm paper, 38 times otherwise.
    static QString separator(const ReceiptConfig& config);

signals:
    void changed();
    void finished();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    std::vector<vx::Subscription> m_subscriptions;
    ReceiptConfig m_config;
    QString m_footer;
    PrinterConfigData m_printer;
    QList<SystemPrinter> m_printers;
    bool m_printersLoading = true;
    QString m_printersError;
    QString m_companyTitle;
    std::optional<QString> m_cashier;
    std::optional<QString> m_warehouseAddress;
    QString m_symbol;
};

}  // namespace velkaro::settings
