// The base of the module's dialogs: OnInitDialog runs once each time the
// dialog is shown, after its controls exist and before the user sees it, as
// the dialog framework's initialisation does.
#pragma once

#include <QDialog>

class CModuleDialog : public QDialog {
    Q_OBJECT
public:
    explicit CModuleDialog(QWidget* parent = nullptr);
    ~CModuleDialog() override;

protected:
    virtual void OnInitDialog() = 0;

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool m_bInitialized = false;
};
