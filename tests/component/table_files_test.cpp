/*
 * Checks how trees, default tables and symbol tables are saved to disk and loaded back, and how
 * they behave when a file is damaged, of another kind, unreadable or in a folder that takes no
 * writes. Kinds wraps each format in the same load, dump and save functions, so one loop can put
 * all of them through the same cases. The rule behind most tests is that a save may replace a
 * missing, blank or readable file of its own kind, but has to leave everything else byte for byte
 * as it was. The last tests cover lookup by name and sorting in memory.
 */
#include "common/read_only_folder.h"
#include "common/test_env.h"
#include "component/default_cache.h"
#include "component/json_text.h"
#include "component_test_util.h"

#include <halvo/component.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class TableFilesTest : public CTestEnv {};

// Fills the table with what is hard to store: quotes, a backslash, a line break and a non-ASCII
// letter in names and conditions, a component with nothing in it, a negative number and the
// largest 32-bit int. The tests rely on there being three components, one of them named P.
void FillDefaults(CDroskDefault& table) {
    CDroskComponent* p = table.AddComponent("P");
    p->AddParameter("CpEquipmentClass");
    p->AddParameter("CpEquipmentType|-");
    p->InsertItem("centrif.xml", "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == \"CENTRIF\"", nullptr);
    p->InsertItem("*user \"quoted\".xml", "", nullptr)->SetData(-7);
    table.AddComponent("Empty");
    CDroskComponent* odd = table.AddComponent("Odd \\ \"name\"\n\xc3\xa9");
    odd->InsertItem("a\\b.xml", "[A] == \"x\\\"y\"", nullptr)->SetData(2147483647);
}

// The rows of SYMBOLS differ in length, and one has no fields at all, so a format that padded or
// dropped rows would show up. Tests count on three tables and on four rows in SYMBOLS.
void FillTables(CZaTableFile& file) {
    CZaTable* symbols = file.AddTable("SYMBOLS");
    symbols->AppendRow({"P", "Pump", "x"});
    symbols->AppendRow({"V", "Valve \"gate\""});
    symbols->AppendRow({});
    symbols->AppendRow({"", "empty first"});
    file.AddTable("EMPTY");
    file.AddTable("TYPES")->AppendRow({"line\nbreak", "tab\t", "\\"});
}

// The three kinds of file, each as load, save and describe.
struct Kind {
    const char* name;
    std::function<int(const std::string&)> load;         // 1 when loaded
    std::function<std::string(const std::string&)> dump; // loaded content
    // This is null for the kinds that only differ in how they load, so it has to be tested before
    // it is called.
    std::function<int(const std::string&)> save;         // saves a sample
};

// Default tables appear three times because they can be loaded whole, for one component or for
// editing. Each function works on an object of its own, so nothing remembered from one load can
// affect the next call. The dump functions ignore the result of the load on purpose: after a
// failed one they describe whatever was left in the object, which should be nothing.
std::vector<Kind> Kinds() {
    return {
        {"tree",
         [](const std::string& p) {
             CDroskTree t;
             return t.CreateTree(p.c_str());
         },
         [](const std::string& p) {
             CDroskTree t;
             t.CreateTree(p.c_str());
             return DescribeTree(t);
         },
         [](const std::string& p) {
             CDroskTree t;
             // The first Insert returns the handle of the new node, which the second passes on to
             // place the file beneath it.
             const unsigned long long root = t.Insert(MakeNode(DroskNodeCategory, "R"), 0, 0);
             t.Insert(MakeNode(DroskNodeFile, "f", "f.xml", "P_X"), root, 0);
             return t.SaveTree(p.c_str());
         }},
        {"defaults",
         [](const std::string& p) {
             CDroskDefault d;
             return d.OpenDefault(p.c_str());
         },
         [](const std::string& p) {
             CDroskDefault d;
             d.OpenDefault(p.c_str());
             return DescribeDefaults(d);
         },
         [](const std::string& p) {
             CDroskDefault d;
             FillDefaults(d);
             return d.SaveDefault(p.c_str());
         }},
        {"defaults, one component",
         [](const std::string& p) {
             CDroskDefault d;
             return d.OpenDefault(p.c_str(), "P");
         },
         [](const std::string& p) {
             CDroskDefault d;
             d.OpenDefault(p.c_str(), "P");
             return DescribeDefaults(d);
         },
         nullptr},
        {"defaults, for edit",
         [](const std::string& p) {
             CDroskDefault d;
             return d.OpenDefaultForEdit(p.c_str());
         },
         [](const std::string& p) {
             CDroskDefault d;
             d.OpenDefaultForEdit(p.c_str());
             return DescribeDefaults(d);
         },
         nullptr},
        {"tables",
         [](const std::string& p) {
             CZaTableFile f;
             return f.Open(p.c_str(), true, true);
         },
         [](const std::string& p) {
             CZaTableFile f;
             f.Open(p.c_str(), true, true);
             return DescribeTables(f);
         },
         [](const std::string& p) {
             CZaTableFile f;
             FillTables(f);
             return f.Save(p.c_str());
         }},
    };
}

