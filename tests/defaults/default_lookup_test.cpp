/*
 * Checks the look-ups that merge a project, a user and a system table and answer with the file in
 * force for given parameters. The fixture writes one table per level, and the tests ask for single
 * files, for the whole merged list with its levels, or only whether a default exists. They also
 * pin down what happens to the caller's buffer and lists on success and on failure. The last test
 * changes the tables between calls to show that remembered contents do not outlive a change on
 * disk.
 */
#include "common/test_env.h"
#include "default_tables.h"

#include <halvo/halvo.h>

#include <QFile>

#include <cstring>
#include <string>
#include <vector>

namespace {

class DefaultLookup : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        const std::string b = ClassIs("B");
        // The components are chosen for the fallback and edge cases. E5 lacks the condition B that
        // D5 has, and D12 has no E12 beside it at this level. G holds one empty file text and one
        // that climbs out of its folder, and Long has a name of 204 characters to be cut.
        WriteDefaultTable(Path("sys/PNIDCROS.tbl"),
                          {{"P", {{"pa.pid", ClassIs("A")}, {"pb.pid", b}, {"pany.pid", ""}}},
                           {"D5", {{"d5a.pid", ClassIs("A")}, {"d5b.pid", b}}},
                           {"E5", {{"e5a.pid", ClassIs("A")}}},
                           {"D12", {{"d12.pid", b}}},
                           {"G", {{"", ClassIs("A")}, {"../../outside.pid", b}}},
                           {"Long", {{std::string(200, 'n') + ".pid", ClassIs("A")}}}});
        // The star sends the file to the user folder, so *ua.pid is reported as ua.pid below
        // Folder("user").
        WriteDefaultTable(Path("user/PNIDCROS.tbl"),
                          {{"P", {{"*ua.pid", ClassIs("A")}}}, {"E12", {{"*uE12.pid", b}}}});
        WriteDefaultTable(Path("proj/PNIDCROS.tbl"), {{"P", {{"projb.pid", b}}}});
    }

    // The long form over the three tables of the temporary folder.
    int Lookup(const char* component, const char* value, char* file, int length) {
        // One parameter is enough here, since the conditions in the tables either test
        // CpEquipmentClass or are empty.
        CStrList names, values;
        names.Append("CpEquipmentClass");
        values.Append(value);
        return HalvoGetDefaultPID(Table("proj").c_str(), Folder("proj").c_str(), Table("user").c_str(),
                                  Folder("user").c_str(), Table("sys").c_str(), Folder("sys").c_str(),
                                  component, names, values, file, length);
    }
    std::string Table(const char* level) const { return WinPath(std::string(level) + "/PNIDCROS.tbl"); }
    std::string Folder(const char* level) const { return WinPath(level); }
};

TEST_F(DefaultLookup, ResolvesTheFileInForceForTheParameters) {
    struct Case {
        const char* component;
        const char* value;
        int result;
        std::string file;
    };
    // For P the merged order is A from the user table, B from the project table, then the empty
    // condition from the system table. Z fails the first two and ends at pany.pid. The fallback
    // from E to D happens only when the E component has no applicable entry. An entry that applies
    // but has no usable file still counts as found, so G gives 1 with an empty text, unlike the 0
    // for Q.
    const Case cases[] = {
        {"P", "A", 1, Folder("user") + "\\ua.pid"},
        {"P", "B", 1, Folder("proj") + "\\projb.pid"},
        {"P", "Z", 1, Folder("sys") + "\\pany.pid"}, // the catch-all entry
        {"p", "A", 1, Folder("user") + "\\ua.pid"},  // component names ignore case
        {"E5", "A", 1, Folder("sys") + "\\e5a.pid"},
        {"E5", "B", 1, Folder("sys") + "\\d5b.pid"}, // E5 has none: D5 answers
        {"e5", "B", 1, Folder("sys") + "\\d5b.pid"},
        {"E12", "B", 1, Folder("user") + "\\uE12.pid"}, // user-only, counted for E
        {"e12", "B", 1, Folder("sys") + "\\d12.pid"},   // the same table entry, not counted for e: D12
        {"D5", "Z", 0, ""},
        {"E5", "Z", 0, ""}, // neither E5 nor D5 applies
        {"Q", "A", 0, ""},  // a component no table has
        {"G", "A", 1, ""},  // an applicable entry with an empty file
        {"G", "B", 1, ""},  // a file text that would leave the folder counts as none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.value);
        char file[300];
        // The filler makes both outcomes visible: zeros written behind the text on success, and a
        // buffer left alone on failure.
        std::memset(file, '#', sizeof file);
        EXPECT_EQ(Lookup(c.component, c.value, file, sizeof file), c.result);
        if (c.result) {
            EXPECT_EQ(std::string(file), c.file);
            // The whole rest of the buffer must be zero, not just one terminator. For the G cases
            // that is all 300 bytes.
            EXPECT_EQ(std::string(file + c.file.size(), sizeof file - c.file.size()),
                      std::string(sizeof file - c.file.size(), '\0'));
        } else {
            EXPECT_EQ(file[0], '#'); // left untouched
        }
    }
}

