/*
 * Takes pages live and remembers one place, a document with a page, to return to. Pages of the
 * open file go straight to the show; back(), bookmarks and other files go through reach(), which
 * asks the file switch when the document is not the open one.
 */
#include "overview/pagejumps.h"

#include "pdf/pdfservice.h"
#include "presentation/show.h"

#include <QFileInfo>

PageJumps::PageJumps(PdfService *service, Show *show, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_show(show) {}

PageJumps::Place PageJumps::here() const {
    return {m_service->filePath(), m_show->livePage()};
}

bool PageJumps::reach(const Place &place, const QString &missing) {
    if (place.page < 0) {
        Q_EMIT message(missing);
        return false;
    }
    // Read before the switch, which may change both the open file and the live page.
    const Place left = here();
    const bool open = place.document == m_service->filePath();
    const bool reached =
        open ? place.page < m_service->pageCount() : m_fileSwitch && m_fileSwitch(place.document, place.page);
    if (!reached) {
        Q_EMIT message(tr("Slide %1 of %2 is not in the open file.")
                           .arg(place.page + 1)
                           .arg(QFileInfo(place.document).fileName()));
        return false;
    }
    if (open)
        m_show->goToPage(place.page);
    // Set last, because back() passes m_back itself as place. A failed jump leaves it as it was.
    m_back = left;
    return true;
}

void PageJumps::jumpTo(int page) {
    if (page < 0 || page >= m_service->pageCount())
        return;
    // A jump to the page already live keeps the earlier way back.
    if (page != m_show->livePage())
        m_back = here();
    m_show->goToPage(page);
}

void PageJumps::jumpTo(const QString &document, int page) {
    if (document == m_service->filePath())
        jumpTo(page);
    else
        reach({document, page}, {});
}

void PageJumps::back() {
    reach(m_back, tr("There is no jump to go back from."));
}

void PageJumps::setBookmark(int number) {
    // A place with a negative page counts as not set, so none is stored.
    if (number < 1 || number > Bookmarks || m_show->livePage() < 0)
        return;
    m_bookmarks[number - 1] = here();
    Q_EMIT message(tr("Bookmark %1 is slide %2.").arg(number).arg(m_show->livePage() + 1));
}

void PageJumps::goToBookmark(int number) {
    if (number < 1 || number > Bookmarks)
        return;
    reach(m_bookmarks[number - 1], tr("Bookmark %1 is not set.").arg(number));
}
