// What the main window shows about the active program besides its pages: the toolpath panel
// (View > Траектория, remembered as "Toolpath"), the program check's list (Правка > "Проверить
// программу"), the program facts (Файл > "Сведения о программе...") and the saving of the
// DNC code's records (Файл > "Сохранить код DNC...", enabled while the DNC code is complete).
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/formats/program_text.h"

class QDockWidget;
class QListWidget;
class QListWidgetItem;

namespace vektrum {

class CChildFrame;
class CMainFrame;
class Toolpath;
class ToolpathDock;

class ProgramPanels : public QObject {
    Q_OBJECT
public:
    explicit ProgramPanels(CMainFrame* frame);

    ToolpathDock* ToolpathPanel() const { return toolpath_; }
    QDockWidget* CheckPanel() const { return checkDock_; }
    QListWidget* CheckList() const { return checkList_; }
    // The facts dialog last opened (nullptr when none is open).
    QDialog* FactsDialog() const { return facts_; }

    // The commands.
    void ToggleToolpath();
    void ShowFacts();
    void CheckActiveProgram();
    bool SaveDncCode();

private:
    void OnActiveFrameChanged(CChildFrame* frame);
    void RefreshToolpath();
    void QueueToolpathRefresh();
    // "Сохранить код DNC..." follows the DNC code's completeness.
    void UpdateSaveDncState();
    void OnCheckEntry(QListWidgetItem* item);

    CMainFrame* main_;
    ToolpathDock* toolpath_;
    QDockWidget* checkDock_;
    QListWidget* checkList_;
    QPointer<QDialog> facts_;
    QPointer<CChildFrame> frame_;
    QList<QMetaObject::Connection> frameConnections_;
    // What the toolpath panel shows: the frame, text revision and axis set it was made for.
    struct PathKey {
        const CChildFrame* frame;
        std::uint64_t revision;
        AxisSet axes;
        bool operator==(const PathKey&) const = default;
    };
    std::optional<PathKey> pathKey_;
    bool refreshQueued_ = false;
};

}  // namespace vektrum
