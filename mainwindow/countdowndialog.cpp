/*
 * Asks for one playlist file's countdown minutes and start mode. The dialog stores nothing itself:
 * the constructor fills the fields from its arguments, and minutes() and mode() read the choice
 * back after it closes. Both OK and "Do not use" end in accept(), and only m_remove tells them
 * apart.
 */
#include "mainwindow/countdowndialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const int kPresetMinutes[] = {5, 10, 15, 20, 30, 40, 60};
}

CountdownDialog::CountdownDialog(const QString &fileName, int minutes, int mode, int presentationSeconds,
                                 QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("playlistTimeDialog"));
    setWindowTitle(tr("Countdown for file"));
    setModal(true);
    // Wide enough for the note to wrap into two lines instead of four.
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);

    auto *name = new QLabel(this);
    // A file name that looks like markup is shown literally.
    name->setTextFormat(Qt::PlainText);
    name->setText(fileName);
    name->setStyleSheet(QStringLiteral("font-weight:bold;"));
    layout->addWidget(name);

    m_minutes = new QSpinBox(this);
    m_minutes->setObjectName(QStringLiteral("playlistTimeMinutes"));
    // The range comes before the value, because setValue() clamps to the range in force, by
    // default 0 to 99.
    m_minutes->setRange(1, 600);
    m_minutes->setSuffix(tr(" min"));
    // Without a countdown the presentation time is rounded to the nearest minute: 1000 seconds
    // give 1030 / 60 = 17, and 20 seconds give 0, raised to 1.
    m_minutes->setValue(minutes > 0 ? minutes : std::clamp((presentationSeconds + 30) / 60, 1, 600));
    layout->addWidget(m_minutes);

    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("playlistTimeMode"));
    m_mode->addItem(tr("Start the countdown at once"), 0);
    m_mode->addItem(tr("Only set the time, I start it manually"), 1);
    m_mode->addItem(tr("Start it when I go to the second slide"), 2);
    // The index serves as the mode here, while mode() returns the item's data, so the items must
    // stay in the order 0, 1, 2. A mode outside that range takes the nearest end.
    m_mode->setCurrentIndex(std::clamp(mode, 0, 2));
    layout->addWidget(m_mode);

    auto *presets = new QHBoxLayout;
    for (int preset : kPresetMinutes) {
        auto *button = new QPushButton(QString::number(preset), this);
        button->setObjectName(QStringLiteral("playlistTimePreset%1").arg(preset));
        // A click on a preset leaves the keyboard focus where it was, so the number can still be
        // typed over.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, preset] { m_minutes->setValue(preset); });
        presets->addWidget(button);
    }
    layout->addLayout(presets);

    auto *note = new QLabel(tr("\"Do not use\" removes the countdown: the running timer is then not changed "
                               "when this file begins."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *disable = box->addButton(tr("Do not use"), QDialogButtonBox::ResetRole);
    disable->setObjectName(QStringLiteral("playlistTimeDisable"));
    disable->setEnabled(minutes > 0);
    // The reset role sends neither accepted() nor rejected(), so the handler closes the dialog
    // itself, with the flag set first for whoever reads minutes() once it closes.
    connect(disable, &QPushButton::clicked, this, [this] {
        m_remove = true;
        accept();
    });
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    m_minutes->setFocus();
    m_minutes->selectAll();
}

int CountdownDialog::minutes() const {
    return m_remove ? 0 : m_minutes->value();
}

int CountdownDialog::mode() const {
    // This still gives the combo box's choice after "Do not use"; a removal shows only in
    // minutes() being 0.
    return m_mode->currentData().toInt();
}
