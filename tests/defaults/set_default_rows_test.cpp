/*
 * Checks how CSetDefaultRows merges the system and user entries of one component into a list of
 * rows, and how edits of those rows turn back into user entries. The fixture builds both levels in
 * memory, fills the rows from them and composes against the same user level, so no table file is
 * involved. A leading '*' on a stored file stands for the user folder: rows show the name without
 * it and "User" as location, and composing puts it back. Expected rows therefore lack the star,
 * while expected entries carry it.
 */
#include "defaults/set_default_rows.h"

#include <halvo/component.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Defined outside the unnamed namespace because GoogleTest finds printers by argument-dependent
// lookup, which searches the namespace of the printed type.
std::ostream& operator<<(std::ostream& out, const CUserDefaultEntry& e) {
    return out << "{" << e.file << ", " << e.condition << ", " << e.data << "}";
}

namespace {

struct Row {
    std::string file, location, condition;
    bool operator==(const Row& o) const {
        return std::tie(file, location, condition) == std::tie(o.file, o.location, o.condition);
    }
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.file << ", " << r.location << ", " << r.condition << "}";
}

struct Entry {
    std::string file, condition;
};

// Folders as the settings give them (native), tables composed with '\'.
const std::string kSysFolder = "/lib/system/Drawings";
const std::string kUserFolder = "/lib/user/Drawings";
const std::string kSysTable = kSysFolder + "\\PNIDCROS.tbl";

const std::string kPump = "[CpEquipmentClass] == \"PMP\"";
const std::string kFan = "[CpEquipmentClass] == \"FAN\"";
const std::string kTank = "[CpEquipmentClass] == \"TNK\"";

std::unique_ptr<CDroskComponent> Level(const std::string& name, const std::vector<Entry>& entries) {
    auto c = std::make_unique<CDroskComponent>();
    c->SetName(name.c_str());
    for (const Entry& e : entries)
        c->InsertItem(e.file.c_str(), e.condition.c_str(), nullptr);
    return c;
}

std::vector<Row> RowsOf(const CSetDefaultRows& rows) {
    std::vector<Row> out;
    for (int i = 0; i < rows.GetRowCount(); ++i)
        out.push_back({rows.GetRow(i).file, rows.GetRow(i).location, rows.GetRow(i).condition});
    return out;
}

// Rows of a component from its system and user entries (an empty list: the
// level lacks the component).
struct Fixture {
    // The system level is a local that is gone when the constructor ends, so the rows may rely on
    // it only during Fill. The user level stays in u because composing reads it again.
    Fixture(const std::string& component, const std::vector<Entry>& system, const std::vector<Entry>& user,
            const std::string& sysTable = kSysTable)
        : rows(component, sysTable, kUserFolder, kSysFolder) {
        auto s = Level(component, system);
        u = Level(component, user);
        // An empty list passes null to Fill, yet u still points to a component without entries, so
        // Compose has a level to merge with.
        rows.Fill(user.empty() ? nullptr : u.get(), system.empty() ? nullptr : s.get());
    }
    std::vector<CUserDefaultEntry> Compose() { return rows.ComposeUserEntries(u.get()); }

