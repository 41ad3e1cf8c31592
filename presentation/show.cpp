#include "presentation/show.h"

#include "presentation/outputwindow.h"
#include "presentation/presentation.h"

#include <limits>

Show::Show(Presentation *presentation, OutputWindow *output, QObject *parent)
    : QObject(parent)
    , m_presentation(presentation)
    , m_output(output) {
    connect(presentation, &Presentation::frameReady, this, &Show::showFrame);
    // Blackout also ends with a closed document, so the output follows the presentation's state.
    connect(presentation, &Presentation::changed, this, [this] {
        m_output->setBlackout(m_presentation->blackout());
        if (m_changing > 0)
            m_changed = true;
        else
            Q_EMIT stateChanged(state());
    });
}

template <typename Change> void Show::change(Change change) {
    ++m_changing;
    change();
    if (--m_changing == 0 && m_changed) {
        m_changed = false;
        Q_EMIT stateChanged(state());
    }
}

ShowState Show::state() const {
    ShowState state;
    state.pages = m_presentation->pageCount();
    if (state.loaded())
        state.documentPath = m_presentation->documentPath();
    state.outputVisible = m_output->isVisible();
    state.blackout = m_presentation->blackout();
    state.shown = m_presentation->shownPage();
    state.current = m_presentation->currentPage();
    state.pending = m_presentation->pendingPage();
    state.failed = m_presentation->failedPage();
    return state;
}

int Show::livePage() const {
    return state().livePage();
}

bool Show::blackout() const {
    return m_presentation->blackout();
}

void Show::goToPage(int page) {
    change([this, page] { m_presentation->goToPage(page); });
}

void Show::next() {
    change([this] { m_presentation->next(); });
}

void Show::previous() {
    change([this] { m_presentation->previous(); });
}

void Show::first() {
    goToPage(0);
}

// The presentation stops at its last page.
void Show::last() {
    goToPage(std::numeric_limits<int>::max());
}

void Show::setBlackout(bool on) {
    change([this, on] { m_presentation->setBlackout(on); });
}

void Show::toggleBlackout() {
    setBlackout(!m_presentation->blackout());
}

// The operator sees on LIVE what the audience sees.
void Show::setTransition(PageCanvas::Transition effect, int milliseconds) {
    m_output->setTransition(effect, milliseconds);
    for (const QPointer<PageCanvas> &mirror : std::as_const(m_mirrors)) {
        if (mirror)
            mirror->setTransition(effect, milliseconds);
    }
}

void Show::setFitWidth(bool on) {
    m_output->setFitWidth(on);
    change([this, on] { m_presentation->setFitWidth(on); });
}

void Show::setOutputSize(const QSize &size) {
    change([this, size] { m_presentation->setOutputSize(size); });
}

void Show::setDualPage(bool dualPage) {
    change([this, dualPage] { m_presentation->setDualPage(dualPage); });
}

void Show::keepFrameThroughNextClose() {
    m_presentation->setKeepFrameOnClose(true);
}

void Show::renderFirstFrameAhead(const QString &path) {
    m_presentation->renderFirstFrameAhead(path);
}

void Show::renderFileAhead(const QString &path) const {
    m_presentation->renderFileAhead(path);
}

void Show::clearOutputFrame() {
    m_output->setImage(QImage());
}

void Show::addOverlay(QWidget *widget, Layer layer) {
    m_output->addOverlay(widget, int(layer));
}

void Show::addMirror(PageCanvas *canvas) {
    m_mirrors.append(canvas);
}

void Show::restate() {
    if (m_changing > 0)
        m_changed = true;
    else
        Q_EMIT stateChanged(state());
}

// A new page comes in with the transition, from the side it lies on (or the side of a switch of
// files); the first frame of a document and a frame of the same page go up at once.
void Show::showFrame(const QImage &image) {
    const int page = m_presentation->shownPage();
    const bool animate =
        !image.isNull() && m_lastFramePage != -1 && (page != m_lastFramePage || m_switchDirection != 0);
    const int direction = m_switchDirection != 0 ? m_switchDirection : (page < m_lastFramePage ? -1 : 1);
    m_output->setImage(image, animate, direction);
    // The audience's page goes up now, before the control window's pending repaint; a transition's
    // first step still shows the old page, so it keeps the usual pace.
    if (m_output->isVisible() && !m_output->inTransition())
        m_output->repaint();
    for (const QPointer<PageCanvas> &mirror : std::as_const(m_mirrors)) {
        if (mirror)
            mirror->setImage(image, animate, direction);
    }
    m_lastFramePage = image.isNull() ? -1 : page;
    if (!image.isNull())
        m_switchDirection = 0;
    Q_EMIT frameShown(image);
}
