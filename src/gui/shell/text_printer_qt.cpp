#include "gui/shell/text_printer_qt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

#include "core/formats/text_lines.h"
#include "gui/widgets/line_view_widget.h"
#include "gui/widgets/prompts.h"

namespace vektrum::inline gui::inline shell {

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

struct Layout {
    QFont font;
    double lineHeight = 0;
    double charWidth = 0;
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
    l.charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    l.ascent = fm.ascent();
    // Two lines are kept free at the foot of the page: a gap and the page number.
    l.linesPerPage = std::max(1, int(std::floor(l.area.height() / l.lineHeight)) - 2);
    return l;
}

}  // namespace

PageMetrics MeasurePage(QPrinter& printer) {
    KeepMargins(printer);
    const Layout l = LayoutFor(printer);
    return {l.linesPerPage, l.font.pointSizeF()};
}

PrintOutcome PrintProgramText(std::string_view text, QPrinter& printer) {
    // The lines of the text; the empty line after a final line end is not printed.
    const TextLines lines(text);
    const std::size_t count = lines.lineCount() - (!text.empty() && text.back() == '\n' ? 1 : 0);
    KeepMargins(printer);
    QPainter painter;
    if (!painter.begin(&printer)) return PrintOutcome::Failed;
    const Layout l = LayoutFor(printer);
    painter.setFont(l.font);
    painter.setPen(Qt::black);

    // The screen's paint routine in the printer's style: black text, no caret, no selection.
    const auto perPage = static_cast<std::size_t>(l.linesPerPage);
    LinePaintOptions o;
    o.lineHeight = l.lineHeight;
    o.charWidth = l.charWidth;
    o.ascent = l.ascent;
    o.text = Qt::black;
    const std::size_t pages = std::max<std::size_t>(1, (count + perPage - 1) / perPage);
    for (std::size_t page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return PrintOutcome::Failed;
        }
        o.firstLine = page * perPage;
        o.rows = std::min(perPage, count - std::min(count, o.firstLine));
        PaintLines(painter, lines, o);
        painter.setPen(Qt::black);
        const QRectF foot(0, l.area.height() - l.lineHeight, l.area.width(), l.lineHeight);
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom, QString::number(page + 1));
    }
    return painter.end() ? PrintOutcome::Printed : PrintOutcome::Failed;
}

PrintOutcome PrintDirect(std::string_view text, const QString& docName, QWidget* parent, Prompts& prompts) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    if (!standard.isNull()) {
        printer.setPrinterName(standard.printerName());
    } else if (!prompts.AskPrinter(printer, parent)) {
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

}  // namespace vektrum::gui::shell
