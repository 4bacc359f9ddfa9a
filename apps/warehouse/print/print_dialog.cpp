// The system print dialog for a receipt, as a program of its own (data/print-dialog) so that the
// application, which is no widget application, never loads the widget and printing libraries.
//   print-dialog TITLE WIDTH HEIGHT   (the page in points)
// Prints the chosen queue's name on standard output and exits 0; exits 1 when the user cancels,
// 2 on wrong arguments.

#include <QApplication>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) return 2;
    bool widthRead = false;
    bool heightRead = false;
    const double width = arguments[2].toDouble(&widthRead);
    const double height = arguments[3].toDouble(&heightRead);
    if (!widthRead || !heightRead || width <= 0 || height <= 0) return 2;

    QPrinter printer;
    printer.setDocName(arguments[1]);
    printer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(arguments[1]);
    if (dialog.exec() != QDialog::Accepted) return 1;
    std::fputs(printer.printerName().toUtf8().append('\n').constData(), stdout);
    return 0;
}
