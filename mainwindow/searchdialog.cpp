#include "mainwindow/searchdialog.h"

#include "pdf/pdfservice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// The page text the engine gives holds code points that no font draws and that the list would show
// as boxes: U+FFFE where a word is hyphenated at the end of a line ("environ\uFFFEments"; the
// word is shown whole, as it reads), other noncharacters, control characters, soft hyphens and the
// private-use code points of symbol fonts. White space stays for simplified() to even out.
QString readable(const QString &context) {
    QString out;
    out.reserve(context.size());
    for (qsizetype i = 0; i < context.size(); ++i) {
        char32_t code = context.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < context.size() && context.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(context.at(i), context.at(i + 1));
            length = 2;
        }
        const QChar::Category category = QChar::category(code);
        const bool drawn =
            QChar::isSpace(code) ||
            !(QChar::isNonCharacter(code) || code == QChar::SoftHyphen || category == QChar::Other_Control ||
              category == QChar::Other_PrivateUse || category == QChar::Other_Surrogate);
        if (drawn)
            out += QStringView(context).mid(i, length);
        i += length - 1;
    }
    return out;
}

// The first count characters, without half of a surrogate pair at the cut.
QString leftWhole(const QString &text, qsizetype count) {
    QString out = text.left(count);
    if (out.size() < text.size() && !out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

} // namespace

SearchDialog::SearchDialog(PdfService *service, QWidget *parent)
    : QDialog(parent)
    , m_service(service) {
    setObjectName(QStringLiteral("searchDialog"));
    setWindowTitle(tr("Search"));
    resize(420, 480);
    auto *layout = new QVBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(tr("Search text..."));
    m_field->setClearButtonEnabled(true);
    layout->addWidget(m_field);
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("searchResults"));
    layout->addWidget(m_results, 1);
    auto *steps = new QHBoxLayout;
    auto *previous = new QPushButton(tr("Previous hit"), this);
    previous->setObjectName(QStringLiteral("previousHit"));
    auto *next = new QPushButton(tr("Next hit"), this);
    next->setObjectName(QStringLiteral("nextHit"));
    next->setDefault(true);
    m_hitLabel = new QLabel(this);
    m_hitLabel->setObjectName(QStringLiteral("hitLabel"));
    steps->addWidget(previous);
    steps->addWidget(next);
    steps->addStretch(1);
    steps->addWidget(m_hitLabel);
    layout->addLayout(steps);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(300);
    connect(m_field, &QLineEdit::textChanged, m_timer, qOverload<>(&QTimer::start));
    // Return in the field steps to the next hit, as in any find bar.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { stepHit(+1); });
    // An empty field only clears the hits: nothing was searched, there is nothing to count.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_field->text().isEmpty())
            showStatus(tr("Searching..."));
        m_service->search(m_field->text());
    });
    connect(m_service, &PdfService::searchFinished, this, &SearchDialog::onSearchFinished);
    connect(m_results, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= m_hits.size())
            return;
        m_hitLabel->setText(tr("%1 of %2").arg(row + 1).arg(m_hits.size()));
        Q_EMIT hitChosen(m_hits.at(row).page);
    });
    connect(previous, &QPushButton::clicked, this, [this] { stepHit(-1); });
    connect(next, &QPushButton::clicked, this, [this] { stepHit(+1); });
}

void SearchDialog::showForTyping() {
    show();
    raise();
    activateWindow();
    m_field->setFocus();
    m_field->selectAll();
}

void SearchDialog::clearText() {
    m_field->clear();
}

void SearchDialog::clearHits() {
    m_hits.clear();
    m_results->clear();
    m_hitLabel->clear();
    withdrawStatus();
}

// The search's messages stay until the next one: the count describes the hits on the list.
void SearchDialog::showStatus(const QString &text) {
    m_status = text;
    Q_EMIT statusMessage(text, 0);
}

void SearchDialog::withdrawStatus() {
    if (!m_status.isEmpty())
        Q_EMIT statusWithdrawn(std::exchange(m_status, QString()));
}

void SearchDialog::onSearchFinished(const QList<SearchHit> &hits, bool truncated) {
    m_hits = hits;
    {
        const QSignalBlocker block(m_results);
        m_results->clear();
        QStringList rows;
        rows.reserve(hits.size());
        for (const SearchHit &hit : hits)
            rows.append(
                tr("Page %1: %2").arg(hit.page + 1).arg(leftWhole(readable(hit.context).simplified(), 120)));
        m_results->addItems(rows);
    }
    m_hitLabel->clear();
    if (m_field->text().isEmpty())
        withdrawStatus();
    else
        showStatus(tr("%1 search results%2")
                       .arg(hits.size())
                       .arg(truncated ? tr(" (limit reached; refine search)") : QString()));
    Q_EMIT hitsChanged();
}

void SearchDialog::stepHit(int delta) {
    const int count = m_results->count();
    if (count == 0)
        return;
    const int row = m_results->currentRow();
    m_results->setCurrentRow(row < 0 ? (delta > 0 ? 0 : count - 1) : (row + delta + count) % count);
}
