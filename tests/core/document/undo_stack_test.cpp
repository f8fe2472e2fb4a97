#include "core/document/undo_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/sign_change.h"
#include "core/formats/program_text.h"

using namespace vektrum;

namespace {

const std::string kHeader(kHeaderLine);

// A block line numbered `number` whose X value is `x`.
std::string Block(const char* number, const char* x) {
    std::string l(kDefaultBlockLine);
    l += "\r\n";
    const std::string n = std::string(number) + std::string(8, ' ');
    l.replace(0, 8, n.substr(0, 8));
    l.replace(col::kX, 5, x);
    return l;
}
std::string NewLine(const char* x) { return Block("", x); }

const std::string kNumbered = kHeader + Block("1", "+0001") + Block("2", "-0002") + Block("3", "+0003");

using Op = std::function<void(UndoStack&, std::string&)>;

// Runs a line operation as the stack asks, and holds it to the same operation on a copy told
// nothing about the numbering: the same text; and what the stack and the operation claim
// clean is.
template <class F>
LineEditResult Checked(std::string& text, Numbering numbering, F op) {
    EXPECT_TRUE(!numbering.clean || NumberingDifferences(text).empty());
    std::string plain = text;
    op(plain, Numbering{});
    LineEditResult r = op(text, numbering);
    EXPECT_EQ(text, plain);
    EXPECT_TRUE(!r.clean || NumberingDifferences(text).empty());
    return r;
}

Op Insert(std::size_t caret, const char* x) {
    return [=](UndoStack& u, std::string& t) {
        u.RunLineOp(t, Caret{caret}, [&](std::string& s, Numbering n) {
            return Checked(s, n, [&](std::string& v, Numbering m) {
                return InsertLine(v, Caret{caret}, NewLine(x), m);
            });
        });
    };
}
Op Replace(std::size_t caret, const char* x) {
    return [=](UndoStack& u, std::string& t) {
        u.RunLineOp(t, Caret{caret}, [&](std::string& s, Numbering n) {
            return Checked(s, n, [&](std::string& v, Numbering m) {
                return ReplaceLine(v, Caret{caret}, NewLine(x), m);
            });
        });
    };
}
Op Delete(std::size_t from, std::size_t to) {
    return [=](UndoStack& u, std::string& t) {
        u.RunLineOp(t, Caret{from}, [&](std::string& s, Numbering n) {
            return Checked(
                s, n, [&](std::string& v, Numbering m) { return DeleteLines(v, Caret{from}, Caret{to}, m); });
        });
    };
}
Op Signs() {
    return [](UndoStack& u, std::string& t) {
        u.RunWholeEdit(t, Caret{0},
                       [](std::string& s) { return ChangeSigns(s, SignFlags{.x = true}, AxisSet::Three); });
    };
}

// Every step undone gives back each earlier text byte for byte, every step redone each later one.
TEST(UndoStack, UndoAndRedoGiveBackEveryTextExactly) {
    const std::size_t line2 = kHeader.size() + 70;
    struct Case {
        const char* name;
        std::string text;
        std::vector<Op> ops;
    };
    const Case cases[] = {
        {"insert_replace_delete",
         kNumbered,
         {Insert(line2, "+0009"), Replace(line2, "-0008"), Delete(line2, line2)}},
        {"delete_several_lines", kNumbered, {Delete(kHeader.size() + 3, line2 + 70 + 5)}},
        {"delete_then_insert_at_end", kNumbered, {Delete(0, 0), Insert(std::string::npos, "+0007")}},
        {"numbers_out_of_order",
         kHeader + Block("7", "+0001") + Block("x1", "+0002") + Block("1", "+0003"),
         {Insert(line2, "+0009"), Delete(line2, line2)}},
        {"last_line_without_line_end",
         kNumbered + "12345678901234",
         {Replace(kHeader.size(), "+0005"), Insert(kHeader.size(), "+0006")}},
        {"short_and_empty_lines",
         kHeader + "\r\n" + Block("1", "+0001") + "abc\r\n" + Block("2", "+0002"),
         {Delete(kHeader.size() + 2, kHeader.size() + 2), Insert(0, "+0004")}},
        // The block after the short line is not numbered until the insert makes its neighbour long.
        {"line_after_a_short_line",
         kHeader + "   p   k\r\n" + Block("1", "+0001") + Block("7", "+0002"),
         {Insert(kHeader.size() + 10, "+0009"), Delete(kHeader.size() + 10, kHeader.size() + 10)}},
        {"insert_after_a_short_last_line_without_line_end",
         kNumbered + "  p ",
         {Insert(std::string::npos, "+0004")}},
        {"sign_change", kNumbered, {Signs(), Signs()}},
        {"sign_change_mends_header_and_tail",
         "header\r\n" + Block("1", "-0001") + "tail",
         {Signs(), Insert(0, "+0003")}},
        {"header_alone", kHeader, {Insert(kHeader.size(), "+0001"), Delete(0, 0), Delete(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UndoStack undo;
        std::string text = c.text;
        std::vector<std::string> seen{text};
        for (const Op& op : c.ops) {
            op(undo, text);
            if (text != seen.back()) seen.push_back(text);
        }
        ASSERT_EQ(undo.StepCount(), seen.size() - 1);
        for (std::size_t i = seen.size() - 1; i > 0; --i) {
            ASSERT_TRUE(undo.Undo(text));
            ASSERT_EQ(text, seen[i - 1]) << "after undoing step " << i;
        }
        EXPECT_FALSE(undo.Undo(text));
        for (std::size_t i = 1; i < seen.size(); ++i) {
            ASSERT_TRUE(undo.Redo(text));
            ASSERT_EQ(text, seen[i]) << "after redoing step " << i;
        }
        EXPECT_FALSE(undo.Redo(text));
    }
}

TEST(UndoStack, CaretGoesBackAndForthWithTheStep) {
    UndoStack undo;
    std::string text = kNumbered;
    const std::size_t line2 = kHeader.size() + 70;
    const LineEditResult r = undo.RunLineOp(text, Caret{line2 + 12}, [&](std::string& s, Numbering n) {
        return DeleteLine(s, Caret{line2 + 12}, n);
    });
    EXPECT_EQ(undo.Undo(text), Caret{line2 + 12});
    EXPECT_EQ(undo.Redo(text), r.caret);
}

// The saved state is reached again by undo and redo; a new change after undoing past it, or
// a step dropped for memory, makes it unreachable.
TEST(UndoStack, SavedStateFollowsUndoRedoAndNewChanges) {
    UndoStack undo;
    std::string text = kNumbered;
    EXPECT_TRUE(undo.AtSaved());
    Insert(0, "+0001")(undo, text);
    EXPECT_FALSE(undo.AtSaved());
    undo.Undo(text);
    EXPECT_TRUE(undo.AtSaved());
    undo.Redo(text);
    undo.MarkSaved();
    undo.Undo(text);
    EXPECT_FALSE(undo.AtSaved());
    Insert(0, "+0002")(undo, text);  // the saved text cannot come back now
    undo.Undo(text);
    EXPECT_FALSE(undo.AtSaved());
    EXPECT_FALSE(undo.CanRedo() && (undo.Redo(text), undo.AtSaved()));
}

TEST(UndoStack, OldestStepsGoWhenTheLimitIsPassed) {
    UndoStack undo(3 * sizeof(UndoStep) + 1000);
    std::string text = kNumbered;
    for (int i = 0; i < 10; ++i) Insert(0, "+0001")(undo, text);
    EXPECT_LE(undo.StoredBytes(), 3 * sizeof(UndoStep) + 1000);
    EXPECT_GE(undo.StepCount(), 1u);
    EXPECT_FALSE(undo.AtSaved());
    while (undo.Undo(text)) {
    }
    EXPECT_FALSE(undo.AtSaved());  // the first steps are gone: the opened text is not reached
    EXPECT_EQ(text.size(), kNumbered.size() + 70 * (10 - undo.StepCount()));
}

// A line operation keeps only its replacement: the renumbering of a long program costs no memory.
TEST(UndoStack, RenumberingIsNotStored) {
    std::string text = kHeader;
    for (int i = 1; i <= 5000; ++i) text += Block(std::to_string(i).c_str(), "+0001");
    UndoStack undo;
    Insert(kHeader.size(), "+0002")(undo, text);
    Delete(kHeader.size() + 70 * 10, kHeader.size() + 70 * 10)(undo, text);
    EXPECT_LT(undo.StoredBytes(), 2 * (sizeof(UndoStep) + 200));
}

}  // namespace
