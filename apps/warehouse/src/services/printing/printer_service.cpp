#include "services/printing/printer_service.h"

#include "services/printing/cp866.h"
#include "services/printing/cups_queue.h"
#include "services/printing/thermal_receipt.h"

#include <qcorofuture.h>
#include <qcorosignal.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velkaro {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kLogoSide = 22 * kPointsPerMm;
const QString kRegularFont = QStringLiteral(":/velkaro/receipt/fonts/Roboto-Regular.ttf");
const QString kBoldFont = QStringLiteral(":/velkaro/receipt/fonts/Roboto-Bold.ttf");
const QString kLogo = QStringLiteral(":/velkaro/receipt/images/logo_square.png");

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// The two receipt faces, loaded for one document and let go after it.
class ReceiptFonts {
public:
    ReceiptFonts() {
        for (const QString& path : {kRegularFont, kBoldFont}) {
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) fail(QStringLiteral("cannot load the font ") + path);
            m_ids.append(id);
            if (m_family.isEmpty()) m_family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
    }
    ~ReceiptFonts() {
        for (int id : m_ids) QFontDatabase::removeApplicationFont(id);
    }
    QFont font(double points, bool bold = false) const {
        QFont f(m_family);
        f.setPointSizeF(points);
        f.setWeight(bold ? QFont::Bold : QFont::Normal);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }

private:
    QList<int> m_ids;
    QString m_family;
};

// One pass over the receipt: measures it (no painter) or draws it, top to bottom.
class ReceiptPage {
public:
    ReceiptPage(QPaintDevice* device, QPainter* painter, double width)
        : m_device(device), m_painter(painter), m_width(width) {}

    double height() const { return m_y; }

    void space(double points) { m_y += points; }

    void text(const QString& text, const QFont& font, double above = 0, double below = 0) {
        m_y += above;
        m_y += lay(text, font, m_width, Qt::AlignHCenter) + below;
    }

    // Left text wrapping in what the right text leaves, 8 pt between them.
    void row(const QString& left, const QString& right, const QFont& font, double pad) {
        m_y += pad;
        const QFontMetricsF metrics(font, m_device);
        const double rightWidth = metrics.horizontalAdvance(right);
        const double leftWidth = std::max(m_width - rightWidth - 8, 1.0);
        const double h = std::max(lay(left, font, leftWidth, Qt::AlignLeft), metrics.height());
        if (m_painter) {
            m_painter->setFont(font);
            m_painter->drawText(QRectF(m_width - rightWidth, m_y, rightWidth, h), Qt::AlignRight | Qt::AlignTop,
                                right);
        }
        m_y += h + pad;
    }

    void image(const QImage& image, double side) {
        if (m_painter) {
            const QSizeF fitted = QSizeF(image.size()).scaled(side, side, Qt::KeepAspectRatio);
            m_painter->drawImage(QRectF((m_width - fitted.width()) / 2, m_y + (side - fitted.height()) / 2,
                                        fitted.width(), fitted.height()),
                                 image);
        }
        m_y += side;
    }

private:
    // Lays `text` out from the current line in a column `width` wide at the left (drawing it when painting)
    // and returns its height. Lines break between words; a word wider than the column (a long brand
    // name on 58 mm paper) breaks inside itself rather than being cut off at the edge.
    double lay(const QString& text, const QFont& font, double width, Qt::Alignment align) {
        QTextLayout layout(text, font, m_device);
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        double h = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, h));
            h += line.height();
        }
        layout.endLayout();
        if (m_painter) layout.draw(m_painter, QPointF(0, m_y));
        return h;
    }

    QPaintDevice* m_device;
    QPainter* m_painter;
    double m_width;
    double m_y = 0;
};

// The receipt's texts without control characters, which the fonts would draw as boxes (the
// thermal receipt strips the same).
ReceiptData printable(ReceiptData data) {
    using printing::stripControls;
    data.companyName = stripControls(data.companyName);
    if (data.address) data.address = stripControls(*data.address);
    if (data.cashierName) data.cashierName = stripControls(*data.cashierName);
    data.receiptNumber = stripControls(data.receiptNumber);
    for (ReceiptLineItem& item : data.items) item.name = stripControls(item.name);
    data.paymentLabel = stripControls(data.paymentLabel);
    data.currencySymbol = stripControls(data.currencySymbol);
    return data;
}