TEST_F(TableFilesTest, EveryKindSavesAndLoadsBackUnchanged) {
    {
        CDroskDefault d;
        FillDefaults(d);
        ASSERT_EQ(d.SaveDefault(WinPath("PNIDCROS.tbl").c_str()), 1);
        CDroskDefault loaded;
        // The file was saved under a name in capitals, so this also checks that a path is matched
        // to the file on disk without regard to case.
        ASSERT_EQ(loaded.OpenDefault(WinPath("pnidcros.tbl").c_str()), 1);
        EXPECT_EQ(DescribeDefaults(loaded), DescribeDefaults(d));
        EXPECT_EQ(loaded.GetComponentCount(), 3);
        // Saving what was loaded gives the same bytes.
        const QByteArray first = ReadText("PNIDCROS.tbl");
        ASSERT_EQ(loaded.SaveDefault(WinPath("PNIDCROS.tbl").c_str()), 1);
        EXPECT_EQ(ReadText("PNIDCROS.tbl"), first);
        // One component a line.
        EXPECT_EQ(first.count('\n'), 1 + 3 + 1);
    }
    {
        CZaTableFile f;
        FillTables(f);
        ASSERT_EQ(f.Save(Path("SYMBOLS.tbl").c_str()), 1);
        CZaTableFile loaded;
        ASSERT_EQ(loaded.Open(Path("SYMBOLS.tbl").c_str(), true, true), 1);
        EXPECT_EQ(DescribeTables(loaded), DescribeTables(f));
        EXPECT_EQ(loaded.GetTableCount(), 3);
        ASSERT_NE(loaded.GetTable("symbols"), nullptr);
        // The row without fields is counted too.
        EXPECT_EQ(loaded.GetTable("symbols")->GetRowCount(), 4);
        EXPECT_EQ(loaded.GetTable("nothing"), nullptr);
    }
}

// A library file whose name is no UTF-8 (Latin-1 bytes on disk) keeps its
// very bytes in a default entry, so that the path joined from it names that
// file, and removing the entry by that name finds it.
TEST_F(TableFilesTest, EntryFileNamesThatAreNoUtf8AreKeptExactly) {
    // The bytes e9 and c4 are not followed by continuation bytes here, so neither name is valid
    // UTF-8.
    const std::string latin = "pump caf\xe9 \xc4.xml";
    const std::string starred = "*\xe9t\xe9.xml";
    CDroskDefault d;
    CDroskComponent* p = d.AddComponent("P");
    p->InsertItem(latin.c_str(), "[A] == \"1\"", nullptr);
    p->InsertItem(starred.c_str(), "", nullptr);
    d.AddComponent("Q")->InsertItem("q\xc3\xa9.xml", "", nullptr);
    const std::string path = Path("PNIDCROS.tbl");
    ASSERT_EQ(d.SaveDefault(path.c_str()), 1);
    const QByteArray bytes = ReadText("PNIDCROS.tbl");
    // Although the names are not UTF-8, the file holding them has to be, since the loader refuses
    // a file that is not.
    ASSERT_TRUE(halvo_json::IsUtf8(bytes.toStdString()));

    // A missing component gives an empty list, so the comparison fails with a message instead of
    // crashing on a null pointer. The names are copied into strings, which lets the caller pass a
    // pointer that is only valid during the call.
    const auto files = [](const CDroskComponent* c) {
        std::vector<std::string> out;
        for (int i = 0; c && i < c->GetItemCount(); ++i)
            out.push_back(c->GetItem(i)->GetFile());
        return out;
    };
    const std::vector<std::string> expected = {latin, starred};
    CDroskDefault whole;
    ASSERT_EQ(whole.OpenDefault(path.c_str()), 1);
    EXPECT_EQ(files(whole.GetComponent("P")), expected);
    EXPECT_EQ(files(whole.GetComponent("Q")), std::vector<std::string>{"q\xc3\xa9.xml"});
    CDroskDefault one;
    ASSERT_EQ(one.OpenDefault(path.c_str(), "p"), 1);
    EXPECT_EQ(files(one.GetComponent("P")), expected);
    CDefaultTableCache cache;
    // Asking twice checks that a repeated request to the same cache returns the same bytes as the
    // first.
    EXPECT_EQ(files(cache.GetComponent(path.c_str(), "P").get()), expected);
    EXPECT_EQ(files(cache.GetComponent(path.c_str(), "P").get()), expected);
    // Saved again, the same bytes.
    ASSERT_EQ(whole.SaveDefault(path.c_str()), 1);
    EXPECT_EQ(ReadText("PNIDCROS.tbl"), bytes);

    // Hand-written bytes that are UTF-8 after all, or no hexadecimal, leave the text.
    WriteText("hand.tbl", "{\"format\":\"halvo-defaults\",\"version\":1,\"components\":[\n"
                          "{\"name\":\"P\",\"parameters\":[],\"entries\":["
                          "{\"file\":\"a.xml\",\"fileBytes\":\"622e786d6c\",\"condition\":\"\",\"data\":0},"
                          "{\"file\":\"c.xml\",\"fileBytes\":\"zz\",\"condition\":\"\",\"data\":0}]}\n]}\n");
    // Unusable fileBytes cost only themselves: the file still opens, and both entries keep the
    // name given as text.
    CDroskDefault hand;
    ASSERT_EQ(hand.OpenDefault(Path("hand.tbl").c_str()), 1);
    EXPECT_EQ(files(hand.GetComponent("P")), (std::vector<std::string>{"a.xml", "c.xml"}));
}

