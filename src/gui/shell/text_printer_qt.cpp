#include "gui/shell/text_printer_qt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace vektrum::shell {

namespace {

// Every line must fit: a block line has 68 visible characters; two more give a little room.
constexpr int kColumns = 70;
constexpr double kLargestPointSize = 10.0;

QFont PrintFont(double pointSize) {
    QFont f(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(pointSize);
    return f;
}

// The largest font up to 10 points with which kColumns characters fill no more than `width`.
QFont FittingFont(QPrinter& printer, double width) {
    QFont f = PrintFont(kLargestPointSize);
    for (int i = 0; i < 4; ++i) {
        const double advance = QFontMetricsF(f, &printer).horizontalAdvance(QString(kColumns, u'0'));
        if (advance <= width) break;
        f.setPointSizeF(f.pointSizeF() * width / advance * 0.98);
    }
    return f;
}

QStringList SplitLines(std::string_view text) {
    QStringDecoder decode("windows-1251");
    const QString all = decode(QByteArrayView(text.data(), qsizetype(text.size())));
    QStringList lines = all.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();  // after the last line end
    for (QString& l : lines) {
        if (l.endsWith(u'\r')) l.chop(1);
    }
    return lines;
}

struct Layout {
    QFont font;
    double lineHeight = 0;
    double ascent = 0;
    QRectF area;  // the printable area in device pixels, origin at its top left
    int linesPerPage = 0;
};

// The printer's own margins, but never less than 10 mm: the text keeps clear of the paper's
// edge also where the printer could print right up to it.
void KeepMargins(QPrinter& printer) {
    constexpr qreal kLeast = 10;
    const QMarginsF now = printer.pageLayout().margins(QPageLayout::Millimeter);
    printer.setPageMargins(QMarginsF(std::max(now.left(), kLeast), std::max(now.top(), kLeast),
                                     std::max(now.right(), kLeast), std::max(now.bottom(), kLeast)),
                           QPageLayout::Millimeter);
}

Layout LayoutFor(QPrinter& printer) {
    Layout l;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    l.area = QRectF(0, 0, page.width(), page.height());
    l.font = FittingFont(printer, l.area.width());
    const QFontMetricsF fm(l.font, &printer);
    l.lineHeight = fm.lineSpacing();
    l.ascent = fm.ascent();
    // Two lines are kept free at the foot of the page: a gap and the page number.
    l.linesPerPage = std::max(1, int(std::floor(l.area.height() / l.lineHeight)) - 2);
    return l;
}

}  // namespace

bool RunPrintDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

PageMetrics MeasurePage(QPrinter& printer) {
    KeepMargins(printer);
    const Layout l = LayoutFor(printer);
    return {l.linesPerPage, l.font.pointSizeF()};
}

PrintOutcome PrintProgramText(std::string_view text, QPrinter& printer) {
    const QStringList lines = SplitLines(text);
    KeepMargins(printer);
    QPainter painter;
    if (!painter.begin(&printer)) return PrintOutcome::Failed;
    const Layout l = LayoutFor(printer);
    painter.setFont(l.font);
    painter.setPen(Qt::black);

    const int pages = std::max<int>(1, int((lines.size() + l.linesPerPage - 1) / l.linesPerPage));
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return PrintOutcome::Failed;
        }
        const int first = page * l.linesPerPage;
        const int last = std::min<int>(int(lines.size()), first + l.linesPerPage);
        for (int i = first; i < last; ++i) {
            painter.drawText(QPointF(0, (i - first) * l.lineHeight + l.ascent), lines.at(i));
        }
        const QRectF foot(0, l.area.height() - l.lineHeight, l.area.width(), l.lineHeight);
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom, QString::number(page + 1));
    }
    return painter.end() ? PrintOutcome::Printed : PrintOutcome::Failed;
}

PrintOutcome PrintDirect(std::string_view text, const QString& docName, QWidget* parent,
                         const AskPrinter& ask) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    if (!standard.isNull()) {
        printer.setPrinterName(standard.printerName());
    } else if (!ask || !ask(printer, parent)) {
        return PrintOutcome::Cancelled;
    }
    return PrintProgramText(text, printer);
}

PrintOutcome PrintOnNamedPrinter(std::string_view text, const QString& docName, const QString& printerName) {
    if (QPrinterInfo::printerInfo(printerName).isNull()) return PrintOutcome::Failed;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    printer.setPrinterName(printerName);
    return PrintProgramText(text, printer);
}

}  // namespace vektrum::shell
