/*
 * Holds the state of the panel that edits one block line, its text fields and check boxes, and
 * turns it to and from the fixed-column line. FillFromLine reads a line into the fields; edits
 * then go through CoordinateChanged, DigitFieldChanged, EndMarkChanged and the Click functions,
 * which keep the derived Signs and K fields in step with the others. BuildLine writes the fields
 * back into kLineTemplate, putting defaults in for empty fields. The check boxes decide which
 * fields count: A and B coordinates, the second sign digit and the P and End marks follow them.
 */
#include "core/document/panel_fields.h"

#include <algorithm>

namespace vektrum::inline core::inline document {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsSign(char c) { return c == '+' || c == '-'; }
// A coordinate is a sign and four digits, hence the field length of five in FieldMaxLength.
constexpr std::size_t kDigits = 4;  // digits of a coordinate

std::string_view Read(const PanelState& s, PanelField f) {
    return std::string_view(s.Field(f)).substr(0, kFieldReadLength);
}

bool Negative(const PanelState& s, PanelField f) { return !s.Field(f).empty() && s.Field(f)[0] == '-'; }

// Characters of a line from `col`, `n` of them or as many as the line holds.
std::string Columns(std::string_view line, std::size_t col, std::size_t n) {
    return col < line.size() ? std::string(line.substr(col, n)) : std::string();
}

// `text` (at most `width` characters) right-aligned in `width` columns from `col`, zeros in
// front.
void PutRight(std::string& line, std::size_t col, std::size_t width, std::string_view text) {
    // Callers pass at most `width` characters; "12" in four columns becomes "0012".
    const std::size_t pad = width - text.size();
    for (std::size_t i = 0; i < pad; ++i) line[col + i] = '0';
    for (std::size_t i = 0; i < text.size(); ++i) line[col + pad + i] = text[i];
}

// A coordinate into its sign column and the four digit columns after it.
void PutCoordinate(std::string& line, std::size_t col, std::string_view text) {
    // Five characters are copied as they stand; otherwise the sign is split off (default '+') and
    // the digits cut to four and zero-padded: "-7" becomes "-0007", "123" becomes "+0123".
    if (text.size() == kDigits + 1) {
        line.replace(col, text.size(), text);
        return;
    }
    char sign = '+';
    std::string_view digits = text;
    if (!text.empty() && IsSign(text[0])) {
        sign = text[0];
        digits = text.substr(1);
    }
    digits = digits.substr(0, kDigits);
    line[col] = sign;
    PutRight(line, col + 1, kDigits, digits);
}

}  // namespace

PanelState StartPanelState() {
    PanelState s;
    s.checks = {true, true, true, false, false, true, true, true, true, true};
    // Signs, P, K and End start with the same values BuildLine puts in for an empty field.
    s.Field(PanelField::Signs).assign(1, '0');
    s.Field(PanelField::P).assign(1, '0');
    s.Field(PanelField::K).assign(1, '0');
    s.Field(PanelField::End).assign(1, 'K');
    return s;
}

bool FieldEditable(const PanelState& s, PanelField f) {
    // Signs and K are derived and never typed; A, B, P and End can be typed only while their box
    // is checked.
    switch (f) {
        case PanelField::Signs:
        case PanelField::K:
            return false;
        case PanelField::A:
        case PanelField::B:
        case PanelField::P:
        case PanelField::End:
            return s.Check(f);
        default:
            return true;
    }
}

int FieldMaxLength(const PanelState& s, PanelField f) {
    switch (f) {
        case PanelField::Signs:
            // One sign digit for X, Y and Z, a second for A and B while A is checked.
            return s.Check(PanelField::A) ? 2 : 1;
        case PanelField::F:
            return 3;
        case PanelField::P:
        case PanelField::K:
        case PanelField::End:
            return 1;
        default:
            return static_cast<int>(kDigits) + 1;
    }
}

