/*
 * Builds the editing panel's controls and keeps them in step with a PanelState. Each user edit or
 * click is read into a state with SaveState, rewritten by the panel rule functions
 * (CoordinateChanged, ClickA, FillFromLine and others) and written back with Show. The syncing_
 * flag makes the handlers return at once while Show or SetSignsText write to the controls, so
 * writes made by the program do not re-enter the rules. The buttons act on whatever PanelTarget
 * the provider answers at the moment of the click, and do nothing when it answers none.
 */
#include "gui/document/enter_dlg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace vektrum::inline gui::inline document {
namespace {

// Check box captions indexed by PanelField; the last box has no caption.
constexpr std::array<const char*, kPanelFieldCount> kCheckTexts = {"X",   "Y", "Z", "A", "B",
                                                                   "+/-", "f", "p", "k", ""};

// Buttons in the panel's order, left to right.
struct ButtonSpec {
    PanelButton id;
    const char* text;
};
// The array order is the layout order, not the id order (1021, 1024, 1022, 1023), so Button()
// finds a button by its id and not by its index.
constexpr std::array<ButtonSpec, 4> kButtons = {{
    {PanelButton::Insert, "&Вставить"},
    {PanelButton::Delete, "&Удалить"},
    {PanelButton::Extract, "&Извлечь"},
    {PanelButton::Replace, "&Заменить"},
}};

// Relies on X, Y, Z, A and B coming first in PanelField, so every field up to B counts as a
// coordinate.
bool IsCoordinate(PanelField f) { return static_cast<int>(f) <= static_cast<int>(PanelField::B); }

// The panel's fields hold single-byte text; what cannot be one byte becomes '?' and is
// filtered out by the field rules.
std::string ToBytes(const QString& s) { return s.toLatin1().toStdString(); }
// Each byte maps to one character, so a single-byte string comes back unchanged through ToBytes.
QString FromBytes(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Read-only fields are shown on the window's colour, as fixed fields of a dialog are, so the
// user sees at once which fields take input.
// Tab passes over them: they take the focus only from a click (to select and copy).
void SetEditable(QLineEdit* edit, bool editable) {
    edit->setReadOnly(!editable);
    edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    QPalette p = edit->palette();
    // The colours come from the parent, so a read-only field takes the panel's window colour;
    // without a parent the default palette is used.
    const QPalette base = edit->parentWidget() ? edit->parentWidget()->palette() : QPalette();
    p.setColor(QPalette::Base, editable ? base.color(QPalette::Base) : base.color(QPalette::Window));
    edit->setPalette(p);
}

}  // namespace

CEnterDlg::CEnterDlg(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("103"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 3, 6, 3);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(3);

    const QFontMetrics fm(font());
    // Coordinate fields are sized for a six-character value such as "-99999", and the others for
    // three digits, each with a 14-pixel margin.
    const int wideField = fm.horizontalAdvance(QStringLiteral("-99999")) + 14;
    const int narrowField = fm.horizontalAdvance(QStringLiteral("999")) + 14;
    // One validator, owned by the panel, serves the four digit-only fields. The coordinate and End
    // fields accept any text, which their change handlers pass to the rules.
    auto* digitsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);

    for (int i = 0; i < kPanelFieldCount; ++i) {
        const auto f = static_cast<PanelField>(i);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(FieldId(f)));
        edit->setFixedWidth(IsCoordinate(f) ? wideField : narrowField);
        if (f == PanelField::Signs || f == PanelField::F || f == PanelField::P || f == PanelField::K)
            edit->setValidator(digitsOnly);
        fields_[i] = edit;

        auto* box = new QCheckBox(QString::fromUtf8(kCheckTexts[i]), this);
        box->setObjectName(QString::number(CheckId(f)));
        checks_[i] = box;

