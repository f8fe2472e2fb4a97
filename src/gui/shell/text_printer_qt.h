// Printing of the program text: fixed-pitch pages, every block line whole on one printed line,
// the page number at the foot of each page. The lines are painted by the screen's paint routine
// (PaintLines) in a printer style: black on white, no caret, no selection. One layout serves the
// printer and a PDF file.
#pragma once

#include <QString>
#include <string_view>

class QPrinter;
class QWidget;

namespace vektrum {
class Prompts;
}

namespace vektrum::shell {

enum class PrintOutcome { Printed, Cancelled, Failed };

// The number of printed lines that fit on one page of `printer` (for the text, the page number
// line excluded), and the point size of the font chosen for it.
struct PageMetrics {
    int linesPerPage = 0;
    double pointSize = 0;
};
PageMetrics MeasurePage(QPrinter& printer);

// Prints the program text (Windows-1251 bytes, lines ending CR LF) on `printer` as it is set up.
// Failed when painting on the printer could not start.
PrintOutcome PrintProgramText(std::string_view text, QPrinter& printer);

// File > Печать (command 57608): prints on the default printer without a dialog; only when no
// default printer is set up, the prompts' printer question (the print dialog) chooses it first.
PrintOutcome PrintDirect(std::string_view text, const QString& docName, QWidget* parent, Prompts& prompts);

// Printing on a printer named on the command line ("-pt FILE PRINTER DRIVER PORT"). Failed when
// no printer of that name is set up.
PrintOutcome PrintOnNamedPrinter(std::string_view text, const QString& docName, const QString& printerName);

}  // namespace vektrum::shell
