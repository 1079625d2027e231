/*
 * Handles the symbol and type edits for the dialogs that hold them. A value set by code may exceed
 * the limit, since the edit's maximum length is raised to fit it and shrinks back as the user
 * shortens the text. CheckItemFieldLengths then stops OK while a field is still too long. The
 * browse functions put a picked name into the field through the same SetLimitedText.
 */
#include "dialogs/item_fields.h"

#include "dialogs/item_rules.h"
#include "dialogs/symbols_dlg.h"
#include "platform/modal_seam.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>

namespace {

// Free functions have no tr() of their own, so their texts are looked up in the CPIDRenameDlg
// context.
QString Tr(const char* text) {
    return QCoreApplication::translate("CPIDRenameDlg", text);
}

} // namespace

void LimitItemField(QLineEdit* edit, int limit) {
    edit->setMaxLength(limit);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, limit](const QString& text) {
        // The maximum follows the text down, never below limit: with limit 3, "ABCDE" allows 5,
        // "ABCD" allows 4, and from "ABC" on it stays 3.
        edit->setMaxLength(std::max<int>(limit, text.size()));
    });
}

void SetLimitedText(QLineEdit* edit, const std::string& text, int limit) {
    const QString value = QString::fromStdString(text);
    // Must come before setText, which cuts the text at the current maximum.
    edit->setMaxLength(std::max<int>(limit, value.size()));
    edit->setText(value);
}

bool CheckItemFieldLengths(QWidget* dialog, QLineEdit* symbol, QLineEdit* type) {
    struct {
        QLineEdit* edit;
        int limit;
        const char* text;
        const char* caption;
    } const limits[] = {
        {symbol, kMaxSymbolLength, "The item symbol can have at most %1 characters. Please shorten it.",
         "Error - Symbol"},
        {type, kMaxTypeLength, "The item type can have at most %1 characters. Please shorten it.",
         "Error - Type"},
    };
    for (const auto& limit : limits) {
        if (limit.edit->text().size() > limit.limit) {
            ZaMessageBox(dialog, Tr(limit.text).arg(limit.limit), Tr(limit.caption), QMessageBox::Critical);
            limit.edit->setFocus();
            limit.edit->selectAll();
            return false;
        }
    }
    return true;
}

std::string TrimInto(QLineEdit* edit) {
    const std::string trimmed = TrimWhiteSpace(edit->text().toStdString());
    edit->setText(QString::fromStdString(trimmed));
    return trimmed;
}

int CheckFirstCharacter(QWidget* dialog, QLineEdit* edit, std::string& field, const char* caption) {
    // The caller's field receives the trimmed text even when the check then refuses it.
    field = TrimInto(edit);
    if (StartsWithDoubleQuote(field)) {
        ZaMessageBox(dialog, Tr("\" can't be the first character."), Tr(caption), QMessageBox::Critical);
        return 0;
    }
    return 1;
}

void BrowseSymbol(QWidget* dialog, QLineEdit* symbol) {
    CPIDSymbolsDlg pick(CPIDSymbolsDlg::MODE_SYMBOLS, nullptr, dialog);
    if (ZaDoModal(&pick) == QDialog::Accepted)
        SetLimitedText(symbol, pick.m_strResult, kMaxSymbolLength);
}

void BrowseType(QWidget* dialog, const std::string& symbol, QLineEdit* type) {
    CPIDSymbolsDlg pick(CPIDSymbolsDlg::MODE_TYPES, symbol.c_str(), dialog);
    if (ZaDoModal(&pick) == QDialog::Accepted)
        SetLimitedText(type, pick.m_strResult, kMaxTypeLength);
}
