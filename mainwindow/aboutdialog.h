#pragma once

#include <QDialog>
#include <QString>

class QWidget;

// Where the program comes from: the publisher's web address, shown and opened from the About
// dialog and the header logo.
namespace publisher {
QString domain();
QString site();
} // namespace publisher

// The notices file to show: "KORLAMI_NOTICES_FILE" when set, unchecked; else the first of the
// installed locations beside the executable that exists; empty when there is none.
QString noticesFilePath();

// Shows the notices file in a modal viewer, or says that it is missing.
void showNoticesDialog(QWidget *parent);

// The program's name, purpose, version and publisher, with a button that opens the notices.
class AboutDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutDialog)
public:
    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;
};