TEST_F(TableFilesTest, BrokenFilesLoadEmptyAndStayAsTheyWere) {
    // A readable file to cut and to mislabel.
    const std::string good = Path("good.tbl");
    CDroskDefault d;
    FillDefaults(d);
    ASSERT_EQ(d.SaveDefault(good.c_str()), 1);
    const QByteArray defaults = ReadText("good.tbl");

    // A null array means that no file is written, while an empty one makes a file of zero bytes,
    // which is why the first two cases differ. The binary case states its length, because its
    // first byte is a zero and would otherwise end the text at once.
    struct Broken {
        const char* what;
        QByteArray bytes; // null: no file
    } broken[] = {
        {"missing", QByteArray()},
        {"empty", QByteArray("")},
        {"blank", QByteArray(" \n\t\n")},
        {"truncated", defaults.left(defaults.size() / 2)},
        {"truncated at the end", defaults.left(defaults.size() - 3)},
        {"not JSON", QByteArray("MASTER table\n")},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe", 5)},
        {"not UTF-8", QByteArray("{\"format\":\"halvo-defaults\",\"version\":1,\"components\":[\n"
                                 "{\"name\":\"P\",\"parameters\":[\"\xff\"],\"entries\":[]}\n]}\n")},
        {"JSON array", QByteArray("[1,2,3]")},
        {"no header", QByteArray("{\"components\":[],\"root\":{},\"tables\":[]}")},
        {"later version", QByteArray(defaults).replace("\"version\":1", "\"version\":2")},
        {"version as text", QByteArray(defaults).replace("\"version\":1", "\"version\":\"1\"")},
        {"other format", QByteArray("{\"format\":\"something-else\",\"version\":1,\"root\":{},"
                                    "\"components\":[],\"tables\":[]}")},
        {"wrong shape", QByteArray("{\"format\":\"halvo-tree\",\"version\":1,\"root\":[]}\n")},
        {"wrong shape", QByteArray("{\"format\":\"halvo-defaults\",\"version\":1,\"components\":{}}\n")},
        {"wrong shape",
         QByteArray("{\"format\":\"halvo-tables\",\"version\":1,\"tables\":[{\"rows\":[[1]]}]}\n")},
        {"wrong field type",
         QByteArray("{\"format\":\"halvo-defaults\",\"version\":1,\"components\":[\n"
                    "{\"name\":\"P\",\"parameters\":[],\"entries\":[{\"data\":\"x\"}]}\n]}\n")},
        {"wrong field type", QByteArray("{\"format\":\"halvo-tree\",\"version\":1,\"root\":{\"name\":5}}")},
    };
    // Each loader meets each file. One that is broken for its own kind, such as a tree whose root
    // is an array, is simply of another kind for the rest, so 0 is the right answer for all of
    // them.
    for (const Kind& kind : Kinds()) {
        for (const Broken& b : broken) {
            // The "other format" cases must not be a valid file of this kind.
            const std::string file = Path("broken.tbl");
            // Clears what the previous round left, which may be a good file if its save succeeded.
            // Without this the missing case would find a file.
            QFile::remove(QString::fromStdString(file));
            if (!b.bytes.isNull())
                WriteText("broken.tbl", b.bytes);
            EXPECT_EQ(kind.load(file), 0) << kind.name << ": " << b.what;
            // A file can fail halfway through, after some components were read. The empty
            // description shows that none of them stay in the object.
            EXPECT_EQ(kind.dump(file), "") << kind.name << ": " << b.what;
            if (b.bytes.isNull()) {
                EXPECT_FALSE(FileExists("broken.tbl")) << kind.name << ": " << b.what;
            } else {
                EXPECT_EQ(ReadText("broken.tbl"), b.bytes) << kind.name << ": " << b.what;
            }
            // Nothing else appears beside it (no lock file left behind).
            EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), b.bytes.isNull() ? 1 : 2)
                << kind.name << ": " << b.what;

            // Saving replaces a missing or blank file, never one it cannot read.
            if (!kind.save)
                continue;
            // A blank file holds nothing to lose, so it is treated like a missing one. Here blank
            // means that nothing is left after trimming, as with spaces, tabs and line ends.
            const bool replaceable = b.bytes.isNull() || b.bytes.trimmed().isEmpty();
            EXPECT_EQ(kind.save(file), replaceable ? 1 : 0) << kind.name << ": " << b.what;
            // The two files are good.tbl and broken.tbl, whether the save went through or was
            // refused, so neither a lock nor a temporary file stays behind.
            EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2) << kind.name << ": " << b.what;
            if (replaceable) {
                EXPECT_EQ(kind.load(file), 1) << kind.name << ": " << b.what;
            } else {
                EXPECT_EQ(ReadText("broken.tbl"), b.bytes) << kind.name << ": " << b.what;
            }
        }
    }
}

