#pragma once

#include <qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace velkaro {

// Asks the user where to save a file. The application uses the toolkit's save dialog; tests put
// a fake in its place. An empty result means the user cancelled.
class SnackBarService;

class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    virtual QCoro::Task<QString> getSaveFileName(QObject* context, QString title, QString suggestedName,
                                                 QString extension) = 0;
};

// CSV text as spreadsheets read it: UTF-8 with a byte-order mark, fields joined by ",", every
// row ended by "\n". A field with a comma, a double quote or a line feed is quoted, inner quotes
// doubled. A text that a spreadsheet would run as a formula gets a leading apostrophe.
namespace csv {
QString field(const QString& value);
QByteArray encode(const QList<QStringList>& rows);
}  // namespace csv

class ExportHelper {
public:
    // Builds the CSV, asks for a path and writes it. Every failure is reported to the user as an
    // error message; nothing reaches the caller. Messages are skipped once `context` is gone.
    static QCoro::Task<> exportToCsv(QObject* context, SnackBarService* messages, QList<QStringList> rows,
                                     QString suggestedFileName);

    // Writes all of `bytes` or nothing: an existing file stays as it was when the write fails.
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* error);

    static void setSaveFileDialog(std::shared_ptr<SaveFileDialog> dialog);
    static std::shared_ptr<SaveFileDialog> saveFileDialog();
};

}  // namespace velkaro
