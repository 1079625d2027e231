/*
 * Checks WriteUserDefaults, which saves edited rows into the user table on disk. A typical test
 * writes a starting table or leaves it out, fills the rows from both tables, edits them, changes
 * the file behind their back, and then compares the result code and the file. The rule under test
 * is a three-way merge: a row the user changed wins over the file, while a row left alone takes
 * what the file holds at the time of writing. Order matters, since an outside change made before
 * the rows are filled would test nothing.
 */
#include "common/read_only_folder.h"
#include "common/test_env.h"
#include "default_tables.h"
#include "defaults/set_default_rows.h"
#include "defaults/set_default_write.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <QProcess>

#include <string>
#include <vector>

namespace {

const std::string kPump = ClassIs("PMP");
const std::string kFan = ClassIs("FAN");
const std::string kOwn = ClassIs("OWN");

class SetDefaultWrite : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        // P brings a parameter list and two rows, pump at 0 and fan at 1; Y has pump only, so a
        // user's own condition becomes row 1. There is no user table until a test writes one.
        WriteDefaultTable(Path("sys/PNIDCROS.tbl"),
                          {{"P", {{"pump.pid", kPump}, {"fan.pid", kFan}}, {"CpEquipmentClass"}},
                           {"Y", {{"pump.pid", kPump}}}});
        MakeFolder("user");
    }

    std::string UserTable() const { return Path("user/PNIDCROS.tbl"); }

    // The rows of the component as the dialog fills them from both tables.
    CSetDefaultRows Rows(const std::string& component) {
        CSetDefaultRows rows(component, WinPath("sys/PNIDCROS.tbl"), Path("user"), Path("sys"));
        CDroskDefault user;
        CDroskDefault system;
        // The result is not checked since some tests start without a user table; the rows then
        // come from the system level at most.
        user.OpenDefault(UserTable().c_str());
        system.OpenDefault(Path("sys/PNIDCROS.tbl").c_str());
        // The components belong to the two local tables, so Fill has to take what it needs before
        // they go out of scope; the returned rows outlive them.
        rows.Fill(user.GetComponent(component.c_str()), system.GetComponent(component.c_str()));
        return rows;
    }
};

TEST_F(SetDefaultWrite, TheComponentHoldsWhatTheRowsStandForAndGoesWhenNothingDiffers) {
    WriteDefaultTable(UserTable(), {{"P", {{"*a.pid", kFan}}}, {"Q", {{"q.pid", ""}}}});
    const QByteArray before = ReadText("user/PNIDCROS.tbl");
    CSetDefaultRows rows = Rows("P");
    // The composed entries equal those in the file, so it is not rewritten and stays the same byte
    // for byte.
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Unchanged);
    EXPECT_EQ(ReadText("user/PNIDCROS.tbl"), before);

    rows.SetChosenFile(0, Path("user") + "\\b.pid");
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "P"),
              (std::vector<CTableEntry>{{"*b.pid", kPump}, {"*a.pid", kFan}}));

    rows.Reset(0);
    rows.Reset(1);
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    // With no difference from the system left, P is dropped from the table instead of staying as
    // an empty component; Q is none of these rows' business and stays.
    EXPECT_FALSE(ReadDefaultComponent(UserTable(), "P").has_value());
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "Q"), (std::vector<CTableEntry>{{"q.pid", ""}}));
    EXPECT_FALSE(FileExists("user/PNIDCROS.lck"));
}

TEST_F(SetDefaultWrite, ANameWithOwnConditionsKeepsItsComponentButNeverAddsAnEmptyOne) {
    CSetDefaultRows rows = Rows("Y");
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Unchanged);
    EXPECT_FALSE(FileExists("user/PNIDCROS.tbl"));

    rows.AppendNew("b.pid", 1, "P", "");
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    EXPECT_EQ(
        ReadDefaultComponent(UserTable(), "Y"),
        (std::vector<CTableEntry>{{"*b.pid", "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == BLANK"}}));
    ASSERT_TRUE(rows.Remove(1));
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    // Unlike P above, Y may hold conditions of its own, so its component stays, now with an empty
    // list, instead of disappearing.
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "Y"), (std::vector<CTableEntry>{}));
}

