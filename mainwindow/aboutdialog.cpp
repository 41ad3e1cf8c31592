/*
 * Builds the About dialog and the viewer for the third-party notices, and finds the notices file
 * on disk. The button in the About dialog calls showNoticesDialog(), which asks noticesFilePath()
 * anew on every click and ends in either the viewer or a message box. The publisher's domain is
 * written once: site() builds on it and the details line shows it.
 */
#include "mainwindow/aboutdialog.h"

#include "version.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// These dialogs belong to the control window, so their texts are translated in that context.

namespace {

const char *const kPublicationYear = "2026";
const char *const kNoticesName = "THIRD-PARTY-NOTICES.txt";

// The parent owns the label, but the caller still has to add it to a layout. The object name is
// also what a style sheet selects it by, as the one for aboutName does.
QLabel *centred(const char *objectName, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

namespace publisher {

QString domain() {
    return QStringLiteral("korlami.example");
}

QString site() {
    return QStringLiteral("https://") + domain();
}

} // namespace publisher

QString noticesFilePath() {
    const QString overridden = qEnvironmentVariable("KORLAMI_NOTICES_FILE");
    if (!overridden.isEmpty())
        return overridden;
    // A macOS bundle keeps it in Resources, an installed tree one level up or, on Linux, in the
    // program's data folder, a build beside the binary.
    const QDir here(QCoreApplication::applicationDirPath());
    // The candidates are relative to the executable's folder, not to the working directory, so the
    // result does not depend on where the program was started from.
    const QString name = QLatin1String(kNoticesName);
    // KORLAMI_DATA_FROM_BINARY has to be a string literal, since it is joined with the "/" at
    // compile time.
    const QStringList candidates{QStringLiteral("../Resources/") + name, QStringLiteral("../") + name,
                                 QStringLiteral(KORLAMI_DATA_FROM_BINARY "/") + name, name};
    // The order decides when several copies exist: the first hit wins. cleanPath() then resolves
    // the "..", so "/opt/app/bin/../name" comes back as "/opt/app/name".
    for (const QString &candidate : candidates) {
        const QString path = here.filePath(candidate);
        if (QFileInfo::exists(path))
            return QDir::cleanPath(path);
    }
    return QString();
}

void showNoticesDialog(QWidget *parent) {
    const QString title = QCoreApplication::translate("MainWindow", "Third-party notices");
    const QString path = noticesFilePath();
    QFile file(path);
    // An override that names a missing or unreadable file fails in open() and gives the same
    // message as no file at all.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::information(
            parent, title,
            QCoreApplication::translate(
                "MainWindow", "The file THIRD-PARTY-NOTICES.txt was not found next to the application."),
            QMessageBox::Ok);
        return;
    }
    // The dialog can live on the stack because exec() returns only once it is closed; its child
    // widgets go with it.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("noticesDialog"));
    dialog.setWindowTitle(title);
    dialog.resize(760, 560);
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QPlainTextEdit(&dialog);
    text->setObjectName(QStringLiteral("noticesText"));
    text->setReadOnly(true);
    // Without wrapping and in a fixed-width font, the lines and columns of the text stay as they
    // are in the file.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(QString::fromUtf8(file.readAll()));
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // A Close button has the reject role, so rejected() is the signal it sends.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QCoreApplication::translate("MainWindow", "About KorlamiPDFpresenter"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(10);

    QLabel *logo = centred("aboutLogo", this);
    const QPixmap pixmap(QStringLiteral(":/logo.png"));
    // Without the logo resource the label stays empty; scaling a null pixmap would only log a
    // warning.
    if (!pixmap.isNull())
        logo->setPixmap(pixmap.scaledToWidth(220, Qt::SmoothTransformation));
    layout->addWidget(logo);

    QLabel *name = centred("aboutName", this);
    name->setText(QCoreApplication::translate("MainWindow", "KorlamiPDFpresenter"));
    name->setStyleSheet(QStringLiteral("QLabel#aboutName { font-size: 18pt; font-weight: 600; }"));
    layout->addWidget(name);

    QLabel *text = centred("aboutText", this);
    text->setText(QCoreApplication::translate(
        "MainWindow",
        "PDF reader and presentation system with a playlist, a presenter view and a countdown timer."));
    text->setWordWrap(true);
    // A wrapping label has no natural width of its own; the minimum keeps the text from becoming a
    // narrow column.
    text->setMinimumWidth(320);
    layout->addWidget(text);

    QLabel *details = centred("aboutDetails", this);
    const QString gap = QStringLiteral("  \u00B7  ");
    // The space at the end of the translated text separates it from the number, so a translation
    // has to keep it.
    details->setText(QCoreApplication::translate("MainWindow", "Version ") + QLatin1String(korlamiVersion) +
                     gap + QLatin1String(kPublicationYear) + gap + publisher::domain());
    layout->addWidget(details);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A button with the action role neither accepts nor rejects, so the About dialog stays open
    // behind the notices.
    QPushButton *notices = buttons->addButton(
        QCoreApplication::translate("MainWindow", "Third-party notices"), QDialogButtonBox::ActionRole);
    notices->setObjectName(QStringLiteral("aboutNotices"));
    connect(notices, &QPushButton::clicked, this, [this] { showNoticesDialog(parentWidget()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

AboutDialog::~AboutDialog() = default;
