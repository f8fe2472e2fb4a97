// The editing panel's field rules, on a plain struct of field texts and check states:
// filtering of the coordinate fields, the sign digits, the check digit, the locks and rules
// of the check boxes, building a block line from the fields and filling the fields from a
// line. CEnterDlg (enter_dlg.h) shows a PanelState in its controls and runs these rules.
//
// Field texts are bytes (the panel holds only ASCII digits, signs and end marks).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/formats/program_text.h"

namespace vektrum::inline core::inline document {

// The panel's ten fields in template order; field i has control id 1001 + i and the check
// box above it id 1011 + i.
enum class PanelField : int { X = 0, Y, Z, A, B, Signs, F, P, K, End };
inline constexpr int kPanelFieldCount = 10;
inline constexpr int kFirstFieldId = 1001;
inline constexpr int kFirstCheckId = 1011;
constexpr int FieldId(PanelField f) { return kFirstFieldId + static_cast<int>(f); }
constexpr int CheckId(PanelField f) { return kFirstCheckId + static_cast<int>(f); }
// Field texts are read (and saved per document) up to this many characters.
inline constexpr std::size_t kFieldReadLength = 9;

// Everything the panel shows: the ten field texts and the ten check states. Also the
// per-document panel state that each document window keeps.
struct PanelState {
    std::array<std::string, kPanelFieldCount> fields;
    std::array<bool, kPanelFieldCount> checks{};

    std::string& Field(PanelField f) { return fields[static_cast<int>(f)]; }
    const std::string& Field(PanelField f) const { return fields[static_cast<int>(f)]; }
    bool& Check(PanelField f) { return checks[static_cast<int>(f)]; }
    bool Check(PanelField f) const { return checks[static_cast<int>(f)]; }
    // The axis set held by check boxes A and B.
    AxisSet Axes() const { return AxisSetFrom(Check(PanelField::A), Check(PanelField::B)); }

    friend bool operator==(const PanelState&, const PanelState&) = default;
};

// The state a new document window starts with: X, Y, Z, "+/-", f, p, k and the end mark box
// checked, A and B unchecked; "+/-" "0", p "0", k "0", end mark "K", the rest empty.
PanelState StartPanelState();

// Whether a field can be typed into: "+/-" and k never (computed), A, B, p and the end mark
// while their check box is checked, X, Y, Z and f always.
bool FieldEditable(const PanelState& s, PanelField f);
// Length limit of a field: coordinates 5, "+/-" 2 while A is checked and 1 otherwise, f 3,
// p, k and the end mark 1.
int FieldMaxLength(const PanelState& s, PanelField f);

// A coordinate field's text after filtering, and its caret.
struct FilteredText {
    std::string text;
    std::size_t caret = 0;
    bool changed = false;  // something was removed or cut; write back and place the caret
};

// Keeps digits and a "+" or "-" in the first position (of the text as removals leave it);
// any other character is removed and the caret goes where it was. A text of more than 4 characters without a
// leading sign is cut to its first 4 (caret 4). The text is read up to 9 characters.
FilteredText FilterCoordinate(std::string_view text, std::size_t caret);

// The sign digits of the coordinate fields: X, Y, Z negative give 1, 2, 4 in the first
// digit; while A is checked a second digit follows with A (1) and B (2).
std::string SignDigits(const PanelState& s);

// Recomputes field k from the digits of fields X .. p: (10 - S mod 10) mod 10.
void UpdateCheckDigit(PanelState& s);

// A coordinate field changed (typed or set): filters it, then writes the sign digits and k.
// `caret` is the field's caret; the result says where it goes and whether the text changed.
FilteredText CoordinateChanged(PanelState& s, PanelField coordinate, std::size_t caret);
// Field f or p changed: k follows.
void DigitFieldChanged(PanelState& s);
// The end mark field changed: upper case; emptied unless it starts with "K" or "A".
void EndMarkChanged(PanelState& s);

// What a click on a check box did.
enum class ClickOutcome { Changed, Undone };

// Check box clicks, called after the click has flipped s.Check(box). `locked` is true while
// the active program holds a block line: the axis set cannot change then and the click is
// undone. Returns whether the click stands (only then is the DNC view's axis choice reset).
//  A on:  "+/-" becomes its first character followed by "0".
//  A off: "+/-" keeps its first character; fields A and B are emptied and B is unchecked.
//  B:     undone while A is unchecked; off empties field B.
ClickOutcome ClickA(PanelState& s, bool locked);
ClickOutcome ClickB(PanelState& s, bool locked);
//  p off: p "0". End mark box off: "K". X, Y, Z, "+/-", f, k: always checked again.
void ClickOther(PanelState& s, PanelField box);

// Builds a block line (70 characters, CR LF, block number columns blank) from the fields on
// the line template; empty fields give zeros and a missing end mark gives "K".
std::string BuildLine(const PanelState& s);

// "Извлечь": fills the fields from the fixed columns of a line (columns past its end count as
// empty). Coordinates go through the coordinate filter, A and B only while checked; "+/-"
// and k are taken as they stand in the line, also when they are wrong.
void FillFromLine(PanelState& s, std::string_view line);

}  // namespace vektrum::inline core::inline document
