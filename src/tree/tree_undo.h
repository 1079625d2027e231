// One step of a library window's undo stack: an edit of its trees, undone
// and redone as a read-modify-write of each tree file it touched, saved like
// the edit itself. A step finds its items again by their places and checks
// that they, and its files, are as the step left them; otherwise it is
// refused with a message and taken off the stack, never applied to
// something else. A library that is locked by another editor refuses it
// for the moment only: the step stays.
#pragma once

#include "tree/tree_step.h"

#include <QUndoCommand>

#include <vector>

class QUndoStack;

enum class CStepOutcome {
    Done,
    Refused, // the items or files changed meanwhile, or a window is closed
    Busy,    // a library could not be locked now, or the user stopped the step
    Failed   // a tree file could not be saved or a file moved (the user has been told): the step stays
};

// What a step taken off the list had changed, which stays in the library:
// an earlier step it changed cannot be undone either, and says why.
struct CDroppedStep {
    QString text;
    bool undo = true; // it could not be undone (else redone)
    std::vector<CDroskTreeNode> nodes;
    std::vector<std::string> files;
};

class CTreeUndoStep : public QUndoCommand {
public:
    CTreeUndoStep(const QString& text, std::vector<CStepGroup> groups);

    // Called by the stack. The push's redo does nothing (the edit is made);
    // a stack driven past UndoTreeStep applies the step here, and a refused
    // step then leaves the stack.
    void undo() override;
    void redo() override;

    // Undoes (or redoes) the step now; a refusal is told to the user. A
    // refusal caused by one of the dropped steps names that step.
    CStepOutcome Apply(bool undo, const std::vector<CDroppedStep>* dropped = nullptr);
    // What the step changed, once it is dropped.
    CDroppedStep Dropped(bool undo) const;

    const std::vector<CStepGroup>& Groups() const { return m_groups; }
    // The step was applied by Apply: the stack's next call only moves on.
    void MarkApplied() { m_bApplied = true; }

private:
    void Called(bool undo);

    std::vector<CStepGroup> m_groups;
    // The stack's next call of undo() or redo() finds the work done.
    bool m_bApplied = true;
};

// The next undo or redo of the stack, checked first; 1 when it was made.
int UndoTreeStep(QUndoStack* stack);
int RedoTreeStep(QUndoStack* stack);