FilteredText FilterCoordinate(std::string_view text, std::size_t caret) {
    FilteredText r;
    // The caret given is kept only when nothing is removed; each removal moves it to the count
    // kept so far, so "1a2" with caret 3 becomes "12" with caret 1.
    r.caret = caret;
    text = text.substr(0, kFieldReadLength);
    r.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The walk goes over the text as it shrinks: a sign that the removals have moved up
        // to the first position stays.
        if (IsDigit(c) || (r.text.empty() && IsSign(c))) {
            r.text += c;
        } else {
            r.caret = r.text.size();
            r.changed = true;
        }
    }
    // Without a sign the text is cut to four digits; a leading sign keeps the fifth column, as in
    // "-1234".
    if (r.text.size() > kDigits && !IsSign(r.text[0])) {
        r.text.resize(kDigits);
        r.caret = kDigits;
        r.changed = true;
    }
    return r;
}

std::string SignDigits(const PanelState& s) {
    // X adds 1, Y 2 and Z 4, so X and Z negative give '5'; with A checked a second digit adds 1
    // for A and 2 for B.
    std::string d(
        1, static_cast<char>('0' + (Negative(s, PanelField::X) ? 1 : 0) +
                             (Negative(s, PanelField::Y) ? 2 : 0) + (Negative(s, PanelField::Z) ? 4 : 0)));
    if (s.Check(PanelField::A))
        d += static_cast<char>('0' + (Negative(s, PanelField::A) ? 1 : 0) +
                               (Negative(s, PanelField::B) ? 2 : 0));
    return d;
}

void UpdateCheckDigit(PanelState& s) {
    // K makes the digit sum of the fields up to P a multiple of ten: a sum of 37 gives (10 - 7) %
    // 10 = 3, and a sum of 40 gives 0 because the outer % 10 turns 10 into 0.
    unsigned sum = 0;
    for (int i = 0; i <= static_cast<int>(PanelField::P); ++i)
        for (char c : Read(s, static_cast<PanelField>(i)))
            if (IsDigit(c)) sum += static_cast<unsigned>(c - '0');
    s.Field(PanelField::K).assign(1, static_cast<char>('0' + (10 - sum % 10) % 10));
}

FilteredText CoordinateChanged(PanelState& s, PanelField coordinate, std::size_t caret) {
    FilteredText r = FilterCoordinate(s.Field(coordinate), caret);
    // The field is written only when filtering removed something; Signs and K are recomputed
    // either way, since a sign or digit may have changed.
    if (r.changed) s.Field(coordinate) = r.text;
    s.Field(PanelField::Signs) = SignDigits(s);
    UpdateCheckDigit(s);
    return r;
}

void DigitFieldChanged(PanelState& s) { UpdateCheckDigit(s); }

void EndMarkChanged(PanelState& s) {
    std::string& mark = s.Field(PanelField::End);
    for (char& c : mark)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Letters are raised first, so "a" becomes "A"; any first character other than K or A clears
    // the mark, which BuildLine then writes as 'K'.
    if (!mark.empty() && mark[0] != 'K' && mark[0] != 'A') mark.clear();
}

ClickOutcome ClickA(PanelState& s, bool locked) {
    if (locked) {
        // The check already holds the state after the click; when locked it is flipped back and
        // nothing else changes.
        s.Check(PanelField::A) = !s.Check(PanelField::A);
        return ClickOutcome::Undone;
    }
    // The first sign digit survives: checking A adds a second digit '0', unchecking clears A, B
    // and the B box and drops that digit; K is recomputed either way.
    const std::string first = s.Field(PanelField::Signs).substr(0, 1);
    if (s.Check(PanelField::A)) {
        s.Field(PanelField::Signs) = first + "0";
    } else {
        s.Field(PanelField::A).clear();
        s.Field(PanelField::B).clear();
        s.Check(PanelField::B) = false;
        s.Field(PanelField::Signs) = first;
    }
    UpdateCheckDigit(s);
    return ClickOutcome::Changed;
}

