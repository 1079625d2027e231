// A library of the benchmarks in a control, and a user command run on it as
// the user runs it: a right click on the item, the command chosen from the
// context menu, its dialog filled and confirmed through the modal seam.
#pragma once

#include "bench_support.h"

#include <halvo/tree.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>

class CScriptedModal;

struct CCommandSubject {
    CBenchLibrary& library;
    QByteArray pristine;
    CHalvoCtrl tree;

    explicit CCommandSubject(int files);

    // The library as it was made, loaded afresh (not timed by the callers).
    void Restore();

    QTreeWidgetItem* Category(int c) const { return tree.topLevelItem(0)->child(c); }
    QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) const;
};

// False when the menu did not offer the command or its dialog did not come.
bool RunMenuCommand(CCommandSubject& subject, CScriptedModal& user, QTreeWidgetItem* item, int command,
                    const std::map<int, QString>& fields = {});

// The seconds the body takes; ok turns false when the body gives false.
double Seconds(const std::function<bool()>& body, bool* ok);
