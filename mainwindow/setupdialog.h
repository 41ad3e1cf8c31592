#pragma once

#include "presentation/pagecanvas.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;

// The settings an operator adjusts before or during an event: the output display, the scaling on
// it, the stage display, the page transition, the countdown start and the playlist options. There is no OK
// step: every control stores its preference the moment it changes, and the changes that a visible output must
// follow at once are announced. Built once and only shown and hidden afterwards.
class SetupDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetupDialog)
public:
    // Sets every control from settings without storing anything; settings must outlive the dialog.
    SetupDialog(QSettings *settings, QWidget *parent = nullptr);
    ~SetupDialog() override;

    // The display chooser, the output button and the display summary belong to the output
    // controls, which fill them from the screens, store the chosen display and run the output.
    QComboBox *displayChoice() const { return m_displayChoice; }
    QPushButton *outputToggle() const { return m_outputToggle; }
    QLabel *screenInfo() const { return m_screenInfo; }
    // The same for the stage display, run by the stage display's controls, and the switch of the
    // countdown on the output, which keeps its own preference.
    QComboBox *stageDisplayChoice() const { return m_stageChoice; }
    QPushButton *stageToggle() const { return m_stageToggle; }
    QCheckBox *outputCountdownOption() const { return m_outputCountdown; }

    PageCanvas::Transition transitionEffect() const;
    int transitionMs() const;

    // Stores the shown transition (a stored value out of range comes back clamped) and announces
    // it, so the canvases start with the stored effect. Called once after the owner has connected.
    void applyTransition();

Q_SIGNALS:
    void fitWidthChanged(bool on);
    void transitionChanged(PageCanvas::Transition effect, int milliseconds);
    // The other options are read from the preferences where they act; this one also changes what
    // the presenter view shows at the end of a file.
    void manualAdvanceChanged(bool on);

private:
    QSettings *m_settings;
    QLabel *m_screenInfo = nullptr;
    QComboBox *m_displayChoice = nullptr;
    QPushButton *m_outputToggle = nullptr;
    QComboBox *m_scaling = nullptr;
    QComboBox *m_stageChoice = nullptr;
    QPushButton *m_stageToggle = nullptr;
    QCheckBox *m_outputCountdown = nullptr;
    QComboBox *m_effect = nullptr;
    QSpinBox *m_duration = nullptr;
    QCheckBox *m_autoStart = nullptr;
    QCheckBox *m_manualAdvance = nullptr;
    QCheckBox *m_openAtEnd = nullptr;
    QCheckBox *m_holdNext = nullptr;
    QCheckBox *m_hideOnStart = nullptr;
};
