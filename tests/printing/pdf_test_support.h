#pragma once

// Reads a PDF back with the poppler tools.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace printing_test {

struct PdfReadBack {
    QTemporaryDir dir;
    QString path;

    explicit PdfReadBack(const QByteArray& pdf) : path(dir.filePath(QStringLiteral("receipt.pdf"))) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(pdf);
    }

    // Standard output of a poppler tool run on the file; empty when the tool is missing or fails.
    QString run(const QString& tool, QStringList arguments = {}) const {
        QProcess process;
        arguments << path;
        if (tool == QLatin1String("pdftotext")) arguments << QStringLiteral("-");
        process.start(tool, arguments);
        if (!process.waitForStarted() || !process.waitForFinished(20000) || process.exitCode() != 0) return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    int pages() const {
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo")));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // Width and height of the first page in points.
    QSizeF pageSize() const {
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                           .match(run(QStringLiteral("pdfinfo")));
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }

    QString text() const { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}); }

    // Every word of the first page with its right edge in points, in reading order.
    QList<std::pair<QString, double>> wordsWithRightEdge() const {
        QList<std::pair<QString, double>> words;
        const QString html = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                  QStringLiteral("-l"), QStringLiteral("1")});
        static const QRegularExpression word(
            QStringLiteral("<word [^>]*xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            words.append({m.captured(2), m.captured(1).toDouble()});
        }
        return words;
    }
};

inline bool popplerInstalled() {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-v")});
    return process.waitForStarted() && process.waitForFinished();
}

}  // namespace printing_test