        // Row 0 holds the check boxes and row 1 the fields, with one column per PanelField.
        grid->addWidget(box, 0, i);
        grid->addWidget(edit, 1, i);
    }

    // The buttons stand under pairs of fields, as in the dialog template.
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(kButtons[i].text), this);
        button->setObjectName(QString::number(static_cast<int>(kButtons[i].id)));
        buttons_[i] = button;
        // Button i spans columns 2i and 2i+1; for example, the third button (Extract) covers
        // columns 4 and 5.
        grid->addWidget(button, 2, static_cast<int>(2 * i), 1, 2, Qt::AlignHCenter);
    }
    // buttons_[0] is Insert, because it comes first in kButtons.
    buttons_[0]->setDefault(true);
    // The column after the last field takes all spare width, so the controls stay packed to the
    // left.
    grid->setColumnStretch(kPanelFieldCount, 1);

    // Tab order as in the template: the fields, the buttons, the check boxes.
    QWidget* previous = nullptr;
    // Each call links the widget after the previous one; the first call only records where the
    // chain starts.
    auto chain = [&previous, this](QWidget* w) {
        if (previous) setTabOrder(previous, w);
        previous = w;
    };
    for (auto* e : fields_) chain(e);
    for (auto* b : buttons_) chain(b);
    for (auto* c : checks_) chain(c);

    for (int i = 0; i < kPanelFieldCount; ++i) {
        const auto f = static_cast<PanelField>(i);
        // The field is captured by value, so each lambda knows which field it serves.
        connect(fields_[i], &QLineEdit::textChanged, this, [this, f] { OnFieldChanged(f); });
        connect(checks_[i], &QCheckBox::clicked, this, [this, f] { OnCheckClicked(f); });
        // Enter in a field presses the default button, "Вставить".
        connect(fields_[i], &QLineEdit::returnPressed, this, [this] { OnInsert(); });
    }
    connect(Button(PanelButton::Insert), &QPushButton::clicked, this, [this] { OnInsert(); });
    connect(Button(PanelButton::Delete), &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(Button(PanelButton::Extract), &QPushButton::clicked, this, [this] { OnExtract(); });
    connect(Button(PanelButton::Replace), &QPushButton::clicked, this, [this] { OnReplace(); });

    // Alt+В is both "&Вставить" and the menu "&Вид": the panel takes it only while the focus
    // is in the panel, and leaves it to the menu bar everywhere else.
    Button(PanelButton::Insert)->setShortcut(QKeySequence());
    // The filter goes on every child that exists at this point, so the Alt key combination is seen
    // wherever the focus is inside the panel.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // Starting from the rules' initial state sets the read-only flags and length limits before any
    // document is shown.
    Show(StartPanelState());
}

CEnterDlg::~CEnterDlg() = default;

// Compares the key with the mnemonic of Insert's caption (Alt plus the letter after '&').
// Accepting the ShortcutOverride makes Qt deliver the key to the focused widget as a key press
// instead of firing the menu's shortcut. The key press that follows then clicks Insert. Any other
// key passes on unchanged.
bool CEnterDlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (QKeySequence(k->keyCombination()) ==
            QKeySequence::mnemonic(Button(PanelButton::Insert)->text())) {
            e->accept();
            if (e->type() == QEvent::KeyPress) Button(PanelButton::Insert)->animateClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void CEnterDlg::SetTargetProvider(TargetProvider provider) { provider_ = std::move(provider); }

// The provider is asked on every call, so the buttons act on whichever view is active at that
// moment.
PanelTarget* CEnterDlg::Target() const { return provider_ ? provider_() : nullptr; }

QLineEdit* CEnterDlg::Field(PanelField f) const { return fields_[static_cast<int>(f)]; }
QCheckBox* CEnterDlg::CheckBox(PanelField f) const { return checks_[static_cast<int>(f)]; }
// A linear search over four entries; an id not in kButtons gives nullptr.
QPushButton* CEnterDlg::Button(PanelButton b) const {
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i].id == b) return buttons_[i];
    return nullptr;
}

bool CEnterDlg::IsAChecked() const { return CheckBox(PanelField::A)->isChecked(); }
bool CEnterDlg::IsBChecked() const { return CheckBox(PanelField::B)->isChecked(); }
AxisSet CEnterDlg::Axes() const { return AxisSetFrom(IsAChecked(), IsBChecked()); }

// Changes the state and shows it directly instead of going through ClickA. The block-line lock is
// therefore not consulted, and axisToggled() is not emitted. Show then sets each field's read-only
// state from the new checks.
void CEnterDlg::SetAChecked(bool on) {
    PanelState s = SaveState();
    s.Check(PanelField::A) = on;
    Show(s);
}

void CEnterDlg::SetBChecked(bool on) {
    PanelState s = SaveState();
    s.Check(PanelField::B) = on;
    Show(s);
}

void CEnterDlg::SetFieldEditable(PanelField f, bool editable) { SetEditable(Field(f), editable); }

QString CEnterDlg::SignsText() const { return Field(PanelField::Signs)->text(); }

// syncing_ keeps OnFieldChanged from running the rules on a text that the program sets.
void CEnterDlg::SetSignsText(const QString& text) {
    syncing_ = true;
    Field(PanelField::Signs)->setText(text);
    syncing_ = false;
}

void CEnterDlg::SetSignsMaxLength(int length) { Field(PanelField::Signs)->setMaxLength(length); }

