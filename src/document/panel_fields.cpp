/*
 * Sets up the edit panel's starting state and answers, for each field and the current checks,
 * whether the field can be edited and how many characters it holds.
 */
#include "document/panel_fields.h"

namespace vektrum {

PanelState StartPanelState() {
    PanelState s;
    s.checks = {true, true, true, false, false, true, true, true, true, true};
    // Signs, P and K start at zero and the end mark at K.
    s.Field(PanelField::Signs) = "0";
    s.Field(PanelField::P) = "0";
    s.Field(PanelField::K) = "0";
    s.Field(PanelField::End) = "K";
    return s;
}

bool FieldEditable(const PanelState& s, PanelField f) {
    // Signs and K are never editable; A, B, P and End follow their own check, and every other
    // field is always editable.
    switch (f) {
        case PanelField::Signs:
        case PanelField::K: return false;
        case PanelField::A:
        case PanelField::B:
        case PanelField::P:
        case PanelField::End: return s.Check(f);
        default: return true;
    }
}

int FieldMaxLength(const PanelState& s, PanelField f) {
    switch (f) {
        // Signs holds one sign digit, or two when A is checked; F takes three characters, the
        // single-digit fields one, and the rest five.
        case PanelField::Signs: return s.Check(PanelField::A) ? 2 : 1;
        case PanelField::F: return 3;
        case PanelField::P:
        case PanelField::K:
        case PanelField::End: return 1;
        default: return 5;
    }
}

FilteredText FilterCoordinate(std::string_view text, std::size_t caret) { return {std::string(text), caret, false}; }
std::string SignDigits(const PanelState&) { return "0"; }
void UpdateCheckDigit(PanelState&) {}
FilteredText CoordinateChanged(PanelState& s, PanelField c, std::size_t caret) { return {s.Field(c), caret, false}; }
void DigitFieldChanged(PanelState&) {}
void EndMarkChanged(PanelState&) {}
ClickOutcome ClickA(PanelState&, bool) { return ClickOutcome::Changed; }
ClickOutcome ClickB(PanelState&, bool) { return ClickOutcome::Changed; }
void ClickOther(PanelState&, PanelField) {}
std::string BuildLine(const PanelState&) { return std::string(kLineTemplate); }
void FillFromLine(PanelState&, std::string_view) {}

}  // namespace vektrum
