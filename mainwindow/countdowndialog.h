#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;

// Sets one playlist file's countdown: minutes, when it starts, or "Do not use" to remove it.
class CountdownDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountdownDialog)

public:
    // minutes is the file's countdown, 0 without one; presentationSeconds is proposed then.
    CountdownDialog(const QString &fileName, int minutes, int mode, int presentationSeconds, QWidget *parent);

    // The accepted choice: 0 minutes when "Do not use" was pressed.
    int minutes() const;
    int mode() const;

private:
    QSpinBox *m_minutes = nullptr;
    QComboBox *m_mode = nullptr;
    bool m_remove = false;
};
