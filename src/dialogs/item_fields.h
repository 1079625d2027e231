// The edit fields of item symbols and types as every dialog that takes them
// handles them: limited in length while typing, shown whole when a value
// comes too long, refused on OK until shortened, and checked by the rules of
// item_rules.h.
#pragma once

#include <string>

class QLineEdit;
class QWidget;

// Limits typing to limit characters; once a value that came too long is
// shortened, the limit holds again.
void LimitItemField(QLineEdit* edit, int limit);
// Sets the text whole, even beyond the limit, so that a value too long is
// shown as it came and refused on OK instead of being cut silently.
void SetLimitedText(QLineEdit* edit, const std::string& text, int limit);
// False, after the message with the field's caption and with the focus on
// the field, when the symbol or the type is longer than its limit.
bool CheckItemFieldLengths(QWidget* dialog, QLineEdit* symbol, QLineEdit* type);
// The edit's text, trimmed, written back into the edit and returned.
std::string TrimInto(QLineEdit* edit);
// The rule of descriptions, symbols and the like: trimmed into field, and no
// leading double quote (else the message with caption, and 0).
int CheckFirstCharacter(QWidget* dialog, QLineEdit* edit, std::string& field, const char* caption);
// The symbols pick list for the symbol field, and for the type field the
// types of symbol; a name picked goes into the field.
void BrowseSymbol(QWidget* dialog, QLineEdit* symbol);
void BrowseType(QWidget* dialog, const std::string& symbol, QLineEdit* type);
