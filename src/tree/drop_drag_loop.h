// Runs the modal drag loop of a drag a tree starts. Tests put their own loop
// in its place to deliver the drag's events while the drag is running.
#pragma once

#include <Qt>

#include <functional>

class QDrag;

using CDragLoop = std::function<Qt::DropAction(QDrag* drag, Qt::DropActions actions)>;

Qt::DropAction RunDragLoop(QDrag* drag, Qt::DropActions actions);
// Null restores QDrag's own loop.
void SetDragLoop(CDragLoop loop);