void layReceipt(ReceiptPage& page, const ReceiptFonts& fonts, const QImage& logo, const ReceiptData& shown,
                const ReceiptConfig& config) {
    const ReceiptData data = printable(shown);
    const QFont regular = fonts.font(10);
    const QString ruleText = QStringLiteral("- ").repeated(config.isNarrow() ? 20 : 30);
    const auto rule = [&] { page.text(ruleText, fonts.font(9), 4, 4); };
    const auto amount = [&](double value) { return receiptAmountText(value, data.currencySymbol); };

    if (config.showCompanyName) page.text(data.companyName, fonts.font(14, true));
    if (config.showAddress && data.address) page.text(*data.address, fonts.font(9));
    rule();
    if (config.showReceiptNumber) page.text(QStringLiteral("Чек №: ") + data.receiptNumber, regular);
    if (config.showDateTime) page.text(printing::receiptDateText(data.dateTime), regular);
    if (config.showCashier && data.cashierName) page.text(QStringLiteral("Кассир: ") + *data.cashierName, regular);
    rule();
    for (const ReceiptLineItem& item : data.items)
        page.row(item.name + QStringLiteral(" x") + QString::number(item.quantity), amount(item.total), regular, 2);
    if (data.discount > 0) {
        rule();
        page.row(QStringLiteral("Скидка:"), u'-' + amount(data.discount), regular, 0);
    }
    rule();
    page.space(4);
    page.row(QStringLiteral("ИТОГО:"), amount(data.total), fonts.font(12, true), 0);
    page.space(4);
    if (config.showPaymentMethod) page.text(QStringLiteral("Оплата: ") + data.paymentLabel, regular);
    page.space(4);
    rule();
    if (!config.footerText.isEmpty())
        page.text(printing::stripControls(config.footerText), fonts.font(10, true), 8, 8);
    page.space(8);
    if (!logo.isNull()) page.image(logo, kLogoSide);
    page.text(QStringLiteral("Velkaro"), fonts.font(15, true));
}

// This PDF writer keeps page sizes in whole points; the receipt's width is not one. Each page box
// is written back with the exact width, in text of the same length, so no offset in the file moves.
QByteArray withExactWidth(QByteArray pdf, double width) {
    const QByteArray written = QByteArray::number(std::round(width), 'f', 6);
    QByteArray exact = QByteArray::number(width, 'f', 6);
    if (exact.size() > written.size()) return pdf;
    exact.prepend(QByteArray(written.size() - exact.size(), '0'));
    pdf.replace("/MediaBox [0 0 " + written + ' ', "/MediaBox [0 0 " + exact + ' ');
    return pdf;
}

// The system print dialog is a program of its own beside the application (data/print-dialog): it
// needs a widget application, and the application is not one, so that a start does not load the
// widget and printing libraries.
QString printDialogProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/print-dialog"));
}

QStringList printDialogArguments(const QString& jobName, const QPageSize& page) {
    const QSizeF size = page.size(QPageSize::Point);
    return {jobName, QString::number(size.width(), 'f', 3), QString::number(size.height(), 'f', 3)};
}

// What the dialog program's end means: the chosen queue, none when cancelled (exit 1); throws on anything else.
std::optional<QString> printDialogOutcome(QProcess& process) {
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 1) return std::nullopt;
    const QString queue = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || queue.isEmpty())
        fail(QStringLiteral("the print dialog failed: ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return queue;
}

QCoro::Task<std::optional<QString>> systemPrintDialog(QString jobName, QPageSize page) {
    // The dialog's window does not block the program's: a second print asked for while one is open
    // would open a second dialog and could print the receipt twice, so it is taken as cancelled.
    static bool open = false;
    if (open) co_return std::nullopt;
    const QString program = printDialogProgram();
    if (!QFileInfo(program).isExecutable()) fail(QStringLiteral("no system print dialog in this program"));
    open = true;
    const auto close = qScopeGuard([] { open = false; });
    QProcess process;
    process.start(program, printDialogArguments(jobName, page), QIODevice::ReadOnly);
    if (!process.waitForStarted(10000)) fail(process.errorString());
    // The user may take as long as they like over the dialog.
    if (process.state() != QProcess::NotRunning) co_await qCoro(&process, &QProcess::finished);
    co_return printDialogOutcome(process);
}

QList<SystemPrinter> printServerPrinters() {
    QList<SystemPrinter> printers;
    for (const printing::CupsQueue& queue : printing::cupsQueues())
        printers.append({queue.name, queue.name, queue.isDefault, queue.isAvailable});
    return printers;
}

QCoro::Task<bool> submitPdf(QString queue, QString title, QByteArray pdf, const char* logPrefix) {
    // Named, not temporaries of the awaiting expression: this compiler destroys those twice.
    const auto job = [queue, title, pdf] { return printing::submitCupsJob(queue, title, pdf, CUPS_FORMAT_PDF); };
    QFuture<printing::CupsJobResult> future = QtConcurrent::run(job);
    const printing::CupsJobResult result = co_await future;
    if (!result.accepted) {
        qWarning().noquote() << QString::fromLatin1(logPrefix) + QStringLiteral("\"%1\": %2").arg(queue, result.error);
        co_return false;
    }
    co_return true;
}

}  // namespace

