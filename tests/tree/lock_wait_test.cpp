// A window's change waiting for a library that another machine is changing:
// the box names who holds the lock and since when; Cancel gives up, and the
// change goes through once the holder lets go.
#include "tree/tree_fixture.h"

#include "dialogs/lock_wait_dlg.h"
#include "platform/lock_holder.h"

#include <QLabel>
#include <QRegularExpression>

#include <unistd.h>

namespace {

constexpr int kCategoryName = 1000;

class LockWait : public CTreeTest {
protected:
    // A lock held by a live editor on another machine.
    void LockElsewhere() const {
        CLockHolder holder = CLockHolder::Me();
        holder.user = QStringLiteral("ann");
        holder.host = QStringLiteral("drafting-7");
        holder.pid = 4242;
        WriteText("lib/MASTER.lck", holder.Line());
    }

    // Answers the wait box: records what it says, then either cancels or
    // lets the holder go and has the box try again; any other dialog is
    // filled in with the new category's name.
    void AnswerDialogs(bool holderLetsGo) {
        for (int i = 0; i < 2; ++i)
            m_modal->dialogScripts.push_back([this, holderLetsGo](QDialog* dialog) {
                auto* wait = qobject_cast<CLockWaitDlg*>(dialog);
                if (!wait)
                    return FillAndConfirm(dialog, {{kCategoryName, "While waiting"}});
                m_said.push_back(wait->HolderText());
                if (!holderLetsGo)
                    return static_cast<int>(QDialog::Rejected);
                ::unlink(Path("lib/MASTER.lck").c_str());
                wait->TryNow();
                return wait->result();
            });
    }

    std::vector<QString> m_said;
};

TEST_F(LockWait, TheBoxNamesTheHolderAndCancelGivesUp) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    LockElsewhere();
    AnswerDialogs(false);
    EXPECT_EQ(tree->DoNewCategory(Item("PID Library")), 0);
    ASSERT_EQ(m_said.size(), 1u);
    EXPECT_TRUE(m_said[0].contains(
        QRegularExpression(QStringLiteral("MASTER\\.tbl\" is being changed by ann on drafting-7 since "
                                          "\\d\\d:\\d\\d:\\d\\d"))))
        << m_said[0].toStdString();
    // The other machine's lock is left alone, and the file is as it was.
    CLockHolder holder;
    ASSERT_TRUE(CLockHolder::Parse(ReadText("lib/MASTER.lck"), &holder));
    EXPECT_EQ(holder.host, QStringLiteral("drafting-7"));
    for (const std::string& line : SavedTree())
        EXPECT_EQ(line.find("While waiting"), std::string::npos);
}

TEST_F(LockWait, TheChangeGoesThroughOnceTheHolderLetsGo) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    LockElsewhere();
    AnswerDialogs(true);
    ASSERT_EQ(tree->DoNewCategory(Item("PID Library")), 1);
    EXPECT_EQ(m_said.size(), 1u);
    const std::vector<std::string> saved = SavedTree();
    EXPECT_NE(std::find(saved.begin(), saved.end(), "  While waiting||"), saved.end());
    EXPECT_FALSE(FileExists("lib/MASTER.lck"));
}

} // namespace
