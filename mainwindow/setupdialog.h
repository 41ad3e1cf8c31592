#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;

// The settings an operator adjusts before or during an event: the output display, the scaling on
// it, the page transition, the countdown start and the playlist options. There is no OK step:
// every control stores its preference the moment it changes and announces the change, so a
// visible output follows at once. Built once and only shown and hidden afterwards.
class SetupDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetupDialog)
public:
    // Sets every control from settings without storing anything; settings must outlive the dialog.
    SetupDialog(QSettings *settings, QWidget *parent = nullptr);
    ~SetupDialog() override;

    // Filled and relabelled by the owner from the screens; picking an item stores its data, the
    // screen identity, as the preferred output display.
    QComboBox *displayChoice() const { return m_displayChoice; }
    QPushButton *outputToggle() const { return m_outputToggle; }
    QLabel *screenInfo() const { return m_screenInfo; }

    bool fitWidth() const;
    int transitionEffect() const;
    int transitionMs() const;
    bool autoStartTimer() const;
    bool manualAdvance() const;
    bool openPlaylistAtEnd() const;
    bool holdNext() const;
    bool hidePlaylistOnStart() const;

    // Stores the shown transition (a stored value out of range comes back clamped) and announces
    // it, so the canvases start with the stored effect. Called once after the owner has connected.
    void applyTransition();

Q_SIGNALS:
    // "output/display" has just been set from the chooser.
    void displayChosen();
    void outputToggled(bool on);
    void fitWidthChanged(bool on);
    void transitionChanged(int effect, int milliseconds);
    void autoStartTimerChanged(bool on);
    void manualAdvanceChanged(bool on);
    void openPlaylistAtEndChanged(bool on);
    void holdNextChanged(bool on);
    void hidePlaylistOnStartChanged(bool on);

private:
    QSettings *m_settings;
    QLabel *m_screenInfo = nullptr;
    QComboBox *m_displayChoice = nullptr;
    QPushButton *m_outputToggle = nullptr;
    QComboBox *m_scaling = nullptr;
    QComboBox *m_effect = nullptr;
    QSpinBox *m_duration = nullptr;
    QCheckBox *m_autoStart = nullptr;
    QCheckBox *m_manualAdvance = nullptr;
    QCheckBox *m_openAtEnd = nullptr;
    QCheckBox *m_holdNext = nullptr;
    QCheckBox *m_hideOnStart = nullptr;
};
