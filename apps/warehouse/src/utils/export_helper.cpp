/*
 * Exports table rows as a CSV file the user picks a place for. exportToCsv encodes the rows first,
 * then suspends while the current SaveFileDialog asks for a path, writes the bytes through
 * writeFile and reports the outcome in a snack bar. The dialog sits in one shared slot that can be
 * replaced. Because the screen and the snack bar service may disappear while the dialog is open,
 * both are held by weak pointers and checked before a message is shown.
 */
#include "utils/export_helper.h"

#include "common/error_text.h"
#include "utils/snack_bar.h"

#include <qcorosignal.h>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <exception>

Q_LOGGING_CATEGORY(lcExport, "velkaro.export")

namespace velkaro {

using namespace std::chrono_literals;

namespace csv {

namespace {

// A cell starting like a formula is run by spreadsheets unless it is plainly a number.
bool looksLikeFormula(const QString& value) {
    if (value.isEmpty()) return false;
    static const QString triggers = QStringLiteral("=+-@\t\r");
    if (!triggers.contains(value.front())) return false;
    bool isNumber = false;
    value.toDouble(&isNumber);
    return !isNumber;
}

}  // namespace

// The order matters: the apostrophe goes in first so that it ends up inside the quotes, and inner
// quotes are doubled before the outer pair is added, which must stay single. The text =A1,B1
// becomes "'=A1,B1" and a"b becomes "a""b".
QString field(const QString& value) {
    QString text = looksLikeFormula(value) ? QLatin1Char('\'') + value : value;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

QByteArray encode(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0) text += QLatin1Char(',');
            text += field(row[i]);
        }
        text += QLatin1Char('\n');
    }
    // The mark is added as raw bytes in front of the converted text, so an empty list of rows
    // still gives these three bytes.
    return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
}

}  // namespace csv

namespace {

// Relays the dialog's outcome as one typed signal that a coroutine can await.
class DialogOutcome : public QObject {
    Q_OBJECT
public slots:
    void accept() { emit done(true); }
    void reject() { emit done(false); }
signals:
    void done(bool accepted);
};

// The toolkit's save dialog (QtQuick.Dialogs), created in the engine of the calling screen.
class QmlSaveFileDialog : public SaveFileDialog {
public:
    // Builds the dialog from inline QML, opens it and suspends until it is accepted or rejected.
    // Having no engine or failing to create the dialog throws, which exportToCsv turns into an
    // error message; cancelling returns an empty path.
    QCoro::Task<QString> getSaveFileName(QObject* context, QString title, QString suggestedName,
                                         QString extension) override {
        QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
        if (!engine) throw std::runtime_error("no window to show the save dialog in");

        QQmlComponent component(engine);
        component.setData(
            "import QtQuick\nimport QtQuick.Dialogs\n"
            "FileDialog { fileMode: FileDialog.SaveFile }\n",
            QUrl(QStringLiteral("qrc:/velkaro/SaveFileDialog.qml")));
        // An object made by create() belongs to the caller, hence the deleteLater below. The weak
        // pointer notices if the dialog is destroyed earlier, while the coroutine is suspended.
        QPointer<QObject> dialog = component.create(qmlContext(context));
        if (!dialog) throw std::runtime_error(component.errorString().toStdString());

        QWindow* window = nullptr;
        if (auto* item = qobject_cast<QQuickItem*>(context)) window = item->window();
        // A context that is not an item, or is an item outside any window, falls back to the
        // window that has the focus.
        if (!window) window = QGuiApplication::focusWindow();
        if (window) dialog->setProperty("parentWindow", QVariant::fromValue(window));
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        dialog->setProperty("title", title);
        // For the extension "csv" this gives the filter "CSV (*.csv)".
        dialog->setProperty("nameFilters", QStringList{QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension)});
        dialog->setProperty("defaultSuffix", extension);
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(QDir(folder).filePath(suggestedName)));

        // Lives in the coroutine frame, so it stays valid across the await. The dialog's type is
        // known only to QML, so its signals are connected by name rather than by member pointer.
        DialogOutcome outcome;
        QObject::connect(dialog, SIGNAL(accepted()), &outcome, SLOT(accept()));
        QObject::connect(dialog, SIGNAL(rejected()), &outcome, SLOT(reject()));
        QMetaObject::invokeMethod(dialog, "open");
        const auto accepted = co_await qCoro(&outcome, &DialogOutcome::done);
        QString path;
        if (dialog && accepted) path = dialog->property("selectedFile").toUrl().toLocalFile();
        // Deletion is deferred because the coroutine can resume from inside the dialog's own
        // signal, where deleting the sender at once would be unsafe.
        if (dialog) dialog->deleteLater();
        co_return path;
    }
};

// Holds the one dialog shared by all exports; the toolkit's dialog is created on first use.
std::shared_ptr<SaveFileDialog>& dialogSlot() {
    static std::shared_ptr<SaveFileDialog> dialog = std::make_shared<QmlSaveFileDialog>();
    return dialog;
}

}  // namespace

void ExportHelper::setSaveFileDialog(std::shared_ptr<SaveFileDialog> dialog) {
    // Passing null puts the toolkit's dialog back, so the slot is never left empty.
    dialogSlot() = dialog ? std::move(dialog) : std::make_shared<QmlSaveFileDialog>();
}

std::shared_ptr<SaveFileDialog> ExportHelper::saveFileDialog() {
    return dialogSlot();
}

bool ExportHelper::writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so returning
    // before that leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // A short write counts as a failure too. The error text is taken before the writing is
    // cancelled.
    if (file.write(bytes) != bytes.size()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

QCoro::Task<> ExportHelper::exportToCsv(QObject* context, SnackBarService* messages, QList<QStringList> rows,
                                        QString suggestedFileName) {
    QPointer<QObject> screen(context);
    QPointer<SnackBarService> snackBars(messages);
    QString failure;
    try {
        const QByteArray bytes = csv::encode(rows);
        const std::shared_ptr<SaveFileDialog> dialog = saveFileDialog();  // kept alive across the await
        const QString path = co_await dialog->getSaveFileName(context, QStringLiteral("Сохранить как CSV"),
                                                              suggestedFileName, QStringLiteral("csv"));
        // The user cancelled, so the export ends without any message.
        if (path.isEmpty()) co_return;
        QString error;
        if (writeFile(path, bytes, &error)) {
            qCInfo(lcExport) << "[ExportHelper] saved" << rows.size() << "rows to" << path;
            if (screen && snackBars) {
                SnackBarOptions options;
                options.duration = 4000ms;
                snackBars->showInfo(QStringLiteral("Файл успешно сохранён:\n") + path, options);
            }
            co_return;
        }
        failure = error;
    } catch (const std::exception& e) {
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The log gets the failure even when the screen is gone and no message can be shown.
    qCWarning(lcExport) << "[ExportHelper] export failed:" << failure;
    if (screen && snackBars) snackBars->showError(QStringLiteral("Ошибка при экспорте: ") + failure, {});
}

}  // namespace velkaro

#include "export_helper.moc"
