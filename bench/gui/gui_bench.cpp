// GUI benchmark (offscreen): a generated 1,000,000-block code file opened in the real main
// window, each page shown, a line inserted (with renumbering), a selection copied, an insert
// undone and redone, and the peak memory after 100 operations (inserts, deletes, undos, redos). Every
// time is printed beside the same run's core read time of that file and one plain pass over
// the text. Usage: vektrum_gui_bench [blocks]
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "../bench_common.h"
#include "core/formats/code_file.h"
#include "core/formats/open_file.h"
#include "core/listings/dnc_code.h"
#include "core/listings/hex_listing.h"
#include "gui/document/vektrum_doc.h"
#include "gui/document/vektrum_view.h"
#include "gui/listings/dnc_view.h"
#include "gui/listings/hex_view.h"
#include "gui/shell/child_frame.h"
#include "gui/shell/document_area.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/program_panels.h"
#include "gui/toolpath/toolpath_dock.h"
#include "gui/toolpath/toolpath_view.h"
#include "gui/widgets/command_ids.h"
#include "gui/widgets/prompts.h"

using namespace vektrum;

namespace {

// No dialog may wait for a user here: questions are answered, messages counted.
class BenchPrompts final : public Prompts {
public:
    int errors = 0;
    void ShowError(QWidget*, const QString& caption, const QString& text) override {
        ++errors;
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    void Inform(QWidget*, const QString&, const QString&) override {}
    Answer AskYesNoCancel(QWidget*, const QString&, const QString&) override { return Answer::No; }
    Answer AskYesNo(QWidget*, const QString&, const QString&) override { return Answer::No; }
    Answer AskYesNoError(QWidget*, const QString&, const QString&) override { return Answer::No; }
    std::optional<SaveTarget> AskSaveFile(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString AskOpenFile(QWidget*) override { return {}; }
    QString AskSaveDncFile(QWidget*) override { return {}; }
    int AskAxisDialog(QWidget*, int) override { return 0; }
    std::optional<SignFlags> AskSigns(QWidget*) override { return std::nullopt; }
    bool AskPrinter(QPrinter&, QWidget*) override { return false; }
};

double Ms(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Best of `n` runs.
double BestMs(int n, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < n; ++i) best = std::min(best, Ms(f));
    return best;
}

// Resident memory from /proc/self/status: "VmRSS" now, "VmHWM" the peak since ResetPeak.
long StatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(std::strlen(key)) + 1)
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    return 0;
}
void ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void Paint(QWidget* w) { w->repaint(); }

}  // namespace