TEST_F(DefaultLookup, CutsTheTextToTheBufferAndRefusesNullArguments) {
    const std::string full = Folder("sys") + "\\" + std::string(200, 'n') + ".pid";
    // The length counts the terminator, so 1 leaves room for no text, 10 for nine characters, and
    // the full size still loses the last one. Only full size plus one holds the whole path. A cut
    // path is still reported as 1, so the result does not tell a caller that text is missing.
    for (int length : {1, 2, 10, static_cast<int>(full.size()), static_cast<int>(full.size()) + 1}) {
        // One byte more than the function is told about serves as a guard behind the capacity.
        std::vector<char> file(length + 1, '#');
        EXPECT_EQ(Lookup("Long", "A", file.data(), length), 1) << length;
        EXPECT_EQ(std::string(file.data()), full.substr(0, length - 1)) << length;
        EXPECT_EQ(file[length], '#') << length; // nothing beyond the capacity
    }
    // Seven characters and the terminator fill the array, so any write by the refused calls would
    // show in the comparison below.
    char file[8] = "#######";
    EXPECT_EQ(Lookup("P", "A", file, 0), 0);
    EXPECT_EQ(Lookup("P", "A", file, -5), 0);
    EXPECT_EQ(Lookup(nullptr, "A", file, sizeof file), 0);
    EXPECT_STREQ(file, "#######");
    EXPECT_EQ(Lookup("P", "A", nullptr, 8), 0);
}

TEST_F(DefaultLookup, VolumetricFormsFollowTheSameRules) {
    // Only D7 is stored and E7 is asked for, so this also covers the fallback from E to D. The
    // project and user levels are passed as empty strings and add nothing.
    WriteDefaultTable(Path("sys/VMCROS.tbl"), {{"D7", {{"d7.nbs", ClassIs("A")}}}});
    CStrList names, values;
    names.Append("CpEquipmentClass");
    values.Append("A");
    char file[260] = {};
    EXPECT_EQ(HalvoGetDefaultVM("", "", "", "", WinPath("sys/VMCROS.tbl").c_str(), Folder("sys").c_str(),
                                "E7", names, values, file, sizeof file),
              1);
    EXPECT_EQ(std::string(file), Folder("sys") + "\\d7.nbs");
}

TEST_F(DefaultLookup, AllConditionsListTheMergedEntriesWithTheirLevels) {
    CStrList conditions, files;
    // Old entries with a value of 9 must disappear, or the lengths checked below would be 4
    // instead of 3.
    conditions.Append("stale", 9);
    files.Append("stale", 9);
    ASSERT_EQ(HalvoGetAllConditionsAndPIDs(Table("proj").c_str(), Folder("proj").c_str(),
                                           Table("user").c_str(), Folder("user").c_str(),
                                           Table("sys").c_str(), Folder("sys").c_str(), "P", conditions,
                                           files),
              1);
    // Each tuple is condition, level and path. The level travels as the number attached to the
    // condition text: 1 for system, 2 for user, 3 for project. The order is that of the system
    // table, whichever level supplied the file.
    const std::vector<std::tuple<std::string, unsigned long long, std::string>> expected = {
        {ClassIs("A"), 2, Folder("user") + "\\ua.pid"},
        {ClassIs("B"), 3, Folder("proj") + "\\projb.pid"},
        {"", 1, Folder("sys") + "\\pany.pid"}};
    ASSERT_EQ(conditions.GetLength(), 3);
    ASSERT_EQ(files.GetLength(), 3);
    for (int i = 0; i < 3; ++i) {
        // Starting at 99 shows that GetTextAt really stores a value, in particular the 0 expected
        // for the files.
        unsigned long long level = 99, fileValue = 99;
        const char* condition = conditions.GetTextAt(i, &level);
        const char* file = files.GetTextAt(i, &fileValue);
        EXPECT_EQ(std::make_tuple(std::string(condition), level, std::string(file)), expected[i]) << i;
        EXPECT_EQ(fileValue, 0u);
    }

    // Lists are emptied on every call, also when nothing can be merged.
    EXPECT_EQ(HalvoGetAllConditionsAndPIDs("", "", "", "", "", "", nullptr, conditions, files), 0);
    EXPECT_EQ(conditions.GetLength() + files.GetLength(), 0);
    // The call before has emptied the list, so it needs an entry again to show that a null system
    // table path empties it too.
    conditions.Append("stale");
    EXPECT_EQ(HalvoGetAllConditionsAndPIDs("", "", "", "", nullptr, "", "P", conditions, files), 0);
    EXPECT_EQ(conditions.GetLength(), 0);
}

