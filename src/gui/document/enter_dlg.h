// CEnterDlg, the editing panel: the fields of one block line, the check boxes above them
// and the four buttons "Вставить", "Удалить", "Извлечь", "Заменить". One panel serves all
// documents; the main frame hosts it in a dock and tells it the active text view through a
// target provider. The rules are those of document/panel_fields.h.
//
// Controls carry the template's ids as object names: fields "1001" .. "1010", check boxes
// "1011" .. "1020", buttons "1021" (Вставить), "1022" (Извлечь), "1023" (Заменить),
// "1024" (Удалить).
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "core/document/panel_fields.h"
#include "core/document/panel_target.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vektrum::inline gui::inline document {

enum class PanelButton : int { Insert = 1021, Extract = 1022, Replace = 1023, Delete = 1024 };

class CEnterDlg : public QWidget {
    Q_OBJECT
public:
    // Answers the active document window's text view, or nullptr when none is open.
    using TargetProvider = std::function<PanelTarget*()>;

    explicit CEnterDlg(QWidget* parent = nullptr);
    ~CEnterDlg() override;

    void SetTargetProvider(TargetProvider provider);

    QLineEdit* Field(PanelField f) const;
    QCheckBox* CheckBox(PanelField f) const;
    QPushButton* Button(PanelButton b) const;

    // Axis set held by check boxes A (1014) and B (1015).
    bool IsAChecked() const;
    bool IsBChecked() const;
    AxisSet Axes() const;

    // Set by program (the document on new, open and import): no lock, no axisToggled().
    void SetAChecked(bool on);
    void SetBChecked(bool on);
    void SetFieldEditable(PanelField f, bool editable);
    QString SignsText() const;
    void SetSignsText(const QString& text);
    void SetSignsMaxLength(int length);
    // The document's "program has axis A": check A, make field A editable, and set "+/-" to
    // its first character followed by "0" with length limit 2.
    void TurnOnAxisA();
    // Check B and make field B editable.
    void TurnOnAxisB();

    // The whole panel (field texts up to 9 characters, check states) for the per-document
    // state; Restore also sets every field's read-only state and length limit to match.
    PanelState SaveState() const;
    void RestoreState(const PanelState& state);

    // Builds the block line from the fields; false (and nothing built) when no document
    // window is active. Brings the target's "Текст" page to the front.
    bool BuildLine(std::string& line);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

signals:
    // The user's click on A or B went through (not undone by a lock): the active document's
    // remembered DNC axis choice no longer holds.
    void axisToggled();

private:
    void OnInsert();
    void OnReplace();
    void OnDelete();
    void OnExtract();
    void OnCheckClicked(PanelField box);
    void OnFieldChanged(PanelField f);
    PanelTarget* Target() const;
    // Shows a state in the controls; signals of the fields are blocked meanwhile.
    void Show(const PanelState& state);

    TargetProvider provider_;
    std::array<QLineEdit*, kPanelFieldCount> fields_{};
    std::array<QCheckBox*, kPanelFieldCount> checks_{};
    std::array<QPushButton*, 4> buttons_{};
    bool syncing_ = false;
};

}  // namespace vektrum::gui::document
