#include "input/clickerdialog.h"

#include "input/inputrouter.h"
#include "settings/preferences.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <functional>

// The dialog is opened by the control window, so its texts are translated in that context.

namespace {

const QString separator = QStringLiteral("; ");

QString joined(const QList<QKeySequence> &sequences) {
    QStringList texts;
    for (const QKeySequence &sequence : sequences)
        texts.append(sequence.toString(QKeySequence::PortableText));
    return texts.join(separator);
}

// A capture field that takes one key combination. Qt 6.4's field records up to four and reports
// them only a second after the last key is let go; this one ends the recording with the first
// combination and reports it at once, so the next press is a capture of its own. It reports to its
// own callback: Qt's field announces the recorded sequence once more when it loses the focus,
// which through keySequenceChanged would add every captured key twice.
class SingleKeyCapture final : public QKeySequenceEdit {
public:
    using Captured = std::function<void(const QKeySequence &)>;
    SingleKeyCapture(Captured captured, QWidget *parent)
        : QKeySequenceEdit(parent)
        , m_captured(std::move(captured)) {}

    // A line edit asks for the width of 17 "x"; the prompt that Qt's catalogue puts in the field is
    // longer than that in several languages (German among them) and would be cut off. The field's
    // own frame from the style sheet comes around the prompt's.
    QSize sizeHint() const override {
        const auto *prompt = findChild<QLineEdit *>();
        if (!prompt)
            return QKeySequenceEdit::sizeHint();
        const QFontMetrics metrics = prompt->fontMetrics();
        QSize inner = prompt->sizeHint();
        inner.rwidth() += qMax(0, metrics.horizontalAdvance(prompt->placeholderText()) -
                                      17 * metrics.horizontalAdvance(QLatin1Char('x')));
        QStyleOptionFrame option;
        option.initFrom(this);
        return style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner, this);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        QKeySequenceEdit::keyPressEvent(event);
        const QKeySequence recorded = keySequence();
        if (recorded.isEmpty())
            return;
        // Putting the sequence back stops the recording.
        setKeySequence(recorded);
        m_captured(recorded);
    }

private:
    Captured m_captured;
};

// Appends the first combination of each capture to the field.
SingleKeyCapture::Captured appendTo(QLineEdit *field) {
    return [field](const QKeySequence &sequence) {
        const QString text = QKeySequence(sequence[0]).toString(QKeySequence::PortableText);
        field->setText(field->text().isEmpty() ? text : field->text() + separator + text);
    };
}

} // namespace

QString applyDialogBindings(InputRouter &router, const QMap<Action, QLineEdit *> &edits) {
    KeyBindings bindings = router.bindings();
    for (Action action : InputRouter::allActions()) {
        const QLineEdit *edit = edits.value(action);
        if (!edit)
            continue;
        QList<QKeySequence> sequences;
        const QStringList parts = edit->text().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            const QKeySequence sequence =
                QKeySequence::fromString(part.trimmed(), QKeySequence::PortableText);
            if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
                return QCoreApplication::translate("MainWindow", "Invalid key: %1").arg(part);
            sequences.append(sequence);
        }
        bindings.insert(action, sequences);
        router.setBindings(bindings);
    }
    return router.validateBindings();
}

