#pragma once

#include "pdf/searchhit.h"

#include <QDialog>
#include <QList>

class PdfService;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

// The reader's text search: a field searched a moment after the operator stops typing, the hits
// with their context, and steps through them. It knows nothing of pages on screen: a chosen hit is
// reported (hitChosen), and whoever highlights the hits reads them after hitsChanged.
class SearchDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchDialog)
public:
    SearchDialog(PdfService *service, QWidget *parent);

    // Shows the dialog in front with the search text selected, ready to be typed over.
    void showForTyping();
    // A new document starts a new search; the empty text clears the old results.
    void clearText();
    // The document is gone, and so are its hits.
    void clearHits();
    QList<SearchHit> hits() const { return m_hits; }

Q_SIGNALS:
    void hitChosen(int page);
    void hitsChanged();
    void statusMessage(const QString &text, int timeout);
    // A message this dialog showed speaks of hits that are gone; whoever shows it clears it, unless
    // another message has taken its place.
    void statusWithdrawn(const QString &text);

private:
    void onSearchFinished(const QList<SearchHit> &hits, bool truncated);
    void stepHit(int delta);
    void showStatus(const QString &text);
    void withdrawStatus();

    PdfService *m_service;
    QLineEdit *m_field = nullptr;
    QListWidget *m_results = nullptr;
    QLabel *m_hitLabel = nullptr;
    QTimer *m_timer = nullptr;
    QList<SearchHit> m_hits;
    QString m_status;
};