    CSetDefaultRows rows;
    std::unique_ptr<CDroskComponent> u;
};

// The order gives the row numbers used below: pump is 0, fan is 1, tank is 2, and a condition only
// the user has, where it is shown, follows at 3.
const std::vector<Entry> kThree = {{"pump.pid", kPump}, {"fan.pid", kFan}, {"tank.pid", kTank}};

TEST(SetDefaultRows, OverrideShowsAsUserAndIsAllThatIsWrittenBack) {
    Fixture f("P", kThree, {{"*a.pid", kFan}});
    EXPECT_EQ(
        RowsOf(f.rows),
        (std::vector<Row>{{"pump.pid", "Sys", kPump}, {"a.pid", "User", kFan}, {"tank.pid", "Sys", kTank}}));
    EXPECT_EQ(f.Compose(), (std::vector<CUserDefaultEntry>{{"*a.pid", kFan, 0}}));
    EXPECT_EQ(f.rows.ResolvedPath(0), kSysFolder + "\\pump.pid");
    EXPECT_EQ(f.rows.ResolvedPath(1), kUserFolder + "\\a.pid");
}

TEST(SetDefaultRows, SysAndUserTellTheFoldersApartWhateverTheirSeparatorsAndCase) {
    // The system table named natively, with other letters or a '\' form:
    // system rows stay "Sys", user rows "User".
    for (const std::string& table :
         {kSysFolder + "/PNIDCROS.tbl", std::string("/LIB/System/drawings/PNIDCROS.tbl"),
          std::string("\\lib\\system\\Drawings\\PNIDCROS.tbl")}) {
        SCOPED_TRACE(table);
        // The tank entry belongs to the user level but has no star, so its file lies in the system
        // folder and the row says "Sys".
        Fixture f("P", kThree, {{"*a.pid", kFan}, {"b.pid", kTank}}, table);
        EXPECT_EQ(
            RowsOf(f.rows),
            (std::vector<Row>{{"pump.pid", "Sys", kPump}, {"a.pid", "User", kFan}, {"b.pid", "Sys", kTank}}));
        // The location follows from the folder of the chosen path, whichever separator joins the
        // file name to it: a backslash here, a slash in the second choice.
        EXPECT_EQ(f.rows.SetChosenFile(0, kUserFolder + "\\mine.pid"), 0);
        EXPECT_EQ(f.rows.GetRow(0).location, "User");
        EXPECT_EQ(f.rows.SetChosenFile(0, kSysFolder + "/pump.pid"), 0);
        EXPECT_EQ(f.rows.GetRow(0).location, "Sys");
    }
}

TEST(SetDefaultRows, ChoosingTheSystemsOwnFileOrResettingDropsTheOverride) {
    Fixture f("P", kThree, {{"*a.pid", kFan}, {"*t.pid", kTank}});
    // Both overrides are there first; otherwise the empty result at the end would prove nothing.
    ASSERT_EQ(f.Compose().size(), 2u);
    // The system's own file, in other letters.
    EXPECT_EQ(f.rows.SetChosenFile(1, kSysFolder + "\\FAN.pid"), 1);
    EXPECT_EQ(f.rows.GetRow(1).location, "Sys");
    EXPECT_TRUE(f.rows.Reset(2));
    EXPECT_EQ(RowsOf(f.rows)[2], (Row{"tank.pid", "Sys", kTank}));
    EXPECT_TRUE(f.Compose().empty());
}

// Rows 0 to 2 have a system entry and row 3 is the user's own condition, so Reset goes with the
// former and Remove with the latter. Selection -1 means no row, and 5 lies past the end and counts
// like it. Letter case matters for D1 against d1, but not for Y against y.
TEST(SetDefaultRows, ButtonsFollowTheNameAndTheSelectedRowsCondition) {
    const std::string own = "[CpEquipmentClass] == \"OWN\"";
    struct {
        const char* component;
        int selected;
        bool canDefault, canNew, canRemove, canReset;
    } const cases[] = {
        {"X", -1, false, false, false, false},  {"X", 0, true, false, false, true},
        {"Y", -1, false, true, false, false},   {"Y", 0, true, true, false, true},
        {"Y", 3, true, true, true, false},      {"y", 3, true, true, true, false},
        {"D1", -1, true, false, false, false},  {"D1", 3, true, false, true, false},
        {"d1", -1, false, false, false, false}, {"E7", 5, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " row " + std::to_string(c.selected));
        Fixture f(c.component, kThree, {{"*own.pid", own}});
        EXPECT_EQ(f.rows.CanDefault(c.selected), c.canDefault);
        EXPECT_EQ(f.rows.CanNew(), c.canNew);
        EXPECT_EQ(f.rows.CanRemove(c.selected), c.canRemove);
        EXPECT_EQ(f.rows.CanReset(c.selected), c.canReset);
    }
    // Without a system component every condition is the user's own.
    Fixture none("X", {}, {});
    EXPECT_EQ(none.rows.GetRowCount(), 0);
    EXPECT_FALSE(none.rows.CanDefault(-1));
    EXPECT_FALSE(none.rows.WritesUserTable());
}

TEST(SetDefaultRows, RowsPairWithTheSystemEntryOfTheirConditionNotOfTheirPosition) {
    // A row added at the top shifts every row below it by one.
    Fixture f("D4", kThree, {{"*a.pid", kFan}});
    // D4 has no row without a condition yet, so choosing a file with no row selected inserts one
    // at the top.
    EXPECT_EQ(f.rows.SetChosenFile(-1, kUserFolder + "\\new.pid"), 0);
    EXPECT_EQ(RowsOf(f.rows)[0], (Row{"new.pid", "User", ""}));
    EXPECT_TRUE(f.rows.CanRemove(0));
    EXPECT_FALSE(f.rows.Reset(0));
    EXPECT_TRUE(f.rows.Reset(1)); // pump, unchanged
    EXPECT_EQ(RowsOf(f.rows)[1], (Row{"pump.pid", "Sys", kPump}));
    // Overrides come before the user's own conditions, whatever the row order: the new row is at 0
    // but its entry is last.
    EXPECT_EQ(f.Compose(), (std::vector<CUserDefaultEntry>{{"*a.pid", kFan, 0}, {"*new.pid", "", 0}}));
}

TEST(SetDefaultRows, AConditionHasOneRow) {
    // A system catch-all: a file chosen with no row selected goes to its row.
    Fixture f("D4", {{"pump.pid", kPump}, {"any.pid", ""}}, {});
    EXPECT_EQ(f.rows.SetChosenFile(-1, kUserFolder + "\\new.pid"), 1);
    EXPECT_EQ(f.rows.GetRowCount(), 2);
    EXPECT_EQ(f.rows.SetChosenFile(-1, kUserFolder + "\\newer.pid"), 1);
    EXPECT_EQ(f.Compose(), (std::vector<CUserDefaultEntry>{{"*newer.pid", "", 0}}));

    // A new entry for a condition that has a row takes that row.
    Fixture y("Y", kThree, {});
    EXPECT_EQ(y.rows.AppendNew("b.pid", 1, "P", ""), 3);
    // The same symbol and type make the same condition, so row 3 is overwritten: location 0 makes
    // it "Sys" where 1 had made it "User".
    EXPECT_EQ(y.rows.AppendNew("c.pid", 0, "P", ""), 3);
    EXPECT_EQ(y.rows.GetRowCount(), 4);
    EXPECT_EQ(RowsOf(y.rows)[3],
              (Row{"c.pid", "Sys", "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == BLANK"}));
}

TEST(SetDefaultRows, OfTwoSystemEntriesForOneConditionTheUpperRowCounts) {
    Fixture f("P", {{"pump.pid", kPump}, {"pump2.pid", kPump}}, {});
    ASSERT_EQ(f.rows.GetRowCount(), 2);
    // Both rows carry kPump, and the lower one has no say: the file chosen for it is not composed.
    f.rows.SetChosenFile(1, kUserFolder + "\\x.pid");
    EXPECT_TRUE(f.Compose().empty());
    f.rows.SetChosenFile(0, kUserFolder + "\\y.pid");
    EXPECT_EQ(f.Compose(), (std::vector<CUserDefaultEntry>{{"*y.pid", kPump, 0}}));
}

// Path parts such as "sub/" and "../" stay part of the shown text; only the star is taken off and
// put back. An empty file has no location.
TEST(SetDefaultRows, StoredTextThatIsNoFileNameIsShownAndKeptAsStored) {
    Fixture f("D2", {{"sub/pump.pid", kPump}, {"..", kFan}, {"", kTank}},
              {{"*../up.pid", kFan}, {"*mine\\x.pid", "[CpEquipmentClass] == \"OWN\""}});
    EXPECT_EQ(RowsOf(f.rows), (std::vector<Row>{{"sub/pump.pid", "Sys", kPump},
                                                {"../up.pid", "User", kFan},
                                                {"", "", kTank},
                                                {"mine\\x.pid", "User", "[CpEquipmentClass] == \"OWN\""}}));
    EXPECT_EQ(f.Compose(),
              (std::vector<CUserDefaultEntry>{{"*../up.pid", kFan, 0},
                                              {"*mine\\x.pid", "[CpEquipmentClass] == \"OWN\"", 0}}));
    EXPECT_TRUE(f.rows.Reset(1));
    EXPECT_EQ(RowsOf(f.rows)[1], (Row{"..", "Sys", kFan}));
}

TEST(SetDefaultRows, UserEntriesTheRowsNeverShowedAreKept) {
    // For a name that passes neither test the merge shows no user-only
    // condition; those entries stay, with their data, after the overrides.
    const std::string own = "[CpEquipmentClass] == \"OWN\"";
    Fixture f("P", kThree, {{"*own.pid", own}, {"*a.pid", kFan}});
    f.u->GetItem(0)->SetData(7);
    EXPECT_EQ(f.rows.GetRowCount(), 3);
    // Data 7 has to come back with the entry, which also moves behind the override although it
    // stood first in the table.
    EXPECT_EQ(f.Compose(), (std::vector<CUserDefaultEntry>{{"*a.pid", kFan, 0}, {"*own.pid", own, 7}}));
    // Also when the table changed since the rows were filled: the fan row,
    // left alone, takes what the table holds now, which is nothing.
    auto now = Level("P", {{"*later.pid", "[CpEquipmentClass] == \"LATER\""}});
    EXPECT_EQ(f.rows.ComposeUserEntries(now.get()),
              (std::vector<CUserDefaultEntry>{{"*later.pid", "[CpEquipmentClass] == \"LATER\"", 0}}));
}

TEST(SetDefaultRows, NewEntryConditionOnSymbolAndType) {
    Fixture f("Y", kThree, {});
    EXPECT_EQ(f.rows.AppendNew("b.pid", 1, "P", ""), 3);
    // Without a file the entry is stored as empty text, with no star, and empty symbol and type
    // both test for BLANK.
    EXPECT_EQ(f.rows.AppendNew("", 0, "", ""), 4);
    EXPECT_EQ(f.rows.AppendNew("c.pid", 0, "V", "GATE"), 5);
    const std::vector<Row> rows = RowsOf(f.rows);
    EXPECT_EQ(rows[3], (Row{"b.pid", "User", "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == BLANK"}));
    EXPECT_EQ(rows[4], (Row{"", "", "[CpEquipmentClass] == BLANK && [CpEquipmentType] == BLANK"}));
    EXPECT_EQ(rows[5], (Row{"c.pid", "Sys", "[CpEquipmentClass] == \"V\" && [CpEquipmentType] == \"GATE\""}));
    EXPECT_EQ(f.Compose(), (std::vector<CUserDefaultEntry>{{"*b.pid", rows[3].condition, 0},
                                                           {"", rows[4].condition, 0},
                                                           {"c.pid", rows[5].condition, 0}}));
    EXPECT_EQ(f.rows.NewComponentParameters(), (std::vector<std::string>{}));
    Fixture alone("C", {}, {});
    // With neither level there is nothing to take parameters from, so the two names that the new
    // conditions test are supplied.
    EXPECT_EQ(alone.rows.NewComponentParameters(),
              (std::vector<std::string>{"CpEquipmentClass", "CpEquipmentType"}));
}

TEST(SetDefaultRows, QuotesInASymbolOrTypeStayInsideTheirValue) {
    // A type typed as X" || "a" == "a must not make the entry hold for
    // every equipment class.
    const std::string condition = CSetDefaultRows::NewCondition("P\"Q", "X\" || \"a\" == \"a\\");
    CDroskComponent c;
    // Pasted in unescaped, the type would close its quote after X and append a comparison that
    // holds for everything. The backslash at its end checks that the closing quote is not
    // swallowed either.
    c.InsertItem("hit.pid", condition.c_str(), nullptr);
    int status = -1;
    EXPECT_STREQ(c.GetFile("CpEquipmentClass = Z CpEquipmentType = Y", &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_STREQ(c.GetFile("CpEquipmentClass = P\"Q CpEquipmentType = X\" || \"a\" == \"a\\", &status),
                 "hit.pid");
    EXPECT_EQ(status, 0);
}

TEST(SetDefaultRows, RemoveTakesOnlyUserOnlyRows) {
    Fixture f("Y", kThree, {{"*own.pid", "[CpEquipmentClass] == \"OWN\""}});
    // Row 0 has a system entry and 4 is one past the last row, so neither may go.
    EXPECT_FALSE(f.rows.Remove(0));
    EXPECT_FALSE(f.rows.Remove(4));
    EXPECT_TRUE(f.rows.Remove(3));
    EXPECT_EQ(f.rows.GetRowCount(), 3);
    EXPECT_TRUE(f.Compose().empty());
}

} // namespace