ClickerDialog::ClickerDialog(InputRouter *router, QSettings *settings, QWidget *parent)
    : QDialog(parent)
    , m_router(router)
    , m_settings(settings) {
    setWindowTitle(QCoreApplication::translate("MainWindow", "Clicker and keyboard"));
    resize(780, 620);
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(
        QCoreApplication::translate(
            "MainWindow", "USB / Bluetooth keyboard clickers require no driver. Input works in both "
                          "application windows.\nGlobal input outside this application is not enabled. "
                          "Separate alternatives with semicolons."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *rows = new QWidget(scroll);
    auto *form = new QFormLayout(rows);
    for (Action action : InputRouter::allActions()) {
        auto *field = new QWidget(rows);
        auto *fieldLayout = new QHBoxLayout(field);
        fieldLayout->setContentsMargins(0, 0, 0, 0);
        auto *edit = new QLineEdit(field);
        auto *capture = new SingleKeyCapture(appendTo(edit), field);
        capture->setToolTip(
            QCoreApplication::translate("MainWindow", "Press a key or a clicker button to add it"));
        fieldLayout->addWidget(edit, 2);
        fieldLayout->addWidget(capture, 0);
        form->addRow(InputRouter::actionLabel(action), field);
        m_edits.insert(action, edit);
    }
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    fillFields();

    m_ignoreText = new QCheckBox(
        QCoreApplication::translate("MainWindow", "Ignore clicker shortcuts while typing"), this);
    m_ignoreText->setChecked(router->ignoreText());
    layout->addWidget(m_ignoreText);
    // For remotes whose laser button is a key held down while pointing.
    m_pointerWhileHeld = new QCheckBox(
        QCoreApplication::translate("MainWindow", "Laser pointer and spotlight only while their key is held"),
        this);
    m_pointerWhileHeld->setObjectName(QStringLiteral("pointerWhileHeld"));
    m_pointerWhileHeld->setChecked(prefs::pointerWhileHeld.read(*settings));
    layout->addWidget(m_pointerWhileHeld);

    auto *debounceRow = new QHBoxLayout;
    debounceRow->addWidget(new QLabel(
        QCoreApplication::translate(
            "MainWindow",
            "Minimum interval for repeated identical key presses (auto-repeat is always blocked):"),
        this));
    m_debounce = new QSpinBox(this);
    m_debounce->setRange(prefs::inputDebounceMs.minimum(), prefs::inputDebounceMs.maximum());
    m_debounce->setSuffix(QCoreApplication::translate("MainWindow", " ms"));
    m_debounce->setValue(router->debounceMs());
    debounceRow->addWidget(m_debounce);
    debounceRow->addStretch(1);
    layout->addLayout(debounceRow);

    m_testMode = new QCheckBox(
        QCoreApplication::translate("MainWindow", "Test mode: capture input here without performing actions"),
        this);
    layout->addWidget(m_testMode);
    m_lastInput = new QLabel(QCoreApplication::translate("MainWindow", "Last input: none"), this);
    layout->addWidget(m_lastInput);

    m_rollBack = router->bindings();

    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    layout->addWidget(buttons);

    connect(router, &InputRouter::observed, this, [this](const QString &key, const QString &action) {
        m_lastInput->setText(
            QCoreApplication::translate("MainWindow", "Captured: %1 -> %2").arg(key, action));
    });
    connect(m_testMode, &QCheckBox::toggled, this, &ClickerDialog::setTestMode);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &ClickerDialog::restoreDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &ClickerDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ClickerDialog::~ClickerDialog() {
    // A dialog destroyed without being closed must not leave the router testing.
    m_router->setTestMode(false);
}

void ClickerDialog::done(int result) {
    if (result != Accepted)
        m_router->setBindings(m_rollBack);
    m_router->setTestMode(false);
    QDialog::done(result);
}

void ClickerDialog::fillFields() {
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setText(joined(m_router->bindings().value(it.key())));
}

void ClickerDialog::setTestMode(bool on) {
    if (!on) {
        m_router->setTestMode(false);
        return;
    }
    const QString error = applyDialogBindings(*m_router, m_edits);
    if (!error.isEmpty()) {
        m_router->setBindings(m_rollBack);
        warn(error);
        m_testMode->setChecked(false);
        return;
    }
    // Keys pressed now must reach the router, not a binding or capture field.
    m_testMode->setFocus(Qt::OtherFocusReason);
    m_router->setTestMode(true);
}

void ClickerDialog::restoreDefaults() {
    m_router->restoreDefaults();
    fillFields();
    m_ignoreText->setChecked(prefs::inputIgnoreText.fallback());
    m_debounce->setValue(prefs::inputDebounceMs.fallback());
    m_pointerWhileHeld->setChecked(prefs::pointerWhileHeld.fallback());
}

void ClickerDialog::save() {
    const QString error = applyDialogBindings(*m_router, m_edits);
    if (!error.isEmpty()) {
        warn(error);
        return;
    }
    m_router->setIgnoreText(m_ignoreText->isChecked());
    m_router->setDebounceMs(m_debounce->value());
    m_router->saveBindings(*m_settings);
    prefs::pointerWhileHeld.write(*m_settings, m_pointerWhileHeld->isChecked());
    accept();
}

void ClickerDialog::warn(const QString &message) {
    QMessageBox::warning(this, QCoreApplication::translate("MainWindow", "Key mapping"), message,
                         QMessageBox::Ok);
}