TEST_F(SetDefaultWrite, AComponentNewToTheUserTableKeepsTheParametersALookUpNeeds) {
    // C is in no table: its list falls back on the two built-in names, and
    // still does once the user table holds C.
    CSetDefaultRows rows = Rows("C");
    rows.AppendNew("c.pid", 1, "CMP", "");
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    CStrList list;
    EXPECT_EQ(HalvoGetParameterList(UserTable().c_str(), "C", list), 1);
    ASSERT_EQ(list.GetLength(), 2);
    EXPECT_STREQ(list.GetTextAt(0), "CpEquipmentClass");
    EXPECT_STREQ(list.GetTextAt(1), "CpEquipmentType");

    // P takes the system's parameters.
    CSetDefaultRows p = Rows("P");
    p.SetChosenFile(1, Path("user") + "\\b.pid");
    EXPECT_EQ(WriteUserDefaults(p, UserTable()), EUserTableWrite::Saved);
    EXPECT_EQ(HalvoGetParameterList(UserTable().c_str(), "P", list), 1);
    // One name, not two: the system's list is taken as it is, and the built-in pair is for a name
    // that neither table knows.
    ASSERT_EQ(list.GetLength(), 1);
    EXPECT_STREQ(list.GetTextAt(0), "CpEquipmentClass");
}

TEST_F(SetDefaultWrite, ANameWithNeitherLevelNorOwnConditionsWritesNothing) {
    CSetDefaultRows rows = Rows("X");
    EXPECT_EQ(rows.GetRowCount(), 0);
    // NotNeeded, and not Unchanged as for Y, because X has no level and takes no conditions of its
    // own; the write ends without leaving a table or .lck file.
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::NotNeeded);
    EXPECT_FALSE(FileExists("user/PNIDCROS.tbl"));
    EXPECT_FALSE(FileExists("user/PNIDCROS.lck"));
}

TEST_F(SetDefaultWrite, WhatAnotherProcessSavedSinceTheRowsWereFilledSurvives) {
    WriteDefaultTable(UserTable(), {{"P", {{"*a.pid", kFan}}}});
    CSetDefaultRows rows = Rows("P");
    rows.Reset(1);
    rows.SetChosenFile(0, Path("user") + "\\b.pid");

    // One worker run adds a component the rows know nothing of, the other a condition of P that
    // they never showed. Both have to survive.
    for (const auto& [component, file, condition] :
         {std::tuple{"M", "m.pid", std::string()}, std::tuple{"P", "*own.pid", kOwn}}) {
        QProcess worker;
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker.start(QStringLiteral(HALVO_EDIT_WORKER), {"--add-entry", QString::fromStdString(UserTable()),
                                                         component, file, QString::fromStdString(condition)});
        ASSERT_TRUE(worker.waitForFinished(60000));
        ASSERT_EQ(worker.exitCode(), 0);
    }
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    // The entry a.pid is gone by the user's own reset, while own.pid, added later, follows the
    // override.
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "P"),
              (std::vector<CTableEntry>{{"*b.pid", kPump}, {"*own.pid", kOwn}}));
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "M"), (std::vector<CTableEntry>{{"m.pid", ""}}));
}

TEST_F(SetDefaultWrite, AnOverrideAnotherProcessSavedOnARowTheUserLeftAloneSurvives) {
    WriteDefaultTable(UserTable(), {{"P", {{"*a.pid", kFan}}}});
    CSetDefaultRows rows = Rows("P");
    // The user changes the fan row only; meanwhile another editor overrides pump.
    rows.SetChosenFile(1, Path("user") + "\\b.pid");
    QProcess worker;
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QStringLiteral(HALVO_EDIT_WORKER), {"--add-entry", QString::fromStdString(UserTable()), "P",
                                                     "*other.pid", QString::fromStdString(kPump)});
    ASSERT_TRUE(worker.waitForFinished(60000));
    ASSERT_EQ(worker.exitCode(), 0);

    // Row 0 was not edited, so it takes other.pid from the file; writing the state from the time
    // of Fill would delete it.
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "P"),
              (std::vector<CTableEntry>{{"*other.pid", kPump}, {"*b.pid", kFan}}));

    // A row the user did change takes the user's file over the other editor's.
    rows.SetChosenFile(0, Path("user") + "\\c.pid");
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "P"),
              (std::vector<CTableEntry>{{"*c.pid", kPump}, {"*b.pid", kFan}}));
}

TEST_F(SetDefaultWrite, AnOwnConditionAnotherEditorChangedOnARowTheUserLeftAloneKeepsItsFile) {
    WriteDefaultTable(UserTable(), {{"Y", {{"*mine.pid", kOwn}}}});
    CSetDefaultRows rows = Rows("Y");
    // Row 0 is the system's pump, row 1 the user's own condition, which is the one another editor
    // changes below.
    ASSERT_EQ(rows.GetRowCount(), 2);
    rows.SetChosenFile(0, Path("user") + "\\b.pid");
    // Saved by another editor after the rows were filled.
    WriteDefaultTable(UserTable(), {{"Y", {{"*theirs.pid", kOwn}}}});

    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "Y"),
              (std::vector<CTableEntry>{{"*b.pid", kPump}, {"*theirs.pid", kOwn}}));
}

