// The host's tests: registered library folders (empty) and a clipboard
// folder in the test's own folder, the host's data folder there too, and a
// scripted answerer for the modal seam.
#pragma once

#include "common/scripted_modal.h"
#include "common/test_env.h"

#include <QByteArray>
#include <QString>

class QTreeWidgetItem;

// The item or the first of its descendants (depth first) with the text, or null.
QTreeWidgetItem* FindItemByText(QTreeWidgetItem* item, const QString& text);

class CHostTest : public CTestEnv {
protected:
    void SetUp() override;
    void TearDown() override;

    CScriptedModal m_modal;

private:
    QByteArray m_oldData;
};