TEST_F(TableFilesTest, FilesOfAnotherKindAreNeitherLoadedNorReplaced) {
    const std::vector<Kind> kinds = Kinds();
    for (const Kind& writer : kinds) {
        if (!writer.save)
            continue;
        for (const Kind& reader : kinds) {
            // The first four letters tell the formats apart: tree, defa and tabl. The three ways
            // of loading defaults share theirs and are skipped against each other, as they do read
            // each other's files.
            if (std::string(writer.name).substr(0, 4) == std::string(reader.name).substr(0, 4))
                continue;
            const std::string file = Path("other.tbl");
            // Needed before each save, because a save refuses to replace a file of another kind
            // and the previous writer's file is still there.
            QFile::remove(QString::fromStdString(file));
            ASSERT_EQ(writer.save(file), 1);
            const QByteArray bytes = ReadText("other.tbl");
            EXPECT_EQ(reader.load(file), 0) << writer.name << " read as " << reader.name;
            if (reader.save) {
                EXPECT_EQ(reader.save(file), 0) << writer.name << " saved as " << reader.name;
            }
            EXPECT_EQ(ReadText("other.tbl"), bytes);
        }
    }
}

TEST_F(TableFilesTest, SaveFailsCleanlyWhereItCannotWrite) {
    // A folder that does not exist: nothing is created, no lock either.
    {
        CDroskDefault d;
        FillDefaults(d);
        EXPECT_EQ(d.SaveDefault(WinPath("none\\PNIDCROS.tbl").c_str()), 0);
        // Opening for edit fails here too, and the save after it must fail in the same way rather
        // than create the folder.
        EXPECT_EQ(d.OpenDefaultForEdit(WinPath("none\\PNIDCROS.tbl").c_str()), 0);
        EXPECT_EQ(d.SaveDefault(WinPath("none\\PNIDCROS.tbl").c_str()), 0);
        CDroskTree tree;
        tree.Insert(MakeNode(DroskNodeCategory, "R"), 0, 0);
        EXPECT_EQ(tree.SaveTree(WinPath("none\\MASTER.tbl").c_str()), 0);
        EXPECT_FALSE(FileExists("none"));
    }

    MakeFolder("ro");
    CDroskDefault d;
    FillDefaults(d);
    // The table has to be written while the folder still accepts files; readOnly takes that away
    // afterwards.
    ASSERT_EQ(d.SaveDefault(Path("ro/PNIDCROS.tbl").c_str()), 1);
    const QByteArray before = ReadText("ro/PNIDCROS.tbl");
    CReadOnlyFolder readOnly(Path("ro"));
    // Permission bits do not hold back every user, root for one, so the test is skipped where the
    // folder stays writable.
    if (!readOnly.IsReadOnly())
        GTEST_SKIP() << "the folder cannot be made read-only here";

    CDroskDefault edit;
    // Opening for edit only needs to read, so it succeeds in a read-only folder. The added
    // component stays in memory, and the refusal comes with the save.
    EXPECT_EQ(edit.OpenDefaultForEdit(Path("ro/PNIDCROS.tbl").c_str()), 1);
    edit.AddComponent("New");
    EXPECT_EQ(edit.SaveDefault(Path("ro/PNIDCROS.tbl").c_str()), 0);
    EXPECT_EQ(ReadText("ro/PNIDCROS.tbl"), before);
    // The listing shows that the failed save left no lock or temporary file beside the table.
    EXPECT_EQ(QDir(QString::fromStdString(Path("ro"))).entryList(QDir::Files), QStringList{"PNIDCROS.tbl"});

    CDroskTree tree;
    tree.Insert(MakeNode(DroskNodeCategory, "R"), 0, 0);
    EXPECT_EQ(tree.SaveTree(Path("ro/MASTER.tbl").c_str()), 0);
    CZaTableFile tables;
    FillTables(tables);
    EXPECT_EQ(tables.Save(Path("ro/SYMBOLS.tbl").c_str()), 0);
    EXPECT_EQ(tables.Save(""), 0);
    EXPECT_EQ(tree.SaveTree(nullptr), 0);
    EXPECT_EQ(edit.SaveDefault(nullptr), 0);
}