TEST_F(DefaultLookup, HasDefaultCountsUserEntriesOnlyWhereTheMergeDoes) {
    // A table in a folder of its own keeps X, Y and Empty apart from the fixture's user table. P
    // is found through the system table alone, while X and Y differ only in whether user-only
    // conditions count for them. Empty exists but has no entries, which is not a default.
    WriteDefaultTable(Path("user2/PNIDCROS.tbl"),
                      {{"X", {{"*x.pid", ClassIs("A")}}}, {"Y", {{"*y.pid", ClassIs("A")}}}, {"Empty", {}}});
    const std::string user = WinPath("user2/PNIDCROS.tbl");
    const std::string sys = Table("sys");
    struct Case {
        const char* component;
        int result;
    };
    for (const Case& c : {Case{"P", 1}, Case{"X", 0}, Case{"Y", 1}, Case{"Empty", 0}, Case{"Q", 0}})
        EXPECT_EQ(HalvoHasDefaultPID(user.c_str(), sys.c_str(), c.component), c.result) << c.component;
    EXPECT_EQ(HalvoHasDefaultPID(user.c_str(), sys.c_str(), nullptr), 0);
    // Y has a countable user entry, yet a null system path still gives 0.
    EXPECT_EQ(HalvoHasDefaultPID(user.c_str(), nullptr, "Y"), 0);
}

// Look-ups keep what they read, yet a change of any level's table is seen by
// the next call: also a rewrite in place that keeps the file's size and puts
// its modification time back, and a save made right after a look-up.
TEST_F(DefaultLookup, SeesAChangeOfAnyLevelOnTheNextCall) {
    struct Case {
        const char* level;
        const char* value;
        QByteArray from, to;
        std::string before, after;
    };
    // Old and new text have the same length, for instance nine characters in projb.pid and
    // projc.pid, so the file size cannot give the change away. Each case asks for a value answered
    // by its own level, so the changes made by earlier cases do not matter.
    const Case cases[] = {
        {"proj", "B", "projb.pid", "projc.pid", Folder("proj") + "\\projb.pid",
         Folder("proj") + "\\projc.pid"},
        {"user", "A", "*ua.pid", "*ub.pid", Folder("user") + "\\ua.pid", Folder("user") + "\\ub.pid"},
        {"sys", "Z", "pany.pid", "pall.pid", Folder("sys") + "\\pany.pid", Folder("sys") + "\\pall.pid"},
    };
    char file[260];
    for (const Case& c : cases) {
        for (const char* level : {"proj", "user", "sys"})
            WaitUntilSettled(Path(std::string(level) + "/PNIDCROS.tbl"));
        // The second round can be answered from what the first one kept, so it checks that a
        // repeated look-up agrees.
        for (int again = 0; again < 2; ++again) {
            ASSERT_EQ(Lookup("P", c.value, file, sizeof file), 1);
            EXPECT_EQ(std::string(file), c.before) << c.level;
        }
        RewriteKeepingSizeAndTime(std::string(c.level) + "/PNIDCROS.tbl", c.from, c.to);
        ASSERT_EQ(Lookup("P", c.value, file, sizeof file), 1);
        EXPECT_EQ(std::string(file), c.after) << c.level;
    }
    // Nothing waits between the last look-up and this save, unlike in the loop above.
    WriteDefaultTable(Path("user/PNIDCROS.tbl"), {{"P", {{"*saved.pid", ClassIs("A")}}}});
    ASSERT_EQ(Lookup("P", "A", file, sizeof file), 1);
    EXPECT_EQ(std::string(file), Folder("user") + "\\saved.pid");
    // A deleted table counts as a change too. B then falls back to the system entry, as the user
    // table has only a condition for A.
    QFile::remove(QString::fromStdString(Path("proj/PNIDCROS.tbl")));
    ASSERT_EQ(Lookup("P", "B", file, sizeof file), 1);
    EXPECT_EQ(std::string(file), Folder("sys") + "\\pb.pid");
}

} // namespace
