// The child process of the crash and concurrency tests.
//   crash-server <tree> <table>: for each line "go <version>" on its input
//     forks a worker that saves ever newer versions of both files until it
//     is killed; writes "pid <n>" for the worker, "saved <v>" after each of
//     its versions and "reaped <n>" once it is gone. Forking spares each
//     round the start of a process.
//   add <table> <prefix> <count> edit|merge: adds components one save at a
//     time; "edit" also counts its saves in the component "Counter"
//   paste <libA> <libB> copy|cut|undo|redo: copies or cuts the category "Big"
//     of the library tree of libA into the category "Target" of libB; writes
//     "pasting" just before the paste and "pasted <result>" after it. undo
//     copies first, then undoes the paste between the two lines; redo copies
//     and undoes first, then redoes the paste between them; drop files
//     libA's drawings into "Target" as files dropped from a file manager;
//     several copies the files of "Big" as several selected items
#include "crash_content.h"

#include <halvo/component.h>

#include <halvo/tree.h>

#include <QApplication>
#include <QDir>
#include <QTreeWidgetItem>
#include <QUndoStack>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

void Say(const std::string& line) {
    const std::string text = line + "\n";
    // One write per line: the worker and the server share the pipe.
    if (::write(1, text.data(), text.size()) < 0)
        ::_exit(3);
}

[[noreturn]] void Work(const std::string& tree, const std::string& table, int version) {
    for (;; ++version) {
        crash_content::SaveTreeVersion(tree, version);
        crash_content::SaveDefaultsVersion(table, version);
        Say("saved " + std::to_string(version));
    }
}

int CrashServer(const std::string& tree, const std::string& table) {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("go ", 0) != 0)
            return 2;
        const int version = std::atoi(line.c_str() + 3);
        const pid_t pid = ::fork();
        if (pid < 0)
            return 4;
        if (pid == 0)
            Work(tree, table, version);
        Say("pid " + std::to_string(pid));
        int status = 0;
        ::waitpid(pid, &status, 0);
        Say("reaped " + std::to_string(pid));
    }
    return 0;
}

int Add(const std::string& table, const std::string& prefix, int count, bool edit) {
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        CDroskDefault d;
        if (edit)
            d.OpenDefaultForEdit(table.c_str());
        else
            d.OpenDefault(table.c_str());
        const std::string name = prefix + std::to_string(i);
        d.AddComponent(name.c_str())->InsertItem((name + ".xml").c_str(), "", nullptr);
        if (edit) {
            // Read, change and save under one lock: no increment is lost.
            CDroskComponent* counter = d.GetComponent("Counter");
            if (!counter)
                counter = d.AddComponent("Counter");
            CDroskComponentItem* item = counter->GetItem(0);
            if (!item)
                item = counter->InsertItem("count", "", nullptr);
            item->SetData(item->GetData() + 1);
        }
        if (!d.SaveDefault(table.c_str()))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}

QTreeWidgetItem* TopCategory(const CHalvoCtrl& control, const char* name) {
    QTreeWidgetItem* root = control.GetRootItem();
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QLatin1String(name))
            return root->child(i);
    return nullptr;
}

int Paste(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string libA = argv[2];
    const std::string libB = argv[3];
    const std::string mode = argv[4];
    const bool cut = mode == "cut";
    CHalvoCtrl a;
    CHalvoCtrl b;
    QUndoStack stack;
    b.SetUndoStack(&stack);
    a.CreateTree((libA + "/MASTER.tbl").c_str(), libA.c_str(), "", 0, nullptr, 0);
    b.CreateTree((libB + "/MASTER.tbl").c_str(), libB.c_str(), "", 0, nullptr, 0);
    QTreeWidgetItem* big = TopCategory(a, "Big");
    QTreeWidgetItem* target = TopCategory(b, "Target");
    if (mode == "drop") {
        QStringList files;
        const QDir folder(QString::fromStdString(libA));
        for (const QString& name : folder.entryList({QStringLiteral("f*.xml")}, QDir::Files))
            files.push_back(folder.filePath(name));
        if (!target || files.isEmpty())
            return 5;
        Say("pasting");
        Say("pasted " + std::to_string(b.DoDropFiles(target, files) > 0 ? 1 : 0));
        return 0;
    }
    if (mode == "several") {
        // The files of "Big" selected and copied together.
        std::vector<QTreeWidgetItem*> files;
        for (int i = 0; big && i < big->childCount(); ++i)
            files.push_back(big->child(i));
        if (!target || !a.DoCopyItems(files, 0))
            return 5;
        Say("pasting");
        Say("pasted " + std::to_string(b.DoPaste(target)));
        return 0;
    }
    if (!big || !target || !a.DoCopy(big, cut ? 1 : 0))
        return 5;
    if (mode == "undo" || mode == "redo") {
        if (b.DoPaste(target) != 1 || (mode == "redo" && b.Undo() != 1))
            return 6;
        Say("pasting");
        Say("pasted " + std::to_string(mode == "undo" ? b.Undo() : b.Redo()));
        return 0;
    }
    Say("pasting");
    Say("pasted " + std::to_string(b.DoPaste(target)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "paste" && argc == 5)
        return Paste(argc, argv);
    QCoreApplication app(argc, argv);
    if (mode == "crash-server" && argc == 4)
        return CrashServer(argv[2], argv[3]);
    if (mode == "add" && argc == 6)
        return Add(argv[2], argv[3], std::atoi(argv[4]), std::string(argv[5]) == "edit");
    std::fprintf(stderr, "usage: crash-server <tree> <table> | add <table> <prefix> <count> edit|merge | "
                         "paste <libA> <libB> copy|cut|undo|redo\n");
    return 2;
}