// Another user's table that this user may replace (a shared, writable
// folder) but not read: what it holds is not known, so it is not replaced.
TEST_F(TableFilesTest, FilesThatCannotBeReadAreNotReplaced) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t kOther = 65534;
    // The other user must be able to pass through the test's folder to reach shared, hence the
    // execute bits. In shared itself, mode 0777 lets that user create and replace files, while
    // mode 0600 on each file keeps the content from being read. A save that only checked whether
    // it can write would therefore go through.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ExeGroup | QFile::ExeOther));
    MakeFolder("shared");
    ASSERT_EQ(::chmod(Path("shared").c_str(), 0777), 0);
    std::vector<Kind> kinds;
    for (const Kind& kind : Kinds())
        if (kind.save)
            kinds.push_back(kind);
    std::vector<QByteArray> before;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const std::string file = Path("shared/" + std::to_string(k) + ".tbl");
        ASSERT_EQ(kinds[k].save(file), 1) << kinds[k].name;
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        // Past the clock tick of the change, so that the stamp alone tells the file.
        WaitUntilSettled(file);
        before.push_back(ReadText("shared/" + std::to_string(k) + ".tbl"));
    }

    // The child gives up root for good, while the parent keeps it and can still read the files
    // afterwards. Checks made in the child would not reach the parent's test result, so the child
    // reports through its exit status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. The status 100 cannot be confused with a result, as the four bits add up
        // to 15 at most.
        if (::setgid(kOther) != 0 || ::setuid(kOther) != 0)
            ::_exit(100);
        // Collects one bit for each way of saving that went through. A status of 6, for example,
        // means 2 and 4: the tree and the defaults replaced a file after a failed load.
        int saved = 0;
        for (size_t k = 0; k < kinds.size(); ++k) {
            const std::string file = Path("shared/" + std::to_string(k) + ".tbl");
            // Saved fresh, and after a load that failed.
            if (kinds[k].save(file))
                saved |= 1;
            // All three classes try each file, whatever its format, since a user without read
            // access cannot tell which kind it is.
            CDroskTree tree;
            tree.CreateTree(file.c_str());
            tree.Insert(MakeNode(DroskNodeCategory, "R"), 0, 0);
            if (tree.SaveTree(file.c_str()))
                saved |= 2;
            CDroskDefault defaults;
            defaults.OpenDefaultForEdit(file.c_str());
            defaults.AddComponent("New");
            if (defaults.SaveDefault(file.c_str()))
                saved |= 4;
            CZaTableFile tables;
            tables.Open(file.c_str(), true, true);
            FillTables(tables);
            if (tables.Save(file.c_str()))
                saved |= 8;
        }
        ::_exit(saved);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "cannot act as another user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that replaced an unreadable file (bits: fresh, tree, "
                                         "defaults, tables)";
    // The bytes are compared as well, because the exit status only tells what the saves returned
    // and not what they did to the files.
    for (size_t k = 0; k < kinds.size(); ++k)
        EXPECT_TRUE(ReadText("shared/" + std::to_string(k) + ".tbl") == before[k]) << kinds[k].name;
}

