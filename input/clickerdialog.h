#pragma once

#include "input/action.h"

#include <QDialog>
#include <QMap>
#include <QString>

class InputRouter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSettings;
class QSpinBox;

// Writes the texts of the binding fields into the router's live table and validates it. Each field
// holds PortableText key sequences separated by semicolons. The first part that names no key stops
// the walk with "Invalid key: <the part as typed>"; actions walked before it keep their new keys,
// so a caller that must not keep them restores its own copy. Empty on success.
QString applyDialogBindings(InputRouter &router, const QMap<Action, QLineEdit *> &edits);

// Edits the key bindings of every action, with a capture field per action that appends the next
// key or clicker button pressed, the router's two filters, and a test mode that reports what each
// press would do without doing it. Changes reach the router as they are tried; Save keeps and
// stores them, anything else puts back the table the dialog opened with. Test mode never outlives
// the dialog.
class ClickerDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickerDialog)
public:
    // router and settings must outlive the dialog.
    ClickerDialog(InputRouter *router, QSettings *settings, QWidget *parent = nullptr);
    ~ClickerDialog() override;

    QLineEdit *bindingsField(Action action) const { return m_edits.value(action); }
    QCheckBox *ignoreTextBox() const { return m_ignoreText; }
    QSpinBox *debounceBox() const { return m_debounce; }
    QCheckBox *testModeBox() const { return m_testMode; }
    QCheckBox *pointerWhileHeldBox() const { return m_pointerWhileHeld; }
    QLabel *lastInputLabel() const { return m_lastInput; }

    void done(int result) override;

private:
    void fillFields();
    void setTestMode(bool on);
    void restoreDefaults();
    void save();
    void warn(const QString &message);

    InputRouter *m_router;
    QSettings *m_settings;
    QMap<Action, QLineEdit *> m_edits;
    KeyBindings m_rollBack;
    QCheckBox *m_ignoreText = nullptr;
    QSpinBox *m_debounce = nullptr;
    QCheckBox *m_testMode = nullptr;
    QCheckBox *m_pointerWhileHeld = nullptr;
    QLabel *m_lastInput = nullptr;
};
