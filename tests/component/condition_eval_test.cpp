/*
 * Checks how condition expressions are evaluated against a text of "name = value" pairs. Tables of
 * cases fix the splitting of that text and the expression language, malformed input included. The
 * remaining tests cover the form check that needs no values, nesting too deep to evaluate, and
 * very long flat expressions. CConditionValues holds the split pairs and is handed to
 * ConditionHolds, which answers false for anything malformed.
 */
#include "component/condition_eval.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The cases fix where a value ends: it runs on to the next name that is followed by a spaced
// equals sign. "Size = 10 inch Rating = 300" thus gives Size the value "10 inch", while "x=y" and
// "a == b" stay inside the value of Name. Names are found whatever their case, may start with an
// underscore but not with a digit, and the first of two equal names wins.
TEST(ConditionValues, SplitsPairsAsFormatConditionTextWritesThem) {
    struct Case {
        const char* text;
        const char* name;
        const char* expected; // null: not given
    } cases[] = {
        {"CpEquipmentClass = A CpEquipmentType = B", "CpEquipmentClass", "A"},
        {"CpEquipmentClass = A CpEquipmentType = B", "cpequipmenttype", "B"},
        {"CpEquipmentClass = A CpEquipmentType = B", "Other", nullptr},
        {"Size = 10 inch Rating = 300", "Size", "10 inch"},
        {"Class =  CpEquipmentType = B", "Class", ""},
        {"Class = A Type = ", "Type", ""},
        {"Name = x=y Other = 2", "Name", "x=y"},
        {"Name = x=y Other = 2", "x", nullptr},
        {"Name = x=y Other = 2", "Other", "2"},
        {"Name = a == b", "Name", "a == b"},
        {"A = 1 A = 2", "A", "1"},
        {"", "A", nullptr},
        {"   ", "A", nullptr},
        {"no pairs here", "no", nullptr},
        {"1A = 5", "1A", nullptr},
        {"_u1 = 5", "_U1", "5"},
    };
    // A name given without a value must be found with an empty text, while a name that is not
    // given yields null. The two outcomes are checked apart for that reason.
    for (const Case& c : cases) {
        const CConditionValues values(c.text);
        const std::string* found = values.Find(c.name);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.text << " / " << c.name;
        } else {
            // This has to be an ASSERT, since the next line dereferences the pointer.
            ASSERT_NE(found, nullptr) << c.text << " / " << c.name;
            EXPECT_EQ(*found, c.expected) << c.text << " / " << c.name;
        }
    }
}