TEST_F(TableFilesTest, ComponentsAndTablesAreFoundIgnoringCase) {
    CDroskDefault d;
    CDroskComponent* p = d.AddComponent("Pump");
    // Adding a name that exists in another case returns the existing component instead of a second
    // one, which is why a single deletion below leaves none.
    EXPECT_EQ(d.AddComponent("PUMP"), p);
    EXPECT_EQ(d.GetComponent("pUMP"), p);
    EXPECT_EQ(d.GetComponent("Pum"), nullptr);
    EXPECT_EQ(d.GetComponent(nullptr), nullptr);
    d.DeleteComponent("pump");
    EXPECT_EQ(d.GetComponentCount(), 0);
    CZaTableFile f;
    CZaTable* t = f.AddTable("Symbols");
    EXPECT_EQ(f.AddTable("SYMBOLS"), t);
    EXPECT_EQ(f.GetTable("symbols"), t);
}

TEST_F(TableFilesTest, SortIsStableAscendingWithNumbersByValue) {
    CZaTable t;
    // The second column numbers the rows in the order they were added, so the order after a sort
    // can be read off as a string. The fifth row has no fields and shows as a dash.
    t.AppendRow({"b", "1"});
    t.AppendRow({"10", "2"});
    t.AppendRow({"B", "3"});
    t.AppendRow({"9", "4"});
    t.AppendRow({});
    t.AppendRow({"a", "6"});
    t.AppendRow({"-2.5", "7"});
    t.AppendRow({"", "8"});
    t.AppendRow({"9.0", "9"});
    auto order = [&t] {
        std::string out;
        for (int r = 1; r <= t.GetRowCount(); ++r) {
            const char* f = t.GetField(r, 2);
            out += f ? f : "-";
        }
        return out;
    };
    // Traced by the second column: the row without fields and row 8 count as empty and come first.
    // Then come the numbers -2.5, 9, 9.0 and 10, which are rows 7, 4, 9 and 2, and last the texts
    // a, b and B, which are rows 6, 1 and 3. Equal keys keep their earlier order, so 9 stays
    // before 9.0 and b before B.
    t.Sort(1, 1);
    // empty texts (a row without the column too), then numbers, then texts ignoring case
    EXPECT_EQ(order(), "-87"
                       "49"
                       "2"
                       "6"
                       "13");
    // A column no row has keeps the order.
    t.Sort(7, 1);
    EXPECT_EQ(order(), "-87"
                       "49"
                       "2"
                       "6"
                       "13");
    t.Sort(2, 1);
    EXPECT_EQ(order(), "-12346789");
    // Columns count from 1, so column 0 does not exist and the order stays.
    t.Sort(0, 1);
    EXPECT_EQ(order(), "-12346789");
    // A second argument of 0 sorts downwards, which also moves the row without fields from the
    // front to the end.
    t.Sort(2, 0);
    EXPECT_EQ(order(), "98764321-");
    // Back to ascending order, since the checks below address rows by position: row 1 is the one
    // without fields, and row 8 is the one whose first field is empty.
    t.Sort(2, 1);

    EXPECT_EQ(t.GetField(1, 1), nullptr); // the row without fields
    EXPECT_STREQ(t.GetField(2, 1), "b");
    // A field that exists but is empty gives an empty string, whereas a field the row does not
    // have gives null.
    EXPECT_STREQ(t.GetField(8, 1), "");
    EXPECT_STREQ(t.GetField(9, 2), "9");
    // Both indexes start at 1. Zero, column 3 of a row with two fields and row 10 of nine all give
    // null instead of reading out of range.
    EXPECT_EQ(t.GetField(0, 1), nullptr);
    EXPECT_EQ(t.GetField(2, 0), nullptr);
    EXPECT_EQ(t.GetField(2, 3), nullptr);
    EXPECT_EQ(t.GetField(10, 1), nullptr);
}

} // namespace
