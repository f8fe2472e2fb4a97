// Printing the program text to a PDF file and reading the text back with pdftotext.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>

#include "block_lines.h"
#include "core/formats/program_text.h"
#include "gui/scripted_prompts.h"
#include "gui/shell/text_printer_qt.h"

namespace vektrum::shell {
namespace {

// Header line and `blocks` block lines of 70 characters each.
std::string Program(int blocks) {
    // Odd blocks use small values. Even blocks use -9999/+9999, P and an end mark, so half the
    // lines are the widest a block can be.
    std::string text(kHeaderLine);
    for (int i = 1; i <= blocks; ++i) {
        const std::string n = std::to_string(i);
        text += i % 2 ? test::Block({.number = n,
                                     .x = "+0012",
                                     .y = "-0003",
                                     .z = "+0100",
                                     .a = "+0000",
                                     .b = "+0000",
                                     .signs = "20",
                                     .f = "205"})
                      : test::Block({.number = n,
                                     .x = "-9999",
                                     .y = "+9999",
                                     .z = "-9999",
                                     .a = "+0000",
                                     .b = "+0000",
                                     .signs = "50",
                                     .f = "999",
                                     .p = "9",
                                     .end = "A"});
    }
    return text;
}

QString Simplified(const QString& s) { return s.simplified(); }

// The PDF's text, laid out, as pdftotext gives it; pages are separated by form feeds.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A timeout or a nonzero exit gives an empty string, which the callers test for.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

void PrintToPdf(const std::string& text, const QString& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // A failing ASSERT here returns only from this helper, not from the calling test.
    ASSERT_EQ(PrintProgramText(text, printer), PrintOutcome::Printed);
}

// Every line of the program appears whole on one printed line, in order.
void ExpectLinesWhole(const std::string& text, const QString& printed) {
    QStringList got;
    // Form feeds are removed and runs of spaces collapsed, so the layout's column padding does not
    // matter.
    for (const QString& l : printed.split(u'\n')) got << Simplified(QString(l).remove(u'\f'));
    int at = 0;
    // The program's lines are taken in order, and each must be found after the previous match, so
    // reordered or split lines fail.
    for (const QString& want : QString::fromLatin1(text.data(), qsizetype(text.size()))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const int found = int(got.indexOf(Simplified(want), at));
        ASSERT_GE(found, 0) << "missing or broken line: " << want.toStdString();
        at = found + 1;
    }
}

TEST(Print, ThreeBlocksMakeOnePageWithHeaderAndBlockLines) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("three.pdf");
    const std::string text = Program(3);
    PrintToPdf(text, pdf);
    const QString printed = PdfText(pdf);
    ASSERT_FALSE(printed.isEmpty()) << "pdftotext gave nothing";
    // pdftotext ends each page with a form feed, so one form feed means one page.
    EXPECT_EQ(printed.count(u'\f'), 1) << printed.toStdString();
    ExpectLinesWhole(text, printed);
    // The page number stands alone on the page's last line.
    EXPECT_EQ(Simplified(printed.split(u'\f').front()).split(u' ').back(), QStringLiteral("1"));

    // Every word keeps 10 mm (28.35 points, less what the glyph boxes give away) from the
    // paper's left and top edges.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
    // Captures xMin and yMin of each word box, in points from the page's top-left corner.
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""));
    int words = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext(); ++words) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_GE(m.captured(1).toDouble(), 27.5) << m.captured(0).toStdString();
        EXPECT_GE(m.captured(2).toDouble(), 27.5) << m.captured(0).toStdString();
    }
    // Guards against the pattern matching nothing, which would make the margin checks pass
    // vacuously.
    EXPECT_GT(words, 10);
}

TEST(Print, LongProgramRunsOverNumberedPagesWithEveryLineWhole) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("long.pdf");
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setOutputFileName(dir.filePath("probe.pdf"));
    probe.setPageSize(QPageSize(QPageSize::A4));
    // Measures the printable layout on a separate A4 PDF printer, with the same settings that
    // PrintToPdf uses.
    const PageMetrics m = MeasurePage(probe);
    ASSERT_GT(m.linesPerPage, 20);
    EXPECT_GE(m.pointSize, 6.0);  // still legible

    const int blocks = 2 * m.linesPerPage + 5;  // the header line is line 1: three pages
    const std::string text = Program(blocks);
    PrintToPdf(text, pdf);
    const QString printed = PdfText(pdf);
    // SkipEmptyParts drops the empty piece after the last page's form feed.
    const QStringList pages = printed.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each page's last word must be its own number, 1 to 3.
        EXPECT_EQ(Simplified(pages[i]).split(u' ').back(), QString::number(i + 1)) << "page " << i + 1;
    }
    ExpectLinesWhole(text, printed);
}

TEST(Print, DirectPrintAsksForAPrinterOnlyWithoutDefaultPrinter) {
    // With a default printer, PrintDirect would print there without asking, so the ask count could
    // not be checked.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a default printer is set up here";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("asked.pdf");
    int asked = 0;
    test::ScriptedPrompts prompts;
    // Stands in for the printer dialog: it counts the call and sends the output to a PDF file.
    prompts.askPrinter = [&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    EXPECT_EQ(PrintDirect(Program(3), QStringLiteral("new1"), nullptr, prompts), PrintOutcome::Printed);
    EXPECT_EQ(asked, 1);
    ExpectLinesWhole(Program(3), PdfText(pdf));

    // Declining the dialog must give Cancelled, with nothing printed.
    prompts.askPrinter = [](QPrinter&, QWidget*) { return false; };
    EXPECT_EQ(PrintDirect(Program(3), QStringLiteral("new1"), nullptr, prompts), PrintOutcome::Cancelled);
    // A printer name that does not exist gives Failed rather than Cancelled.
    EXPECT_EQ(PrintOnNamedPrinter(Program(3), QStringLiteral("new1"), QStringLiteral("no such printer")),
              PrintOutcome::Failed);
}

}  // namespace
}  // namespace vektrum::shell