// One set of values serves the whole table, so a case differs from its neighbours in the
// expression alone. Numbers on both sides compare as numbers: Size is 10, so it is greater than 2
// although the text "10" sorts before "2". If one side is not a number, both are compared as text,
// ignoring case.
TEST(ConditionEval, TableOfExpressions) {
    // Empty is given with no value, and Missing is deliberately absent from the list. Both must
    // equal BLANK, so a change to this text can alter what several cases mean.
    const CConditionValues values("Class = Pump Type = CENTRIF Size = 10 Empty =  Rate = 2.5 Word = abc");
    struct Case {
        const char* expression;
        bool holds;
    } cases[] = {
        // text compared ignoring case
        {"[Class] == \"PUMP\"", true},
        {"[class] == pump", true},
        {"[Class] != \"pump\"", false},
        {"[Type] == \"CENTRIF\"", true},
        {"[Class] == \"Pum\"", false},
        {"[Class] < \"Q\"", true},
        {"[Class] > \"q\"", false},
        {"[Word] <= ABC", true},
        {"[Word] >= abd", false},
        // numbers compare numerically, mixed values as text
        {"[Size] == 10", true},
        {"[Size] == 10.0", true},
        {"[Size] == \"1e1\"", true},
        {"[Size] > 9", true},
        {"[Size] < 9", false},
        {"[Size] > 9.5", true},
        {"[Size] >= 10", true},
        {"[Size] <= 10", true},
        {"[Size] < 100", true}, // numerically, not "10" < "100" by accident
        {"[Size] > 2", true},   // as text "10" < "2"
        {"[Rate] < 3", true},
        {"[Rate] == 2.50", true},
        {"[Size] == -10", false},
        {"-3 < [Rate]", true},
        {"[Word] > 100", true}, // "abc" against "100" as text
        // BLANK and missing parameters
        {"[Empty] == BLANK", true},
        {"[Empty] == blank", true},
        {"[Missing] == BLANK", true},
        {"[Missing] == \"\"", true},
        {"[Class] == BLANK", false},
        {"[Class] != BLANK", true},
        {"\"BLANK\" == BLANK", false}, // quoted, it is the word itself
        // && || ! and parentheses
        {"[Class] == pump && [Type] == centrif", true},
        {"[Class] == pump && [Type] == recip", false},
        {"[Class] == valve || [Type] == centrif", true},
        {"[Class] == valve || [Type] == recip", false},
        {"![Class] == valve", true},
        {"!([Class] == pump)", false},
        {"!!([Class] == pump)", true},
        {"[Class] == valve || [Type] == centrif && [Size] == 11", false}, // && binds tighter
        {"([Class] == valve || [Type] == centrif) && [Size] == 10", true},
        {"(([Size] == 10))", true},
        {"[Class] == valve && [Type] == centrif || [Size] == 10", true},
        // a bare value holds when it is given
        {"[Class]", true},
        {"[Missing]", false},
        {"0", false},
        {"1", true},
        // the same language whatever the spacing
        {"[Class]==pump&&[Size]>=10", true},
        {"  [Class]   ==   \"pump\"  ", true},
        {"[ Class ] == pump", true},
        // quotes: spaces, operators and escapes inside
        {"\"a && b\" == \"A && B\"", true},
        {"\"say \\\"hi\\\"\" == \"say \\\"HI\\\"\"", true},
        // malformed: holds for nothing, whatever the values
        {"[Class] ==", false},
        {"== pump", false},
        {"[Class] == pump &&", false},
        {"|| [Class] == pump", false},
        {"[Class] == pump)", false},
        {"([Class] == pump", false},
        {"[Class == pump", false},
        {"[] == BLANK", false},
        {"\"unterminated == pump", false},
        {"[Class] = pump", false},
        {"[Class] == pump == pump", false},
        {"[Class] == pump [Type] == centrif", false},
        {"[Class] === pump", false},
        {"[Class] == pump & [Type] == centrif", false},
        {"[Class] == pump | [Type] == centrif", false},
        {"!", false},
        {"()", false},
        {"[Class] == valve || ([Type] ==", false}, // a broken right side never holds by short-circuit
        {"[Class] == pump || (", false},
        // empty condition: the catch-all, not an expression that holds
        {"", false},
        {"   ", false},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the message names the expression
    // that failed.
    for (const Case& c : cases)
        EXPECT_EQ(ConditionHolds(c.expression, values), c.holds) << c.expression;
}

// Form is judged without any values. An empty text is not well formed, yet blank text is the
// catch-all, so the two questions need separate calls.
TEST(ConditionEval, WellFormedIsIndependentOfValues) {
    EXPECT_TRUE(IsConditionWellFormed("[A] == \"x\" && [B] == BLANK"));
    EXPECT_TRUE(IsConditionWellFormed("!([A] < 3 || [B] >= 4)"));
    EXPECT_FALSE(IsConditionWellFormed("[A] == "));
    EXPECT_FALSE(IsConditionWellFormed(""));
    EXPECT_TRUE(IsCatchAllCondition(" \t "));
    EXPECT_FALSE(IsCatchAllCondition("x"));
}

// The limit on nesting must lie above 30 levels and below 1000. The test fixes this range, not an
// exact number.
TEST(ConditionEval, DeepNestingIsRefusedNotCrashing) {
    const CConditionValues values("A = 1");
    // Modest nesting works.
    std::string modest = std::string(30, '(') + "[A] == 1" + std::string(30, ')');
    EXPECT_TRUE(ConditionHolds(modest, values));
    // Thirty is an even number, so the negations cancel out and the result is that of the
    // bracketed comparison.
    std::string nots = std::string(30, '!') + "([A] == 1)";
    EXPECT_TRUE(ConditionHolds(nots, values));

    // Absurd nesting, balanced or not, holds for nothing and returns.
    for (size_t depth : {1000u, 100000u}) {
        // A is 1, so this text would hold if it were evaluated. A false result therefore shows
        // that the depth was refused, not that the comparison failed.
        std::string balanced = std::string(depth, '(') + "[A] == 1" + std::string(depth, ')');
        EXPECT_FALSE(ConditionHolds(balanced, values)) << depth;
        EXPECT_FALSE(ConditionHolds(std::string(depth, '('), values)) << depth;
        // Both depths are even and a bare 1 holds, so full evaluation would give true here as
        // well.
        EXPECT_FALSE(ConditionHolds(std::string(depth, '!') + "1", values)) << depth;
        // Opening square brackets start a parameter name and do not nest, but a long run of them
        // without a closing one must still come back with false.
        EXPECT_FALSE(ConditionHolds(std::string(depth, '['), values)) << depth;
    }
}

TEST(ConditionEval, LongFlatExpressionsStayLinear) {
    // Many alternatives of which only the last matches.
    std::string expression;
    // Builds alternatives for the numbers 0 to 4999, each ending in an or-operator, so the text is
    // complete only once the last comparison has been added below.
    for (int i = 0; i < 5000; ++i)
        expression += "[A] == " + std::to_string(i) + " || ";
    expression += "[A] == x";
    // With A = x, 5000 comparisons fail before the last one matches. With A = y none does, and
    // with A = 4999 the last but one matches. No time is asserted, so slower growth would show
    // just in how long the test runs.
    EXPECT_TRUE(ConditionHolds(expression, CConditionValues("A = x")));
    EXPECT_FALSE(ConditionHolds(expression, CConditionValues("A = y")));
    EXPECT_TRUE(ConditionHolds(expression, CConditionValues("A = 4999")));
}

} // namespace