int main(int argc, char** argv) {
    const std::size_t blocks = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
    QTemporaryDir dir;
    const QString path = dir.filePath("big.nc");
    // The file is made in a child process, so that its making does not count in the peak.
    if (const pid_t pid = fork(); pid == 0) {
        // f1 = 8 (divide by 1000) keeps every product under the DNC limit, so that the DNC
        // page lists the whole program.
        std::string text = bench::GenerateProgram(blocks, AxisSet::Four);
        for (std::size_t i = kHeaderLine.size(); i + kBlockLineLength <= text.size(); i += kBlockLineLength) {
            text[i + col::kF] = '8';
            text[i + col::kK] = CheckDigit(std::string_view(text).substr(i, kBlockLineLength));
        }
        const std::string code = WriteCodeFile(text, AxisSet::Four);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(code.data(), static_cast<qint64>(code.size()));
        _exit(0);
    } else {
        int status = 0;
        waitpid(pid, &status, 0);
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString settingsDir = dir.filePath("settings");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());

    // Same-run baselines: the core read of the file, and one plain pass over its text.
    std::size_t textSize = 0;
    double plainPass = 0, coreHex = 0, coreDnc = 0;
    const double coreRead = BestMs(3, [&] {
        const QByteArray data = ReadAll(path);
        const OpenedFile f =
            RecognizeFile(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        textSize = f.text.size();
    });
    {
        const QByteArray data = ReadAll(path);
        const OpenedFile f =
            RecognizeFile(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        plainPass = BestMs(3, [&] { benchmark::DoNotOptimize(bench::SumBytes(f.text)); });
        coreHex = BestMs(1, [&] { benchmark::DoNotOptimize(HexListing(f.text, AxisSet::Four).lineCount()); });
        coreDnc = BestMs(1, [&] {
            benchmark::DoNotOptimize(BuildDncCode(f.text, AxisSet::Four, AxisChoice(), nullptr).lineCount());
        });
    }
    ResetPeak();

    BenchPrompts prompts;
    CMainFrame main(prompts);
    main.resize(1200, 800);
    main.show();
    // The toolpath panel starts hidden; its first drawing is measured on its own below.
    if (!main.Panels()->ToolpathPanel()->isHidden()) main.OnCommand(cmd::kViewToolpath);
    QApplication::processEvents();
    const long shellRss = StatusKb("VmRSS:");

    CChildFrame* frame = nullptr;
    const double open = Ms([&] {
        frame = main.Documents()->OpenDocumentFile(path);
        Paint(frame->TextView()->viewport());
    });
    if (!frame) return 1;
    CVektrumView* text = frame->TextView();
    const double showHex = Ms([&] {
        frame->SetActivePage(cmd::kPageHex);
        Paint(frame->HexView()->viewport());
    });
    const double showDnc = Ms([&] {
        frame->SetActivePage(cmd::kPageDnc);
        Paint(frame->DncView()->viewport());
    });
    frame->SetActivePage(cmd::kPageText);
    const std::string line = frame->GetDocument()->Text().substr(kHeaderLine.size(), kBlockLineLength);
    text->SetCaret({blocks / 2, 0});
    // The first edit after opening meets the text as it was read (its numbering not known
    // yet); the best of the next three shows the edits after it.
    const double firstInsert = Ms([&] {
        text->InsertLine(line);
        Paint(text->viewport());
    });
    const double insert = BestMs(3, [&] {
        text->InsertLine(line);
        Paint(text->viewport());
    });
    text->SetCaret({blocks / 2, 0});
    text->SetCaret({blocks / 2 + 10'000, 0}, true);
    const double copy = BestMs(3, [&] { text->Copy(); });
    const double showHexAgain = Ms([&] {
        frame->SetActivePage(cmd::kPageHex);
        Paint(frame->HexView()->viewport());
    });
    // The toolpath panel: shown with the program open (the path made, fitted and drawn), then
    // zoomed in around the centre and back to the whole path.
    ToolpathView* pathView = main.Panels()->ToolpathPanel()->View();
    const double showPath = Ms([&] {
        main.OnCommand(cmd::kViewToolpath);
        QApplication::processEvents();
        pathView->repaint();
    });
    const std::size_t fittedStrokes = pathView->LastStrokeCount();
    const QPointF centre(pathView->width() / 2.0, pathView->height() / 2.0);
    const double zoomIn = BestMs(3, [&] {
        pathView->ZoomAt(centre, 1.25);
        pathView->repaint();
    });
    const double fitAgain = BestMs(3, [&] {
        pathView->FitAll();
        pathView->repaint();
    });
    const long peakRss = StatusKb("VmHWM:");

    // Undo and redo of an insert, in the text page.
    frame->SetActivePage(cmd::kPageText);
    text->SetCaret({blocks / 3, 0});
    text->InsertLine(line);
    double undo = 1e300, redo = 1e300;
    for (int i = 0; i < 3; ++i) {
        undo = std::min(undo, Ms([&] {
                            text->Undo();
                            Paint(text->viewport());
                        }));
        redo = std::min(redo, Ms([&] {
                            text->Redo();
                            Paint(text->viewport());
                        }));
    }
    // 100 operations spread over the program: inserts, deletes, undos and redos in turn.
    const double hundred = Ms([&] {
        for (std::size_t i = 0; i < 100; ++i) {
            text->SetCaret({1 + (i * 7919) % blocks, 0});
            switch (i % 4) {
                case 0:
                    text->InsertLine(line);
                    break;
                case 1:
                    text->DeleteLine();
                    break;
                case 2:
                    text->Undo();
                    break;
                default:
                    text->Redo();
                    break;
            }
        }
        Paint(text->viewport());
    });
    const long peakAfterOps = StatusKb("VmHWM:");

    std::printf("GUI benchmark: %zu blocks, code file %.1f MB, program text %.1f MB\n", blocks,
                static_cast<double>(QFile(path).size()) / 1e6, static_cast<double>(textSize) / 1e6);
    std::printf("  baseline  core read of the file (read + recognise)   %8.1f ms\n", coreRead);
    std::printf("  baseline  one plain pass over the text (SumBytes)     %8.1f ms\n", plainPass);
    std::printf("  open + first paint         %8.1f ms  = %.2f x core read   (goal <= 1.5)\n", open,
                open / coreRead);
    std::printf("  show ДЛК-9 page            %8.1f ms  = %.2f x plain pass  (goal <= 100 ms, <= 3)\n",
                showHex, showHex / plainPass);
    std::printf("  show DNC page              %8.1f ms  = %.2f x plain pass  (goal <= 100 ms, <= 3)\n",
                showDnc, showDnc / plainPass);
    std::printf("  first insert after open    %8.1f ms  = %.2f x plain pass  (goal <= 100 ms, <= 3)\n",
                firstInsert, firstInsert / plainPass);
    std::printf("  insert line + renumber     %8.1f ms  = %.2f x plain pass  (goal <= 100 ms, <= 3)\n",
                insert, insert / plainPass);
    std::printf("  copy 10,000 selected lines %8.1f ms  = %.2f x plain pass  (goal <= 100 ms, <= 3)\n", copy,
                copy / plainPass);
    std::printf("  ДЛК-9 page after the edit  %8.1f ms  = %.2f x plain pass  (goal <= 100 ms, <= 3)\n",
                showHexAgain, showHexAgain / plainPass);
    std::printf("  undo of an insert          %8.1f ms  = %.2f x plain pass  (goal <= 100 ms, <= 3)\n", undo,
                undo / plainPass);
    std::printf("  redo of an insert          %8.1f ms  = %.2f x plain pass  (goal <= 100 ms, <= 3)\n", redo,
                redo / plainPass);
    std::printf("  100 operations (insert, delete, undo, redo) %.1f ms; undo steps kept %zu, %.1f kB\n",
                hundred, frame->GetDocument()->UndoSteps().StepCount(),
                static_cast<double>(frame->GetDocument()->UndoSteps().StoredBytes()) / 1e3);
    std::printf("  peak memory after the 100 operations %.1f MB = %.2f x text size (goal <= 6)\n",
                static_cast<double>(peakAfterOps) / 1e3,
                static_cast<double>(peakAfterOps) * 1e3 / static_cast<double>(textSize));
    std::printf(
        "  core alone: code listing %.1f ms, DNC code %.1f ms (what the two pages cost without the window)\n",
        coreHex, coreDnc);
    std::printf("  toolpath first drawing     %8.1f ms  = %.2f x core read   (goal <= 1)\n", showPath,
                showPath / coreRead);
    std::printf(
        "  toolpath zoom redraw       %8.1f ms  (goal <= 50 ms); whole path again %.1f ms;"
        " %zu strokes for %zu segments (%dx%d pixels)\n",
        zoomIn, fitAgain, fittedStrokes, blocks, pathView->width(), pathView->height());
    std::printf(
        "  peak memory %.1f MB (empty main window %.1f MB); growth over the empty window"
        " = %.2f x text size (goal <= 4)\n",
        static_cast<double>(peakRss) / 1e3, static_cast<double>(shellRss) / 1e3,
        static_cast<double>(peakRss - shellRss) * 1e3 / static_cast<double>(textSize));
    std::printf("  DNC records listed: %zu; messages shown: %d\n", frame->DncView()->Source()->lineCount(),
                prompts.errors);
    for (CChildFrame* f : main.Documents()->Frames()) f->GetDocument()->SetModifiedFlag(false);
    return prompts.errors == 0 ? 0 : 1;
}
