/*
 * Lays out the setup controls in sections from top to bottom, gives them their stored values and
 * then connects the ones that write back. The constructor does nearly all the work in that order:
 * create, fill from the preferences, align the labels, connect. From then on a change goes from
 * the control's signal to the preference and, where others must react, on to a signal of the
 * dialog. The display choosers, the two output buttons, the screen summary and the countdown
 * option get no connection here; they are only created and handed out through the accessors.
 */
#include "mainwindow/setupdialog.h"

#include "presentation/pagecanvas.h"
#include "settings/preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

// The dialog belongs to the control window, so its texts are translated in that context.

namespace {

// The label belongs to parent, but the caller still has to put it into a layout. The font is
// copied, made bold and set back, because a widget's font cannot be changed in place.
QLabel *heading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The check state is set before the caller can connect anything to the box, so showing a stored
// value never counts as a change by the operator. The parent given must be the widget whose layout
// takes the box: the dialog or the playlist group.
QCheckBox *option(const char *objectName, const QString &text, const QString &toolTip, bool checked,
                  QWidget *parent) {
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(objectName));
    box->setToolTip(toolTip);
    box->setChecked(checked);
    return box;
}

} // namespace

SetupDialog::SetupDialog(QSettings *settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings) {
    setObjectName(QStringLiteral("setupDialog"));
    setWindowTitle(QCoreApplication::translate("MainWindow", "Setup"));
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(heading(QCoreApplication::translate("MainWindow", "External screen"), this));
    m_screenInfo = new QLabel(this);
    m_screenInfo->setObjectName(QStringLiteral("setupScreenInfo"));
    m_screenInfo->setWordWrap(true);
    // Text set here is read as markup even when it looks plain, so whoever fills the label must
    // escape characters such as < and & in names.
    m_screenInfo->setTextFormat(Qt::RichText);
    layout->addWidget(m_screenInfo);

    auto *screenForm = new QFormLayout;
    m_displayChoice = new QComboBox(this);
    m_displayChoice->setObjectName(QStringLiteral("displayChoice"));
    screenForm->addRow(QCoreApplication::translate("MainWindow", "Display"), m_displayChoice);
    m_outputToggle = new QPushButton(QCoreApplication::translate("MainWindow", "External screen OFF"), this);
    // The application's style sheet finds the button by this name and colours it while it is
    // checked, so the name and the checkable state below are both needed for that look.
    m_outputToggle->setObjectName(QStringLiteral("outputToggle"));
    m_outputToggle->setCheckable(true);
    screenForm->addRow(QCoreApplication::translate("MainWindow", "Output"), m_outputToggle);
    m_scaling = new QComboBox(this);
    m_scaling->addItems({QCoreApplication::translate("MainWindow", "Fit page (preserve all content)"),
                         QCoreApplication::translate("MainWindow", "Fit width (may crop vertically)")});
    // The index stands for the preference: 0 is fit page, 1 is fit width. The order of the two
    // items above and the test in the change handler below must stay in step with it.
    m_scaling->setCurrentIndex(prefs::outputFitWidth.read(*settings) ? 1 : 0);
    screenForm->addRow(QCoreApplication::translate("MainWindow", "Scaling"), m_scaling);
    layout->addLayout(screenForm);

    layout->addWidget(heading(QCoreApplication::translate("MainWindow", "Stage display"), this));
    auto *stageForm = new QFormLayout;
    m_stageChoice = new QComboBox(this);
    m_stageChoice->setObjectName(QStringLiteral("stageDisplayChoice"));
    stageForm->addRow(QCoreApplication::translate("MainWindow", "Display"), m_stageChoice);
    m_stageToggle = new QPushButton(QCoreApplication::translate("MainWindow", "Stage display OFF"), this);
    m_stageToggle->setObjectName(QStringLiteral("stageToggle"));
    m_stageToggle->setCheckable(true);
    stageForm->addRow(QCoreApplication::translate("MainWindow", "Stage"), m_stageToggle);
    layout->addLayout(stageForm);

    layout->addWidget(heading(QCoreApplication::translate("MainWindow", "Page transition"), this));
    auto *transitionForm = new QFormLayout;
    m_effect = new QComboBox(this);
    m_effect->addItems(PageCanvas::transitionNames());
    // The names must be in the list first, because the last index limits the stored value. With
    // four names, for example, a stored 9 selects index 3 and a stored -2 selects index 0.
    m_effect->setCurrentIndex(qBound(0, prefs::transitionEffect.read(*settings), m_effect->count() - 1));
    transitionForm->addRow(QCoreApplication::translate("MainWindow", "Effect"), m_effect);
    m_duration = new QSpinBox(this);
    // The range has to come before the value: a spin box starts with 0 to 99 and clamps what it is
    // given, so a stored 300 set first would end up as 99.
    m_duration->setRange(prefs::transitionMs.minimum(), prefs::transitionMs.maximum());
    m_duration->setSingleStep(50);
    m_duration->setSuffix(QCoreApplication::translate("MainWindow", " ms"));
    m_duration->setValue(prefs::transitionMs.read(*settings));
    transitionForm->addRow(QCoreApplication::translate("MainWindow", "Duration"), m_duration);
    layout->addLayout(transitionForm);

    layout->addWidget(heading(QCoreApplication::translate("MainWindow", "Timer"), this));
    m_autoStart =
        new QCheckBox(QCoreApplication::translate("MainWindow", "Start timer when output opens"), this);
    m_autoStart->setChecked(prefs::timerAutoStart.read(*settings));
    layout->addWidget(m_autoStart);
    // The preference is only read here to set the box. Unlike the boxes passed to store below,
    // this one gets no handler that writes it, so a toggle must be handled by the user of
    // outputCountdownOption().
    m_outputCountdown = option(
        "outputCountdownOption",
        QCoreApplication::translate("MainWindow", "Show a small countdown on the output"),
        QCoreApplication::translate("MainWindow", "The audience sees the countdown in the bottom right "
                                                  "corner of the slide, never during blackout."),
        prefs::outputCountdown.read(*settings), this);
    layout->addWidget(m_outputCountdown);

    auto *playlist = new QGroupBox(QCoreApplication::translate("MainWindow", "Playlist"), this);
    // The style sheet draws the frame and title of this group by its name; renaming it here alone
    // would bring back the plain group box.
    playlist->setObjectName(QStringLiteral("playlistSettings"));
    auto *playlistLayout = new QVBoxLayout(playlist);
    playlistLayout->setSpacing(4);
    m_manualAdvance =
        option("manualNextFileOption",
               QCoreApplication::translate("MainWindow",
                                           "Do not continue with the next file by itself (switch manually)"),
               QCoreApplication::translate(
                   "MainWindow", "On the last slide Next stays there; use the Next file button to continue."),
               prefs::playlistManualAdvance.read(*settings), playlist);
    m_openAtEnd =
        option("openPlaylistAtEndOption",
               QCoreApplication::translate("MainWindow", "Open the playlist on the last slide of a file"),
               QString(), prefs::playlistOpenAtEnd.read(*settings), playlist);
    m_holdNext =
        option("holdNextOption",
               QCoreApplication::translate("MainWindow", "Hold Next (about 3 s) to switch to the next file"),
               QCoreApplication::translate(
                   "MainWindow",
                   "Holding the Next key, clicker button or on-screen button shows a progress bar; after "
                   "3 s the playlist moves to the next file. With this on, a short Next press acts when "
                   "the key is released."),
               prefs::playlistHoldNext.read(*settings), playlist);
    m_hideOnStart = option("hidePlaylistOnStartOption",
                           QCoreApplication::translate("MainWindow", "Hide the playlist when a file starts"),
                           QString(), prefs::playlistHideOnStart.read(*settings), playlist);
    // This list sets the order on screen, and a new option must be added to it as well as to the
    // store calls below.
    for (QCheckBox *box : {m_manualAdvance, m_openAtEnd, m_holdNext, m_hideOnStart})
        playlistLayout->addWidget(box);
    layout->addWidget(playlist);
    layout->addStretch(1);

    // The forms line up their fields, as if they were one.
    QList<QWidget *> labels;
    // Each row of these forms must have a label: a row that spans both columns has no item in the
    // label role, and the call on it would go through a null pointer.
    for (QFormLayout *form : {screenForm, stageForm, transitionForm})
        for (int row = 0; row < form->rowCount(); ++row)
            labels.append(form->itemAt(row, QFormLayout::LabelRole)->widget());
    int labelWidth = 0;
    for (QWidget *label : std::as_const(labels))
        labelWidth = qMax(labelWidth, label->sizeHint().width());
    // The widest label sets the column for all three forms: with hints of 40, 62 and 55 pixels,
    // each label gets at least 62. It is a minimum, so a label may still grow.
    for (QWidget *label : std::as_const(labels))
        label->setMinimumWidth(labelWidth);

    // Connected only now, so that setting the stored values above wrote nothing back.
    connect(m_scaling, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool on = index == 1;
        // Stored before the signal goes out, so a receiver that reads the preference already finds
        // the new value.
        prefs::outputFitWidth.write(*m_settings, on);
        Q_EMIT fitWidthChanged(on);
    });
    connect(m_effect, &QComboBox::currentIndexChanged, this, &SetupDialog::applyTransition);
    connect(m_duration, &QSpinBox::valueChanged, this, &SetupDialog::applyTransition);
    const auto store = [this](QCheckBox *box, const Preference<bool> &preference) {
        // The lambda keeps a reference to the preference, not a copy, so only objects that outlive
        // the dialog may be passed, never a temporary. A toggle made by code is stored just like a
        // click.
        connect(box, &QCheckBox::toggled, this,
                [this, &preference](bool on) { preference.write(*m_settings, on); });
    };
    store(m_autoStart, prefs::timerAutoStart);
    store(m_manualAdvance, prefs::playlistManualAdvance);
    store(m_openAtEnd, prefs::playlistOpenAtEnd);
    store(m_holdNext, prefs::playlistHoldNext);
    store(m_hideOnStart, prefs::playlistHideOnStart);
    // Connected after the store, so that a reaction reads the new value.
    connect(m_manualAdvance, &QCheckBox::toggled, this, &SetupDialog::manualAdvanceChanged);
}

SetupDialog::~SetupDialog() = default;

// The list index is cast straight to the enum, so the names from PageCanvas::transitionNames()
// must stand in the order of the enum's values.
PageCanvas::Transition SetupDialog::transitionEffect() const {
    return PageCanvas::Transition(m_effect->currentIndex());
}

int SetupDialog::transitionMs() const {
    return m_duration->value();
}

// Both the effect and the duration lead here, and the new value their signals carry is dropped:
// the two controls are read again instead. So each change writes both preferences and announces
// the complete pair, and a receiver never has to remember the other half.
void SetupDialog::applyTransition() {
    prefs::transitionEffect.write(*m_settings, transitionEffect());
    prefs::transitionMs.write(*m_settings, transitionMs());
    Q_EMIT transitionChanged(transitionEffect(), transitionMs());
}