void CEnterDlg::TurnOnAxisA() {
    PanelState s = SaveState();
    s.Check(PanelField::A) = true;
    std::string& signs = s.Field(PanelField::Signs);
    // Keeps only the first character of "+/-" and appends "0": "12" becomes "10", and an empty
    // field becomes "0".
    signs = signs.substr(0, 1) + "0";
    Show(s);
}

void CEnterDlg::TurnOnAxisB() {
    PanelState s = SaveState();
    s.Check(PanelField::B) = true;
    Show(s);
}

PanelState CEnterDlg::SaveState() const {
    PanelState s;
    for (int i = 0; i < kPanelFieldCount; ++i) {
        s.fields[i] = ToBytes(fields_[i]->text());
        // Longer texts are cut to kFieldReadLength bytes, so no field in a state holds more than
        // that.
        if (s.fields[i].size() > kFieldReadLength) s.fields[i].resize(kFieldReadLength);
        s.checks[i] = checks_[i]->isChecked();
    }
    return s;
}

void CEnterDlg::RestoreState(const PanelState& state) { Show(state); }

void CEnterDlg::Show(const PanelState& state) {
    // The previous value is restored rather than cleared, so a nested call leaves the caller's
    // flag as it was.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    for (int i = 0; i < kPanelFieldCount; ++i) {
        const auto f = static_cast<PanelField>(i);
        QLineEdit* edit = fields_[i];
        SetEditable(edit, FieldEditable(state, f));
        edit->setMaxLength(FieldMaxLength(state, f));
        const QString text = FromBytes(state.fields[i]);
        // Writing only a text that differs keeps the cursor of a field the user is typing in,
        // because setText moves the cursor to the end.
        if (edit->text() != text) edit->setText(text);
        checks_[i]->setChecked(state.checks[i]);
    }
    syncing_ = wasSyncing;
}

// Reads the whole panel, lets the rule for the changed field rewrite the state, then shows it. For
// a coordinate the rule gets the caret position. When the rule changes the text, it returns where
// the caret belongs, and the caret is put back after Show. Changes to Signs and K run no rule
// here; the validator holds them to digits.
void CEnterDlg::OnFieldChanged(PanelField f) {
    if (syncing_) return;
    PanelState s = SaveState();
    if (IsCoordinate(f)) {
        QLineEdit* edit = Field(f);
        const FilteredText r = CoordinateChanged(s, f, static_cast<std::size_t>(edit->cursorPosition()));
        Show(s);
        if (r.changed) edit->setCursorPosition(static_cast<int>(r.caret));
    } else if (f == PanelField::F || f == PanelField::P) {
        DigitFieldChanged(s);
        Show(s);
    } else if (f == PanelField::End) {
        EndMarkChanged(s);
        Show(s);
    }
}

// The clicked box already shows its new check, which SaveState reads. For A or B the rule is told
// whether the target has block lines, and a lock may take the click back. Only a Changed outcome
// emits axisToggled().
void CEnterDlg::OnCheckClicked(PanelField box) {
    if (syncing_) return;
    PanelState s = SaveState();  // holds the state the click has just set
    if (box == PanelField::A || box == PanelField::B) {
        PanelTarget* target = Target();
        const bool locked = target && target->HasBlockLines();
        const ClickOutcome outcome = box == PanelField::A ? ClickA(s, locked) : ClickB(s, locked);
        Show(s);
        if (outcome == ClickOutcome::Changed) emit axisToggled();
    } else {
        ClickOther(s, box);
        Show(s);
    }
}

// The state is read first, but nothing is built and the page is not switched without a target.
bool CEnterDlg::BuildLine(std::string& line) {
    const PanelState s = SaveState();
    PanelTarget* target = Target();
    if (!target) return false;
    target->ShowTextPage();
    line = vektrum::BuildLine(s);
    return true;
}

void CEnterDlg::OnInsert() {
    PanelTarget* target = Target();
    std::string line;
    // Without a target the click does nothing and the text view keeps the focus it had.
    if (!target || !BuildLine(line)) return;
    target->InsertLine(line);
    target->FocusTextView();
}

void CEnterDlg::OnReplace() {
    PanelTarget* target = Target();
    std::string line;
    if (!target || !BuildLine(line)) return;
    target->ReplaceLine(line);
    target->FocusTextView();
}

void CEnterDlg::OnDelete() {
    PanelTarget* target = Target();
    if (!target) return;
    target->DeleteLine();
    target->FocusTextView();
}

void CEnterDlg::OnExtract() {
    PanelTarget* target = Target();
    if (!target) return;
    PanelState s = SaveState();
    // Unlike the other buttons, Extract leaves the focus in the panel, so the extracted fields can
    // be edited at once.
    FillFromLine(s, target->ExtractLine());
    Show(s);
}

}  // namespace vektrum::gui::document
