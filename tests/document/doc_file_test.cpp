/*
 * Pins down the bytes of a document file and how the exported read and write functions treat good,
 * damaged and missing files. A file holds four system text lines, two 32-bit numbers, four user
 * text lines, two more numbers and a 64-bit slot for the notify function. The tests either write a
 * record and inspect the bytes, or build bytes by hand and read them into a record prefilled with
 * a sentinel, which reveals fields the reader skipped. Failures are seen through the return value
 * and the message boxes that m_modal collects.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"

#include <halvo/document.h>
#include <halvo/halvo.h>

#include <QProcess>
#include <QtEndian>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Global because the notify function is a plain function pointer with no context argument to carry
// a test object.
std::vector<std::pair<std::string, unsigned int>> g_notified;

// The number carries the address of a C string; its characters are copied at once, so the entry
// does not depend on that address after the call.
void RecordNotify(long long text, unsigned int code) {
    g_notified.emplace_back(reinterpret_cast<const char*>(text), code);
}

// Never written to any file by this program.
void UnwrittenNotify(long long, unsigned int) {}

HALVODOCDATA ZeroRecord() {
    HALVODOCDATA d;
    std::memset(&d, 0, sizeof d);
    return d;
}

// Fills every byte with a value no test expects to read back, including a notify pointer that is
// not null. Only szSysTitle gets a terminator, so the other texts are to be compared as bytes and
// not as C strings.
HALVODOCDATA SentinelRecord() {
    HALVODOCDATA d;
    std::memset(&d, 'x', sizeof d);
    d.szSysTitle[259] = '\0';
    return d;
}

// Clears the whole field first, so the bytes after the text are zero and match what a read leaves
// there. A text needs to be at most 259 bytes to keep a terminator; line breaks in it are copied
// as they are.
void SetText(char (&field)[260], const std::string& text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min<size_t>(text.size(), sizeof field));
}

// Gives the same bytes on any host: 0x11223344 becomes 44 33 22 11.
QByteArray Le32(qint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Le64(quint64 v) {
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Compares all 260 bytes of each text, past the terminator too, so a reader that leaves old bytes
// behind a short text fails. Going field by field keeps padding in the structure out of the
// comparison.
void ExpectSameRecord(const HALVODOCDATA& a, const HALVODOCDATA& b) {
    const std::pair<const char*, const char*> texts[] = {
        {a.szSysMasterFile, b.szSysMasterFile},     {a.szSysPath, b.szSysPath},
        {a.szSysDefaultFile, b.szSysDefaultFile},   {a.szSysTitle, b.szSysTitle},
        {a.szUserMasterFile, b.szUserMasterFile},   {a.szUserPath, b.szUserPath},
        {a.szUserDefaultFile, b.szUserDefaultFile}, {a.szUserTitle, b.szUserTitle}};
    for (const auto& t : texts)
        EXPECT_EQ(std::memcmp(t.first, t.second, 260), 0) << t.first << " / " << t.second;
    EXPECT_EQ(a.bSysReadOnly, b.bSysReadOnly);
    EXPECT_EQ(a.bUserReadOnly, b.bUserReadOnly);
    EXPECT_EQ(a.pfnNotify, b.pfnNotify);
    EXPECT_EQ(a.nLibraryKind, b.nLibraryKind);
}

class DocFileTest : public CTestEnv {
protected:
    // Returns a temporary string, so its c_str() may be used only within the same expression.
    std::string File(const char* name = "lib.hld") const { return Path(name); }
    CScriptedModal m_modal;
};

} // namespace

TEST_F(DocFileTest, ZeroedRecordIsThirtyTwoBytes) {
    HALVODOCDATA d = ZeroRecord();
    ASSERT_EQ(HalvoWritePIDDocument(File().c_str(), &d), 1);
    // Eight empty lines give 8 bytes, four numbers 16 and the notify slot 8, together 32. The last
    // 16 zeros are the user library's two numbers and that slot.
    EXPECT_EQ(ReadText("lib.hld"),
              QByteArray("\n\n\n\n") + QByteArray(8, '\0') + QByteArray("\n\n\n\n") + QByteArray(16, '\0'));
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(DocFileTest, FieldsAreWrittenInFileOrderLittleEndianWithBothKinds) {
    HALVODOCDATA d = ZeroRecord();
    SetText(d.szSysMasterFile, "S\\MASTER.tbl");
    SetText(d.szSysPath, "S");
    SetText(d.szSysDefaultFile, "S\\PNIDCROS.tbl");
    SetText(d.szSysTitle, "System");
    // Four different bytes show the byte order, and also that the flag is stored as given and not
    // reduced to 0 or 1.
    d.bSysReadOnly = 0x11223344;
    SetText(d.szUserMasterFile, "U\\MASTER.tbl");
    SetText(d.szUserPath, "U");
    SetText(d.szUserDefaultFile, "U\\PNIDCROS.tbl");
    SetText(d.szUserTitle, "User");
    d.bUserReadOnly = 0;
    d.nLibraryKind = 1;
    ASSERT_EQ(HalvoWritePIDDocument(File().c_str(), &d), 1);
    // The one kind value appears twice, after each library's read-only flag. A number starts right
    // after the line break, with nothing between.
    const QByteArray expected = QByteArray("S\\MASTER.tbl\nS\nS\\PNIDCROS.tbl\nSystem\n") + Le32(0x11223344) +
                                Le32(1) + "U\\MASTER.tbl\nU\nU\\PNIDCROS.tbl\nUser\n" + Le32(0) + Le32(1) +
                                Le64(0);
    EXPECT_EQ(ReadText("lib.hld"), expected);

    HALVODOCDATA back = SentinelRecord();
    ASSERT_EQ(HalvoReadPIDDocument(File().c_str(), &back), 1);
    ExpectSameRecord(back, d);
}

TEST_F(DocFileTest, TheSecondKindValueWins) {
    // The mixed pairs rule out a combination of both values: an OR would give 1 for {1, 0}, and an
    // AND would give 0 for {0, 1}.
    const struct { qint32 first, second; } cases[] = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        WriteText("k.hld", QByteArray("\n\n\n\n") + Le32(0) + Le32(c.first) + "\n\n\n\n" + Le32(0) +
                               Le32(c.second) + Le64(0));
        HALVODOCDATA d = SentinelRecord();
        ASSERT_EQ(HalvoReadPIDDocument(File("k.hld").c_str(), &d), 1);
        EXPECT_EQ(d.nLibraryKind, c.second) << c.first << "," << c.second;
    }
}

TEST_F(DocFileTest, LinesEndAtLfOrCrLf) {
    // Both line ends are mixed within one file, so the reader must decide line by line. The third
    // line is just CR LF and must come out empty, without a stray CR; after the title's CR LF the
    // number's first byte follows at once.
    WriteText("crlf.hld", QByteArray("a\\M.tbl\r\na\r\n\r\nTitle A\r\n") + Le32(1) + Le32(0) +
                              "b\\M.tbl\nb\r\nb\\D.tbl\nTitle B\r\n" + Le32(0) + Le32(0) + Le64(0));
    HALVODOCDATA d = SentinelRecord();
    ASSERT_EQ(HalvoReadPIDDocument(File("crlf.hld").c_str(), &d), 1);
    EXPECT_STREQ(d.szSysMasterFile, "a\\M.tbl");
    EXPECT_STREQ(d.szSysPath, "a");
    EXPECT_STREQ(d.szSysDefaultFile, "");
    EXPECT_STREQ(d.szSysTitle, "Title A");
    EXPECT_EQ(d.bSysReadOnly, 1);
    EXPECT_STREQ(d.szUserMasterFile, "b\\M.tbl");
    EXPECT_STREQ(d.szUserPath, "b");
    EXPECT_STREQ(d.szUserDefaultFile, "b\\D.tbl");
    EXPECT_STREQ(d.szUserTitle, "Title B");
}

TEST_F(DocFileTest, FullLengthAndEmptyTextsRoundTrip) {
    HALVODOCDATA d = ZeroRecord();
    char* fields[] = {d.szSysMasterFile,  d.szSysPath,  d.szSysDefaultFile,  d.szSysTitle,
                      d.szUserMasterFile, d.szUserPath, d.szUserDefaultFile, d.szUserTitle};
    // Fields 0, 2, 4 and 6 are filled with A, C, E and G, so swapped fields would differ. 259
    // characters is the longest text that still leaves the terminator set by ZeroRecord.
    for (int i = 0; i < 8; ++i) {
        // Every other field full, the rest empty.
        if (i % 2 == 0)
            std::memset(fields[i], 'A' + i, 259);
    }
    d.bSysReadOnly = 1;
    d.bUserReadOnly = 1;
    ASSERT_EQ(HalvoWritePIDDocument(File().c_str(), &d), 1);
    HALVODOCDATA back = SentinelRecord();
    ASSERT_EQ(HalvoReadPIDDocument(File().c_str(), &back), 1);
    ExpectSameRecord(back, d);
}

TEST_F(DocFileTest, NotificationIsKeptOnlyForValuesWrittenInThisRun) {
    HALVODOCDATA d = ZeroRecord();
    d.pfnNotify = &RecordNotify;
    // This write has to come before the read: the pointer is accepted because the same process
    // wrote it.
    ASSERT_EQ(HalvoWritePIDDocument(File().c_str(), &d), 1);
    HALVODOCDATA back = ZeroRecord();
    ASSERT_EQ(HalvoReadPIDDocument(File().c_str(), &back), 1);
    EXPECT_EQ(back.pfnNotify, &RecordNotify);

    // A slot that this process never wrote, as a later run would see it.
    const quint64 foreign[] = {0x12345678u, reinterpret_cast<quint64>(&UnwrittenNotify), ~0ull};
    // The second value is the address of a real function in this process, so looking like a valid
    // address is not enough; it must have been written. The read still succeeds and only the
    // pointer is dropped.
    for (quint64 value : foreign) {
        WriteText("other.hld",
                  QByteArray("\n\n\n\n") + Le32(0) + Le32(0) + "\n\n\n\n" + Le32(0) + Le32(0) + Le64(value));
        HALVODOCDATA other = SentinelRecord();
        ASSERT_EQ(HalvoReadPIDDocument(File("other.hld").c_str(), &other), 1);
        EXPECT_EQ(other.pfnNotify, nullptr) << value;
    }
    // The exported functions' documents close without notifying.
    EXPECT_TRUE(g_notified.empty());
}

// Length 0 is a valid empty document, whereas a single byte already counts as a short file.
TEST_F(DocFileTest, ZeroLengthFileOpensAsZeroRecord) {
    WriteText("empty.hld", QByteArray());
    HALVODOCDATA d = SentinelRecord();
    ASSERT_EQ(HalvoReadPIDDocument(File("empty.hld").c_str(), &d), 1);
    ExpectSameRecord(d, ZeroRecord());
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(DocFileTest, NullPathOrRecordIsRefusedWithoutTouchingAnything) {
    HALVODOCDATA d = SentinelRecord();
    EXPECT_EQ(HalvoReadPIDDocument(nullptr, &d), 0);
    EXPECT_EQ(HalvoWritePIDDocument(nullptr, &d), 0);
    // A missing file would be reported if it were opened.
    EXPECT_EQ(HalvoReadPIDDocument(File("missing.hld").c_str(), nullptr), 0);
    EXPECT_EQ(HalvoWritePIDDocument(File("new.hld").c_str(), nullptr), 0);
    // The null record is refused before the file is created, so no empty file stays behind.
    EXPECT_FALSE(FileExists("new.hld"));
    EXPECT_TRUE(m_modal.boxes.empty());
    ExpectSameRecord(d, SentinelRecord());
}

TEST_F(DocFileTest, MissingOrShortFileIsReportedAndLeavesTheRecord) {
    HALVODOCDATA full = ZeroRecord();
    SetText(full.szSysTitle, "System");
    SetText(full.szUserTitle, "User");
    ASSERT_EQ(HalvoWritePIDDocument(File("full.hld").c_str(), &full), 1);
    // The two titles add 10 bytes to the 32 of a zeroed record, so 42 in all.
    const QByteArray bytes = ReadText("full.hld");
    std::vector<std::string> files = {File("missing.hld"), Path("")};
    // Cuts the file at every length from 1 to 41. Length 0 is left out because it reads as a zero
    // record, and 42 is the complete file.
    for (int n = 1; n < bytes.size(); ++n) {
        const std::string name = "short" + std::to_string(n) + ".hld";
        WriteText(name, bytes.left(n));
        files.push_back(File(name.c_str()));
    }
    for (const std::string& f : files) {
        // Cleared for each file, so that the count of one below belongs to this read alone.
        m_modal.boxes.clear();
        HALVODOCDATA d = SentinelRecord();
        EXPECT_EQ(HalvoReadPIDDocument(f.c_str(), &d), 0) << f;
        // Even a file that lacks just its last byte must leave the caller's record alone, so
        // nothing may be stored there until the whole file has been read.
        ExpectSameRecord(d, SentinelRecord());
        ASSERT_EQ(m_modal.boxes.size(), 1u) << f;
        EXPECT_EQ(m_modal.boxes[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(m_modal.boxes[0].text.contains(QString::fromStdString(f))) << f;
    }
}

TEST_F(DocFileTest, OverlongLineIsCutAndTheRestOfItSkipped) {
    for (const char* end : {"\n", "\r\n"}) {
        // The first line is cut to 259 characters and the other 4741 are skipped up to the line
        // end; otherwise they would be taken for the path. After the 300 U's, the first line break
        // ends that line and the next three are empty lines.
        WriteText("long.hld", QByteArray(5000, 'L') + end + "path\n\ntitle\n" + Le32(1) + Le32(1) +
                                  QByteArray(300, 'U') + "\n\n\n\n" + Le32(1) + Le32(1) + Le64(0));
        HALVODOCDATA d = SentinelRecord();
        ASSERT_EQ(HalvoReadPIDDocument(File("long.hld").c_str(), &d), 1);
        EXPECT_EQ(std::string(d.szSysMasterFile), std::string(259, 'L'));
        EXPECT_STREQ(d.szSysPath, "path");
        EXPECT_STREQ(d.szSysTitle, "title");
        EXPECT_EQ(d.bSysReadOnly, 1);
        EXPECT_EQ(std::string(d.szUserMasterFile), std::string(259, 'U'));
        EXPECT_EQ(d.nLibraryKind, 1);
    }
}

TEST_F(DocFileTest, TextsNeverRunPastTheirFieldOrTheirLine) {
    HALVODOCDATA d = ZeroRecord();
    std::memset(d.szSysMasterFile, 'M', 260); // no terminator at all
    // A line break inside a text would end its line early and shift all that follows, so the text
    // is saved only up to it.
    SetText(d.szSysTitle, "two\nlines");
    SetText(d.szUserTitle, "carriage\rreturn");
    d.bUserReadOnly = 1;
    ASSERT_EQ(HalvoWritePIDDocument(File().c_str(), &d), 1);
    HALVODOCDATA back = ZeroRecord();
    ASSERT_EQ(HalvoReadPIDDocument(File().c_str(), &back), 1);
    EXPECT_EQ(std::string(back.szSysMasterFile), std::string(259, 'M'));
    EXPECT_STREQ(back.szSysTitle, "two");
    EXPECT_STREQ(back.szUserTitle, "carriage");
    // This flag lies behind all the texts in the file, so reading it back as 1 shows that none of
    // them moved the numbers.
    EXPECT_EQ(back.bUserReadOnly, 1);
}

TEST_F(DocFileTest, SaveReplacesTheWholeFileOrReportsFailure) {
    HALVODOCDATA d = ZeroRecord();
    // The 200 characters make the first file 232 bytes long; a second save that only overwrote the
    // start would leave more than 32.
    std::memset(d.szUserPath, 'p', 200);
    ASSERT_EQ(HalvoWritePIDDocument(File().c_str(), &d), 1);
    HALVODOCDATA zero = ZeroRecord();
    ASSERT_EQ(HalvoWritePIDDocument(File().c_str(), &zero), 1);
    EXPECT_EQ(ReadText("lib.hld").size(), 32);

    // A folder in place of the file and a missing parent folder are two ways for a save to fail,
    // each with one message.
    MakeFolder("folder.hld");
    EXPECT_EQ(HalvoWritePIDDocument(File("folder.hld").c_str(), &d), 0);
    EXPECT_EQ(HalvoWritePIDDocument(Path("no/such/folder/x.hld").c_str(), &d), 0);
    ASSERT_EQ(m_modal.boxes.size(), 2u);
    EXPECT_TRUE(m_modal.boxes[1].text.contains("x.hld"));
}

TEST_F(DocFileTest, WithoutAWidgetApplicationFailuresGoToStandardError) {
    const struct {
        const char* mode;
        std::string path;
        const char* report;
    } cases[] = {
        {"read", Path("missing.hld"), "Failed to open document \"%1\": the file cannot be read."},
        {"write", Path("no folder/x.hld"), "Failed to save document \"%1\"."},
    };
    for (const auto& c : cases) {
        // A separate process is needed because this one has a widget application, where failures
        // appear as message boxes.
        QProcess worker;
        worker.start(QStringLiteral(HALVO_DOCUMENT_WORKER),
                     {QString::fromLatin1(c.mode), QString::fromStdString(c.path)});
        // Waits at most 60 seconds, and also fails if the program could not be started.
        ASSERT_TRUE(worker.waitForFinished(60000)) << c.mode;
        EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit) << c.mode;
        EXPECT_EQ(worker.exitCode(), 0) << c.mode;
        // The 0 printed here is the document function's result. The exit code only tells that the
        // worker ran to its end, so it is 0 although the read or save failed.
        EXPECT_EQ(worker.readAllStandardOutput(), "0\n") << c.mode;
        EXPECT_TRUE(QString::fromLocal8Bit(worker.readAllStandardError())
                        .contains(QString::fromLatin1(c.report).arg(QString::fromStdString(c.path))))
            << c.mode;
    }
}
