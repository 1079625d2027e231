/*
 * Pins down the text and file name rules behind the item dialogs: trimming, the characters a file
 * name refuses, the leading quote, and the numbered name proposed when a file is taken. The first
 * three are pure string checks; the numbered names depend on which files exist in the test's
 * folder.
 */
#include "common/test_env.h"
#include "dialogs/item_rules.h"

#include <gtest/gtest.h>

TEST(ItemRulesTest, TrimRemovesTheSixWhiteSpaceCharactersOnly) {
    const struct {
        std::string in, out;
    } cases[] = {
        {" \t\n\v\f\rPump \t\n\v\f\r", "Pump"},
        {"  a  b  ", "a  b"},
        {" \t ", ""},
        {"", ""},
        {"\xc2\xa0x", "\xc2\xa0x"}, // a no-break space is text
    };
    // Trimming works on both ends alone: "  a  b  " keeps its two inner spaces, and text of
    // nothing but white space becomes empty.
    for (const auto& c : cases)
        EXPECT_EQ(TrimWhiteSpace(c.in), c.out) << c.in;
}

TEST(ItemRulesTest, FileNamesRefuseExactlyTheNineCharacters) {
    for (char c : std::string("\\/:*?\"<>|"))
        EXPECT_TRUE(HasForbiddenFileNameCharacter(std::string("a") + c + "b")) << c;
    for (const char* fine : {"# (2) of Pump", ".cfg", "a.b.c", "x.", "P-101 [A]; 50%", "Ä"})
        EXPECT_FALSE(HasForbiddenFileNameCharacter(fine)) << fine;
    EXPECT_STREQ(kForbiddenFileNameCharacters, "\\ / : * ? \" < > |");
}

TEST(ItemRulesTest, OnlyALeadingDoubleQuoteIsRefused) {
    EXPECT_TRUE(StartsWithDoubleQuote("\"Pump"));
    EXPECT_FALSE(StartsWithDoubleQuote("Pump \"A\""));
    EXPECT_FALSE(StartsWithDoubleQuote(""));
    // The check does not trim, so a caller has to trim first for a quote behind spaces to be
    // caught.
    EXPECT_FALSE(StartsWithDoubleQuote(" \"x"));
}

using NumberedNameTest = CTestEnv;

TEST_F(NumberedNameTest, ProposesTheFirstFreeNumberFromTwo) {
    const std::string pump = WinPath("lib\\Pump.xml");
    MakeFolder("lib");
    EXPECT_EQ(FindFreeNumberedName(pump).path, pump); // free: the path itself

    WriteText("lib/Pump.xml", "x");
    EXPECT_EQ(FindFreeNumberedName(pump).name, "# (2) of Pump");
    EXPECT_EQ(FindFreeNumberedName(pump).path, WinPath("lib\\# (2) of Pump.xml"));

    WriteText("lib/# (2) of Pump.xml", "x");
    // Number 4 is taken while 3 is free, so the search has to stop at the first gap and not go
    // past the highest number.
    WriteText("lib/# (4) of Pump.xml", "x");
    EXPECT_EQ(FindFreeNumberedName(pump).name, "# (3) of Pump");
    // Taken in other letters counts as taken.
    WriteText("lib/# (3) OF PUMP.XML", "x");
    // With 2, 3 and 4 now taken, the next free number is 5.
    EXPECT_EQ(FindFreeNumberedName(pump).name, "# (5) of Pump");
}
