// A short note for the user on the status line of the window a widget is
// in, for what needs no question (a key that does nothing where it is).
#pragma once

class QString;
class QWidget;

// False when the window has no status line.
bool ShowOnStatusLine(QWidget* widget, const QString& text);