ClickOutcome ClickB(PanelState& s, bool locked) {
    // B cannot stay checked without A.
    if (!s.Check(PanelField::A)) {
        s.Check(PanelField::B) = false;
        return ClickOutcome::Undone;
    }
    if (locked) {
        s.Check(PanelField::B) = !s.Check(PanelField::B);
        return ClickOutcome::Undone;
    }
    if (!s.Check(PanelField::B)) {
        s.Field(PanelField::B).clear();
        // Runs the coordinate update so Signs and K no longer include the cleared B.
        CoordinateChanged(s, PanelField::B, 0);
    }
    return ClickOutcome::Changed;
}

void ClickOther(PanelState& s, PanelField box) {
    switch (box) {
        case PanelField::P:
            // Unchecking P resets it to '0' and recomputes K; unchecking End resets it to 'K'; the
            // other boxes are forced back on.
            if (!s.Check(box)) {
                s.Field(PanelField::P).assign(1, '0');
                UpdateCheckDigit(s);
            }
            break;
        case PanelField::End:
            if (!s.Check(box)) s.Field(PanelField::End).assign(1, 'K');
            break;
        case PanelField::A:
        case PanelField::B:
            break;  // ClickA / ClickB
        default:
            s.Check(box) = true;  // fields every block has
            break;
    }
}

std::string BuildLine(const PanelState& s) {
    std::string line(kLineTemplate);
    static constexpr std::size_t kCols[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
    const int axes = static_cast<int>(s.Axes());
    // Only as many coordinates as Axes() reports are written, in X, Y, Z, A, B order; the rest
    // keep the template's columns.
    for (int i = 0; i < axes; ++i) PutCoordinate(line, kCols[i], Read(s, static_cast<PanelField>(i)));

    const std::string_view signs = Read(s, PanelField::Signs);
    // With A checked and a single sign digit, that digit goes into the second column and the first
    // stays '0': Signs "5" gives "05".
    if (!s.Check(PanelField::A)) {
        line[col::kSign1] = signs.empty() ? '0' : signs[0];
    } else {
        line[col::kSign1] = '0';
        line[col::kSign2] = '0';
        if (signs.size() >= 2) {
            line[col::kSign1] = signs[0];
            line[col::kSign2] = signs[1];
        } else if (signs.size() == 1) {
            line[col::kSign2] = signs[0];
        }
    }

    // F is cut to three characters and zero-padded: "7" becomes "007".
    PutRight(line, col::kF, 3, Read(s, PanelField::F).substr(0, 3));

    auto first = [&s](PanelField field, char empty) {
        const std::string& t = s.Field(field);
        return t.empty() ? empty : t[0];
    };
    line[col::kP] = first(PanelField::P, '0');
    line[col::kK] = first(PanelField::K, '0');
    line[col::kEnd] = first(PanelField::End, 'K');
    return line;
}

void FillFromLine(PanelState& s, std::string_view line) {
    static constexpr std::size_t kCols[5] = {col::kX, col::kY, col::kZ, col::kA, col::kB};
    for (int i = 0; i < 5; ++i) {
        const auto f = static_cast<PanelField>(i);
        // An unchecked A or B keeps its field as it is.
        if ((f == PanelField::A || f == PanelField::B) && !s.Check(f)) continue;
        // The coordinate columns pass through FilterCoordinate, so characters other than digits
        // and a leading sign are dropped; a line too short yields an empty or partial field.
        s.Field(f) = FilterCoordinate(Columns(line, kCols[i], kDigits + 1), 0).text;
    }
    s.Field(PanelField::F) = Columns(line, col::kF, 3);
    s.Field(PanelField::P) = Columns(line, col::kP, 1);
    s.Field(PanelField::End) = Columns(line, col::kEnd, 1);
    EndMarkChanged(s);
    // Shown as they stand in the line.
    s.Field(PanelField::Signs) = Columns(line, col::kSign1, s.Check(PanelField::A) ? 2 : 1);
    s.Field(PanelField::K) = Columns(line, col::kK, 1);
}

}  // namespace vektrum::inline core::inline document
