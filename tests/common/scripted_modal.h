// A modal-seam answerer for tests: records every message box and answers
// from a queue; runs dialogs through a callback that fills and confirms them.
#pragma once

#include "platform/modal_seam.h"

#include <QDialog>
#include <QMessageBox>

#include <deque>
#include <functional>
#include <map>
#include <vector>

struct CRecordedBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

class CScriptedModal : public CModalHandler {
public:
    CScriptedModal();   // installs itself
    ~CScriptedModal() override;   // restores the previous handler

    QMessageBox::StandardButton MessageBox(const CMessageBoxRequest& request) override;
    int RunDialog(QDialog* dialog) override;
    bool BrowseFile(CFileBrowseRequest& request) override;
    QAction* PopupMenu(QMenu* menu, const QPoint& globalPos) override;

    // Answers for the next message boxes; when empty, the first of Ok, Yes
    // or the box's only button is pressed.
    std::deque<QMessageBox::StandardButton> boxAnswers;
    std::vector<CRecordedBox> boxes;

    // Called with each dialog run modally after it has been shown; returns
    // the dialog's result. Without one, the dialog is rejected.
    std::deque<std::function<int(QDialog*)>> dialogScripts;
    int dialogsRun = 0;

    // Browse answers: a result text (empty: cancelled).
    std::deque<QString> browseAnswers;
    std::vector<CFileBrowseRequest> browses;

    // Popup menus: the id (QAction::data) to choose, or -1 for none; the
    // menus seen are kept (their actions' enabled states) for checks.
    std::deque<int> menuChoices;
    struct CMenuSnapshot {
        std::vector<int> ids;
        std::vector<QString> texts;
        std::vector<bool> enabled;
        std::vector<bool> separators;
    };
    std::vector<CMenuSnapshot> menus;

private:
    CModalHandler* m_previous;
};

// Sets the edits of a dialog by control id and presses its OK button (id 1);
// returns the dialog's result.
int FillAndConfirm(QDialog* dialog, const std::map<int, QString>& fields);