double PrinterService::pageWidthPoints(const ReceiptConfig& config) {
    return (config.isNarrow() ? 48 : 72) * kPointsPerMm;
}

QByteArray printing::receiptPdf(const ReceiptData& data, const ReceiptConfig& config) {
    const ReceiptFonts fonts;
    QImage logo(kLogo);  // a receipt without logo when it is missing
    const double width = PrinterService::pageWidthPoints(config);
    const int copies = std::clamp(config.printCopies, ReceiptConfig::kMinCopies, ReceiptConfig::kMaxCopies);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one unit of the painter is one point
    writer.setTitle(PrinterService::jobName(data));
    writer.setCreator(QStringLiteral("Velkaro"));

    ReceiptPage measure(&writer, nullptr, width);
    layReceipt(measure, fonts, logo, data, config);
    const double height = std::ceil(measure.height());
    writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));

    QPainter painter;
    if (!painter.begin(&writer)) fail(QStringLiteral("cannot start the PDF document"));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0) writer.newPage();
        ReceiptPage page(&writer, &painter, width);
        layReceipt(page, fonts, logo, data, config);
    }
    painter.end();
    return withExactWidth(buffer.data(), width);
}

PrinterService::PrinterService() : PrinterService(Options{}) {}

PrinterService::PrinterService(Options options) : m_options(std::move(options)) {
    if (!m_options.systemPrinters) m_options.systemPrinters = printServerPrinters;
    if (!m_options.printDialog) m_options.printDialog = systemPrintDialog;
}

QCoro::Task<QByteArray> PrinterService::_generateReceiptPdf(ReceiptData data, ReceiptConfig config) {
    co_return printing::receiptPdf(data, config);
}

QCoro::Task<bool> PrinterService::printReceipt(ReceiptData data, ReceiptConfig config,
                                               std::optional<QString> printerName) {
    try {
        if (printerName && !printerName->isEmpty())
            co_return co_await directPrint(std::move(data), std::move(config), SystemPrinter::fromName(*printerName));
        const QByteArray pdf = co_await _generateReceiptPdf(data, config);
        const QString title = jobName(data);
        // The document carries its own page sizes; the dialog only needs the paper's width.
        const double width = pageWidthPoints(config);
        const std::optional<QString> queue =
            co_await m_options.printDialog(title, QPageSize(QSizeF(width, width), QPageSize::Point));
        if (!queue) co_return true;  // cancelled: not a failure
        co_return co_await submitPdf(*queue, title, pdf, "PrinterService.printReceipt error: ");
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("PrinterService.printReceipt error: ") + QString::fromUtf8(e.what());
        co_return false;
    }
}

QCoro::Task<bool> PrinterService::directPrint(ReceiptData data, ReceiptConfig config, SystemPrinter printer) {
    try {
        const QByteArray pdf = co_await _generateReceiptPdf(data, config);
        co_return co_await submitPdf(printer.address, jobName(data), pdf, "PrinterService.directPrint error: ");
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("PrinterService.directPrint error: ") + QString::fromUtf8(e.what());
        co_return false;
    }
}

QCoro::Task<QList<SystemPrinter>> PrinterService::getAvailablePrinters() {
    QList<SystemPrinter> printers;
    try {
        printers = m_options.systemPrinters();
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("PrinterService.getAvailablePrinters error: ") +
                                    QString::fromUtf8(e.what());
        co_return {};
    }
    if (!printers.isEmpty()) co_return printers;
    try {
        QProcess process;
        // A program and its arguments, never a shell line.
        process.start(m_options.fallbackProgram, m_options.fallbackArguments, QIODevice::ReadOnly);
        const QDeadlineTimer deadline(10000);
        while (process.state() != QProcess::NotRunning) {
            if (deadline.hasExpired()) {
                process.kill();
                process.waitForFinished(1000);
                fail(QStringLiteral("no answer in 10 s"));
            }
            co_await qCoro(&process, &QProcess::stateChanged,
                           std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
        }
        if (process.error() == QProcess::FailedToStart) fail(process.errorString());
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) co_return printers;
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        for (const QString& piece : output.split(u'\n')) {
            const QString name = piece.trimmed();
            if (!name.isEmpty()) printers.append(SystemPrinter::fromName(name));
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("PrinterService.getAvailablePrinters fallback error: ") +
                                    QString::fromUtf8(e.what());
        co_return {};
    }
    co_return printers;
}

}  // namespace velkaro