TEST_F(SetDefaultWrite, AnEntryAnotherEditorRemovedStaysRemovedOnARowTheUserLeftAlone) {
    // The user changes the pump row only; meanwhile another editor removes
    // the user entry of another row, or the whole component.
    const struct {
        const char* name;
        std::string component;
        std::vector<CTableEntry> before;
        bool wholeComponent;
    } cases[] = {
        {"an override", "P", {{"*a.pid", kFan}}, false},
        {"an own condition", "Y", {{"*mine.pid", kOwn}}, false},
        {"the whole component", "P", {{"*a.pid", kFan}}, true},
        {"the whole component of own conditions", "Y", {{"*mine.pid", kOwn}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDefaultTable(UserTable(), {{c.component, c.before}});
        CSetDefaultRows rows = Rows(c.component);
        ASSERT_EQ(rows.GetRowCount(), 2);
        rows.SetChosenFile(0, Path("user") + "\\b.pid");
        // The other editor.
        CDroskDefault other;
        ASSERT_EQ(other.OpenDefaultForEdit(UserTable().c_str()), 1);
        // Clearing the items leaves an empty component, deleting takes the component out; the
        // write must end the same for both.
        if (c.wholeComponent)
            other.DeleteComponent(c.component.c_str());
        else
            other.GetComponent(c.component.c_str())->DeleteAllItems();
        ASSERT_EQ(other.SaveDefault(UserTable().c_str()), 1);

        // Row 1 still shows the entry read at Fill time, but since it was not edited it must not
        // bring the entry back.
        EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
        EXPECT_EQ(ReadDefaultComponent(UserTable(), c.component),
                  (std::vector<CTableEntry>{{"*b.pid", kPump}}));
    }
}

TEST_F(SetDefaultWrite, ANameWithOwnConditionsKeepsTheOnesAnotherProcessAddedButNotTheRemovedOnes) {
    WriteDefaultTable(UserTable(), {{"Y", {{"*gone.pid", kFan}}}});
    CSetDefaultRows rows = Rows("Y");
    ASSERT_EQ(rows.GetRowCount(), 2);
    // Removing is an edit, so it must hold against the file, which still contains gone.pid when
    // the rows are written.
    ASSERT_TRUE(rows.Remove(1));
    rows.SetChosenFile(0, Path("user") + "\\b.pid");

    QProcess worker;
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QStringLiteral(HALVO_EDIT_WORKER), {"--add-entry", QString::fromStdString(UserTable()), "Y",
                                                     "*own.pid", QString::fromStdString(kOwn)});
    ASSERT_TRUE(worker.waitForFinished(60000));
    ASSERT_EQ(worker.exitCode(), 0);

    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Saved);
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "Y"),
              (std::vector<CTableEntry>{{"*b.pid", kPump}, {"*own.pid", kOwn}}));
}

TEST_F(SetDefaultWrite, ATableThatCannotBeSavedIsReportedAndLeftWhole) {
    WriteDefaultTable(UserTable(), {{"P", {{"*a.pid", kFan}}}});
    const QByteArray before = ReadText("user/PNIDCROS.tbl");
    CSetDefaultRows rows = Rows("P");
    rows.Reset(1);
    {
        CReadOnlyFolder readOnly(Path("user"));
        // Some accounts, such as root, can write in spite of the folder's mode; the failure could
        // not be provoked there.
        if (!readOnly.IsReadOnly())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        // The reset of the fan row is pending, so there is a difference to save and the write is
        // really attempted.
        EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Failed);
    }
    EXPECT_EQ(ReadText("user/PNIDCROS.tbl"), before);

    // A file this cannot read is never replaced either.
    WriteText("user/PNIDCROS.tbl", "{\"format\": \"halvo-defaults\", \"version\": 9}");
    // The table cannot be read, and the rows hold no override after the reset, so nothing needs
    // saving. With an override pending below, the write has to fail instead of putting a new table
    // over the file.
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Unchanged);
    rows.SetChosenFile(0, Path("user") + "\\b.pid");
    EXPECT_EQ(WriteUserDefaults(rows, UserTable()), EUserTableWrite::Failed);
    EXPECT_EQ(ReadText("user/PNIDCROS.tbl"), "{\"format\": \"halvo-defaults\", \"version\": 9}");
}

} // namespace
