#include "pdf/pdfworker.h"

#include "pdf/annotationreader.h"
#include "pdf/documentfile.h"
#include "pdf/pdflog.h"
#include "pdf/slidelayout.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPdfLink>
#include <QPdfSearchModel>
#include <QPointer>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fcntl.h>

namespace {

// Over white, each channel becomes c * a / 255 + (255 - a): the premultiplied colour (rounded
// exactly) plus the white showing through, which never carries into the next channel. A pixel
// left untouched (alpha 0) becomes white, an opaque one stays as it is.
inline QRgb overWhite(QRgb pixel) {
    return (qPremultiply(pixel) + (255 - qAlpha(pixel)) * 0x010101u) | 0xff000000u;
}

// Pixels looked at together by putOnWhite: 64 bytes, a cache line.
constexpr int BlendBlock = 16;

// The engine leaves what the page does not paint transparent; consumers expect paper there. Lines
// go from in to out, which may be the same pixels: the page is put on white on its way into the
// image it is delivered in. Returns whether the engine painted any pixel at all.
//
// The pass is bound by memory, not by arithmetic: each line is copied while it is looked at, so
// that most slides, which paint every pixel, cost one read and one write of the page. Reading the
// whole page first to find out that it is opaque, and copying it after, read it twice.
bool putOnWhite(const uchar *in, qsizetype inBytesPerLine, uchar *out, qsizetype outBytesPerLine, int width,
                int height) {
    bool painted = false;
    for (int y = 0; y < height; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(in + y * inBytesPerLine);
        auto *to = reinterpret_cast<QRgb *>(out + y * outBytesPerLine);
        QRgb all = 0xffffffff;
        QRgb any = 0;
        if (to != from) {
            for (int x = 0; x < width; ++x) {
                all &= from[x];
                any |= from[x];
                to[x] = from[x];
            }
        } else {
            for (int x = 0; x < width; ++x) {
                all &= from[x];
                any |= from[x];
            }
        }
        painted = painted || qAlpha(any) != 0;
        if (qAlpha(all) == 255)
            continue;
        // A page that leaves its paper unpainted is mostly runs of untouched pixels beside runs of
        // opaque ones: those are filled a block at a time or stay as copied, and only the blocks
        // with an edge in them pay for the blend, which costs several times more per pixel.
        int x = 0;
        for (; x + BlendBlock <= width; x += BlendBlock) {
            QRgb blockAll = 0xffffffff;
            QRgb blockAny = 0;
            for (int i = 0; i < BlendBlock; ++i) {
                blockAll &= from[x + i];
                blockAny |= from[x + i];
            }
            if (qAlpha(blockAll) == 255)
                continue;
            if (qAlpha(blockAny) == 0) {
                std::fill_n(to + x, BlendBlock, 0xffffffffu);
            } else {
                for (int i = x; i < x + BlendBlock; ++i)
                    to[i] = overWhite(from[i]);
            }
        }
        for (; x < width; ++x)
            to[x] = overWhite(from[x]);
    }
    return painted;
}

// The engine's page on white, in an image from allocate if it gives one.
QImage onWhite(QImage drawn, const PdfWorker::ImageAllocator &allocate, bool &painted) {
    if (drawn.format() != QImage::Format_ARGB32)
        drawn.convertTo(QImage::Format_ARGB32);
    QImage image = allocate ? allocate(drawn.size()) : QImage();
    if (image.size() != drawn.size() || image.format() != QImage::Format_RGB32) {
        uchar *pixels = drawn.bits();
        painted = putOnWhite(pixels, drawn.bytesPerLine(), pixels, drawn.bytesPerLine(), drawn.width(),
                             drawn.height());
        drawn.reinterpretAsFormat(QImage::Format_RGB32);
        return drawn;
    }
    painted = putOnWhite(drawn.constBits(), drawn.bytesPerLine(), image.bits(), image.bytesPerLine(),
                         drawn.width(), drawn.height());
    return image;
}

// Draws the part geometry of a page. The engine scales a clipped page by one pixel less than the
// image is wide (and high): it measures the clip from its left to its right pixel. Drawn as asked,
// the last column and row would show what lies beyond the clip, which on a page that carries a
// slide and its notes is a line of the notes. The page's scaled size is therefore made larger by
// the share the engine loses, and a clip under two pixels, for which the engine scales by nothing,
// is drawn larger and cut.
QImage renderClip(QPdfDocument &document, int page, const ClipGeometry &geometry,
                  QPdfDocumentRenderOptions options) {
    const QSize wanted = geometry.scaledClip.size();
    const QSize drawn(std::max(2, wanted.width()), std::max(2, wanted.height()));
    const QSize &scaled = geometry.scaledSize;
    options.setScaledSize(QSize(qRound(scaled.width() * double(drawn.width()) / (drawn.width() - 1)),
                                qRound(scaled.height() * double(drawn.height()) / (drawn.height() - 1))));
    options.setScaledClipRect(QRect(geometry.scaledClip.topLeft(), drawn));
    QImage image = document.render(page, drawn, options);
    if (drawn != wanted && !image.isNull())
        image = image.copy(QRect(QPoint(), wanted));
    return image;
}

// A blank page takes the engine a few kilobytes of its file.
constexpr qint64 UndrawableReadBytes = 64 * 1024;

// Renders a page of document, which reads from file, or gives a null image when the page cannot be
// drawn. The engine reports no failure for a page whose content it could not use: it leaves the
// page blank, which would reach the audience as a white slide. A page on which nothing at all was
// painted although the engine read more than UndrawableReadBytes of the file for it is taken as
// such a failure: its content is damaged, or it inflates far beyond its size in the file, like a
// decompression bomb whose megabyte unpacks to a gigabyte. Such a page is kept in undrawable and
// not given to the engine again, which would pay the same memory and time for nothing.
//
// With a clip (see pageClip) only that part of the page is drawn, at the image's resolution. The
// engine ignores the rotation when it clips, so the part is drawn unturned and turned here, which
// for whole quarter turns moves pixels without resampling them.
//
// Annotations are drawn, except on the pages in notesPages (see annotationreader::pagesWithNotes):
// there they are the speaker's notes, for the desk's notes panel, and never on a slide.
QImage renderPage(QPdfDocument &document, const DocumentFile &file, int page, const QSize &size,
                  int quarterTurns, const QRectF &clip, QSet<int> &undrawable, const QSet<int> &notesPages,
                  const PdfWorker::ImageAllocator &allocate) {
    if (undrawable.contains(page))
        return {};
    QPdfDocumentRenderOptions options;
    if (!notesPages.contains(page))
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const qint64 before = file.bytesRead();
    QImage drawn;
    if (clip.isNull()) {
        options.setRotation(QPdfDocumentRenderOptions::Rotation(quarterTurns));
        drawn = document.render(page, size, options);
    } else {
        drawn = renderClip(document, page, renderClipGeometry(size, quarterTurns, clip), options);
        if (!drawn.isNull() && quarterTurns != 0)
            drawn = drawn.transformed(QTransform().rotate(90.0 * quarterTurns));
    }
    if (drawn.isNull())
        return {};
    bool painted = false;
    QImage image = onWhite(std::move(drawn), allocate, painted);
    if (painted)
        return image;
    const qint64 read = file.bytesRead() - before;
    if (read <= UndrawableReadBytes)
        return image;
    qCWarning(lcPdf, "PDF page %d drew nothing from %lld bytes of its file", page + 1, qlonglong(read));
    undrawable.insert(page);
    return {};
}

// The page labels of document, and which half of its pages looks like notes when they are shaped
// like a slide and its notes together: the halves of a few pages are drawn small and compared, and
// the half most of them take for notes wins.
std::pair<QStringList, SlideLayout::NotesHalf> readPageFacts(QPdfDocument &document,
                                                             const QList<QSizeF> &sizes) {
    QStringList labels;
    labels.reserve(sizes.size());
    bool anyLabel = false;
    for (int i = 0; i < sizes.size(); ++i) {
        labels.append(document.pageLabel(i));
        anyLabel = anyLabel || !labels.last().isEmpty();
    }
    if (!anyLabel)
        labels.clear();
    const std::optional<Qt::Orientation> split = SlideLayout::splitShape(sizes);
    if (!split)
        return {labels, SlideLayout::NotesHalf::Unknown};
    const QRectF first = *split == Qt::Horizontal ? QRectF(0, 0, 0.5, 1) : QRectF(0, 0, 1, 0.5);
    const QRectF second = *split == Qt::Horizontal ? QRectF(0.5, 0, 0.5, 1) : QRectF(0, 0.5, 1, 0.5);
    const auto half = [&](int page, const QRectF &clip) {
        const QSize pixels = renderPixelSize(sizes.at(page), QSize(96, 96), 0, clip);
        if (pixels.isEmpty())
            return QImage();
        QPdfDocumentRenderOptions options;
        QImage drawn = renderClip(document, page, renderClipGeometry(pixels, 0, clip), options);
        if (drawn.isNull())
            return drawn;
        bool painted = false;
        return onWhite(std::move(drawn), {}, painted);
    };
    int notesFirst = 0;
    int notesSecond = 0;
    const int pages = int(sizes.size());
    for (const int page : {0, pages / 2, pages - 1}) {
        const SlideLayout::NotesHalf notes =
            SlideLayout::notesLikeHalf(half(page, first), half(page, second));
        notesFirst += notes == SlideLayout::NotesHalf::First;
        notesSecond += notes == SlideLayout::NotesHalf::Second;
        if (pages < 3)
            break;
    }
    if (notesFirst == notesSecond)
        return {labels, SlideLayout::NotesHalf::Unknown};
    return {labels,
            notesFirst > notesSecond ? SlideLayout::NotesHalf::First : SlideLayout::NotesHalf::Second};
}

// The same file opened once more, not a duplicate of its descriptor: a duplicate shares the read
// position with the renderer. -1 when it cannot be opened.
int openAgain(const DocumentFile &file) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.handle());
    return ::open(self.constData(), O_RDONLY | O_CLOEXEC);
}

// The pages of the document on file whose annotations are notes, read before its first page is
// drawn.
QSet<int> notesPagesOf(const DocumentFile &file, const QString &password, int pages) {
    const int fd = openAgain(file);
    return fd < 0 ? QSet<int>() : annotationreader::pagesWithNotes(fd, password, pages);
}

// Loads path into document from a file opened here, not by the engine: the engine would open a
// named pipe and wait for a writer for ever. file keeps the open file, which the document reads
// from for as long as it lives.
QPdfDocument::Error loadDocument(QPdfDocument &document, std::unique_ptr<DocumentFile> &file,
                                 const QString &path) {
    file = DocumentFile::openRegular(path);
    if (!file)
        return QPdfDocument::Error::FileNotFound;
    document.load(file.get());
    return document.error();
}

// The engine reports one rectangle per character; a highlight reads better, and costs far less to
// paint, as one rectangle per line of the hit. Characters join when they sit on the same line and
// touch or nearly touch.
QList<QRectF> joinCharacterRectangles(const QList<QRectF> &characters) {
    QList<QRectF> lines;
    for (const QRectF &r : characters) {
        if (!lines.isEmpty()) {
            QRectF &last = lines.last();
            const double height = std::max(last.height(), r.height());
            const bool sameLine = std::abs(last.center().y() - r.center().y()) < height * 0.5;
            const bool near = r.left() <= last.right() + height && r.right() >= last.left() - height;
            if (sameLine && near) {
                last = last.united(r);
                continue;
            }
        }
        lines.append(r);
    }
    return lines;
}

// The engine marks line breaks in its context text with a return symbol (U+23CE); the context is
// one line of running text. Only the last few words before the hit are kept, so that a result row
// of a narrow list shows the hit itself and not a sentence leading up to it.
//
// The engine matches without regard to case but splits its context around the first place that
// spells the text as typed, case and all: that may be another occurrence than the hit, and where
// none does it gives the whole context as the part before and a tail of it as the part after. The
// hit is therefore found again in the whole context. The engine starts that 64 characters before
// the hit, or at the start of the page; in the second case the hit is the page's ordinal-th
// occurrence of the text.
QString hitContext(const QPdfLink &link, const QString &text, int ordinal) {
    constexpr int BeforeChars = 24;
    constexpr int EngineContextChars = 64;
    QString before = link.contextBefore();
    QString after = link.contextAfter();
    const bool unsplit = !after.isEmpty() && before.size() > after.size() && before.endsWith(after) &&
                         !before.contains(text, Qt::CaseSensitive);
    const QString whole = unsplit ? before : before + text + after;
    qsizetype at = -1;
    for (qsizetype n = 0, from = 0; n <= ordinal; ++n) {
        at = whole.indexOf(text, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        from = at + text.size();
    }
    if (at < 0 || at > EngineContextChars)
        at = whole.lastIndexOf(text, std::min<qsizetype>(EngineContextChars, whole.size() - 1),
                               Qt::CaseInsensitive);
    if (at < 0)
        at = whole.indexOf(text, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        before = whole.left(at);
        after = whole.mid(at + text.size());
    }
    before.replace(QChar(0x23CE), QLatin1Char(' '));
    after.replace(QChar(0x23CE), QLatin1Char(' '));
    if (before.size() > BeforeChars) {
        before = before.right(BeforeChars);
        const qsizetype space = before.indexOf(QLatin1Char(' '));
        if (space >= 0)
            before = before.mid(space + 1);
    }
    return before + text + after;
}

// Set on the worker while the engine searches a page: the engine reports every hit whose case
// differs from the text typed (see hitContext) as a warning, which would flood the diagnostic log
// with one line per hit.
thread_local bool engineSearching = false;
// Set while the engine reads an outline: it warns of every entry that goes to a page as a whole
// ("Fit", the usual kind) as if its place on the page were broken.
thread_local bool engineReadingOutline = false;
QtMessageHandler passOn = nullptr;

void quietEngineSearch(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (engineSearching && type == QtWarningMsg && message.startsWith(QLatin1String("search string")))
        return;
    if (engineReadingOutline && type == QtWarningMsg && message.startsWith(QLatin1String("bookmark with")))
        return;
    if (passOn)
        passOn(type, context, message);
}

} // namespace

void PdfWorker::warmUp() {
    const QByteArrayList objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 180] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length 41 >>\nstream\nBT /F1 24 Tf 20 80 Td (Warm up 123) Tj ET\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QBuffer file(&pdf);
    file.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&file);
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    document.render(0, QSize(640, 360), options);
}

void PdfWorker::quietEngineSearchWarnings() {
    static const bool installed = [] {
        passOn = qInstallMessageHandler(quietEngineSearch);
        return true;
    }();
    Q_UNUSED(installed)
}

// A document opened ahead of the load that will take it over, with its first page; or, without a
// page, the document read again after its file changed on disk.
struct PdfWorker::StandbyDocument {
    // Before the document, which reads from it until it is gone.
    std::unique_ptr<DocumentFile> file;
    std::unique_ptr<QPdfDocument> document;
    QString key;
    QImage image;
    QSet<int> undrawable;
    QSet<int> notesPages;

    // A file rewritten since it was opened must be read again.
    bool isStill(const QString &path) const { return file && file->path() == path && !file->changedOnDisk(); }
};

struct PdfWorker::Search {
    QString text;
    qint64 searchGeneration = 0;
    qint64 documentGeneration = 0;
    QList<SearchHit> hits;
    QPointer<QPdfSearchModel> model;
};

PdfWorker::PdfWorker(std::shared_ptr<const std::atomic<qint64>> documentGeneration,
                     std::shared_ptr<const std::atomic<qint64>> searchGeneration)
    : m_documentGeneration(std::move(documentGeneration))
    , m_searchGeneration(std::move(searchGeneration)) {}

PdfWorker::~PdfWorker() {
    endSearch();
    delete m_document;
    m_file.reset();
}

bool PdfWorker::isCurrent(qint64 generation) const {
    return generation == m_documentGeneration->load();
}

// QtPdf holds one process-wide lock around every document call, so a single call from the GUI
// thread would stall the interface behind whatever the worker is doing.
void PdfWorker::assertWorkerThread() const {
    Q_ASSERT_X(QThread::currentThread() == thread(), "PdfWorker", "document used outside the worker thread");
}

void PdfWorker::load(qint64 generation, const QString &path, const QString &password) {
    assertWorkerThread();
    if (!isCurrent(generation))
        return;
    endSearch();
    delete m_document;
    m_document = nullptr;
    m_file.reset();
    m_undrawable.clear();
    m_notesPages.clear();
    m_reopened.reset();
    m_failedReopen.reset();
    m_password = password;
    // A document opened ahead opened without a password, so the password cannot matter to it.
    const std::unique_ptr<StandbyDocument> ahead = std::move(m_openedAhead);
    const bool takeOver = ahead && ahead->isStill(path);
    QPdfDocument::Error code = QPdfDocument::Error::None;
    if (takeOver) {
        m_file = std::move(ahead->file);
        m_document = ahead->document.release();
        m_undrawable = std::move(ahead->undrawable);
        m_notesPages = std::move(ahead->notesPages);
    } else {
        m_document = new QPdfDocument;
        m_document->setPassword(password);
        code = loadDocument(*m_document, m_file, path);
        if (code == QPdfDocument::Error::None)
            m_notesPages = notesPagesOf(*m_file, password, m_document->pageCount());
    }
    QList<QSizeF> sizes;
    if (code == QPdfDocument::Error::None) {
        const int count = m_document->pageCount();
        sizes.reserve(count);
        for (int i = 0; i < count; ++i) {
            // A huge document takes a while; a newer load or a close should not wait for it.
            if (!isCurrent(generation))
                return;
            sizes.append(m_document->pagePointSize(i));
        }
    }
    if (takeOver && !ahead->image.isNull())
        Q_EMIT openedAheadPageTaken(generation, ahead->key, ahead->image);
    if (!sizes.isEmpty()) {
        const auto [labels, notesHalf] = readPageFacts(*m_document, sizes);
        Q_EMIT pageFactsRead(generation, labels, int(notesHalf));
    }
    Q_EMIT loadFinished(generation, sizes, int(code));
    // Read as work of its own, behind the first renders already asked for.
    if (code == QPdfDocument::Error::None)
        QMetaObject::invokeMethod(
            this, [this, generation] { readOutline(generation); }, Qt::QueuedConnection);
}

void PdfWorker::readOutline(qint64 generation) {
    assertWorkerThread();
    if (!isCurrent(generation) || !m_document)
        return;
    QPdfBookmarkModel model;
    engineReadingOutline = true;
    model.setDocument(m_document);
    engineReadingOutline = false;
    QList<OutlineEntry> entries;
    // Depth first, as the outline reads; a parent before its children.
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < model.rowCount(parent) && entries.size() < OutlineEntry::Limit; ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            entries.append({model.data(index, int(QPdfBookmarkModel::Role::Title)).toString(),
                            model.data(index, int(QPdfBookmarkModel::Role::Page)).toInt(),
                            model.data(index, int(QPdfBookmarkModel::Role::Level)).toInt()});
            walk(index);
        }
    };
    walk({});
    Q_EMIT outlineRead(generation, entries);
}

void PdfWorker::openAhead(const QString &path, int page, const QSize &box) {
    assertWorkerThread();
    m_openedAhead.reset();
    auto ahead = std::make_unique<StandbyDocument>();
    ahead->document = std::make_unique<QPdfDocument>();
    if (loadDocument(*ahead->document, ahead->file, path) != QPdfDocument::Error::None || page < 0 ||
        page >= ahead->document->pageCount())
        return;
    ahead->notesPages = notesPagesOf(*ahead->file, QString(), ahead->document->pageCount());
    const QSize pixels = renderPixelSize(ahead->document->pagePointSize(page), box, 0);
    if (!pixels.isEmpty()) {
        ahead->image = renderPage(*ahead->document, *ahead->file, page, pixels, 0, {}, ahead->undrawable,
                                  ahead->notesPages, m_allocate);
        ahead->key = renderCacheKey(page, pixels, 0);
    }
    m_openedAhead = std::move(ahead);
}

void PdfWorker::renderAhead(const QString &path, int page, const QSize &box) {
    openAhead(path, page, box);
    QList<QSizeF> sizes;
    if (!m_openedAhead) {
        Q_EMIT renderedAhead(path, page, {}, sizes, {}, {});
        return;
    }
    const int count = m_openedAhead->document->pageCount();
    sizes.reserve(count);
    for (int i = 0; i < count; ++i)
        sizes.append(m_openedAhead->document->pagePointSize(i));
    Q_EMIT renderedAhead(path, page, m_openedAhead->key, sizes, m_openedAhead->file->stamp(),
                         m_openedAhead->image);
}

void PdfWorker::closeDocument() {
    assertWorkerThread();
    endSearch();
    delete m_document;
    m_document = nullptr;
    m_file.reset();
    m_undrawable.clear();
    m_notesPages.clear();
    m_reopened.reset();
    m_failedReopen.reset();
}

PdfWorker::NotesInput PdfWorker::notesInput(qint64 generation) {
    assertWorkerThread();
    NotesInput input;
    if (!m_document || !m_file || !isCurrent(generation) || fileChanged())
        return input;
    // The same file opened once more, not a duplicate of its descriptor: a duplicate shares the
    // read position with the renderer, which reads on meanwhile.
    input.fd = openAgain(*m_file);
    input.password = m_password;
    input.pages = m_document->pageCount();
    input.labels.reserve(input.pages);
    for (int page = 0; page < input.pages; ++page)
        input.labels.append(m_document->pageLabel(page));
    return input;
}

bool PdfWorker::fileChanged() const {
    return m_file && m_file->changedOnDisk();
}

void PdfWorker::render(const RenderRequest &request) {
    assertWorkerThread();
    QImage image;
    bool changed = false;
    if (m_document && m_file && isCurrent(request.generation)) {
        changed = fileChanged();
        if (!changed) {
            image = renderPage(*m_document, *m_file, request.page, request.size, request.quarterTurns,
                               request.clip, m_undrawable, m_notesPages, m_allocate);
            // Written to while the engine read it: what it drew may be neither version.
            changed = fileChanged();
            if (changed)
                image = QImage();
        }
    }
    Q_EMIT renderFinished(request, image, changed);
}

void PdfWorker::checkFile(qint64 generation) {
    assertWorkerThread();
    if (isCurrent(generation))
        Q_EMIT fileChecked(generation, fileChanged());
}

void PdfWorker::reopen(qint64 generation) {
    assertWorkerThread();
    if (!isCurrent(generation) || !m_file)
        return;
    m_reopened.reset();
    const QString path = m_file->path();
    const FileStamp before = FileStamp::of(path);
    // The file that could not be read is still there as it was: reading it again tells nothing new.
    if (m_failedReopen && *m_failedReopen == before) {
        Q_EMIT reopenFinished(generation, {}, int(QPdfDocument::Error::None), false);
        return;
    }
    auto reopened = std::make_unique<StandbyDocument>();
    reopened->document = std::make_unique<QPdfDocument>();
    reopened->document->setPassword(m_password);
    const QPdfDocument::Error code = loadDocument(*reopened->document, reopened->file, path);
    QList<QSizeF> sizes;
    if (code == QPdfDocument::Error::None) {
        const int count = reopened->document->pageCount();
        sizes.reserve(count);
        for (int i = 0; i < count; ++i) {
            if (!isCurrent(generation))
                return;
            sizes.append(reopened->document->pagePointSize(i));
        }
    }
    // Still being written: what was read may be half old, half new. The writer's next change
    // brings the next attempt.
    if (FileStamp::of(path) != before) {
        Q_EMIT reopenFinished(generation, {}, int(QPdfDocument::Error::None), false);
        return;
    }
    if (code != QPdfDocument::Error::None || sizes.isEmpty()) {
        m_failedReopen = before;
        Q_EMIT reopenFinished(generation, {}, int(code), true);
        return;
    }
    m_failedReopen.reset();
    reopened->notesPages = notesPagesOf(*reopened->file, m_password, int(sizes.size()));
    const auto [labels, notesHalf] = readPageFacts(*reopened->document, sizes);
    m_reopened = std::move(reopened);
    Q_EMIT pageFactsRead(generation, labels, int(notesHalf));
    Q_EMIT reopenFinished(generation, sizes, int(code), true);
}

void PdfWorker::adoptReopened() {
    assertWorkerThread();
    endSearch();
    delete m_document;
    m_document = nullptr;
    m_file.reset();
    m_undrawable.clear();
    m_notesPages.clear();
    if (!m_reopened)
        return;
    m_file = std::move(m_reopened->file);
    m_document = m_reopened->document.release();
    m_notesPages = std::move(m_reopened->notesPages);
    m_reopened.reset();
    const qint64 generation = m_documentGeneration->load();
    QMetaObject::invokeMethod(
        this, [this, generation] { readOutline(generation); }, Qt::QueuedConnection);
}

void PdfWorker::search(const QString &text, qint64 searchGeneration, qint64 documentGeneration) {
    assertWorkerThread();
    endSearch();
    m_search = std::make_shared<Search>();
    m_search->text = text;
    m_search->searchGeneration = searchGeneration;
    m_search->documentGeneration = documentGeneration;
    searchStep(m_search, 0);
}

void PdfWorker::post(std::function<void()> work) {
    m_waiting.fetch_add(1, std::memory_order_relaxed);
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work)] {
            m_waiting.fetch_sub(1, std::memory_order_relaxed);
            work();
        },
        Qt::QueuedConnection);
}

// Pages follow each other without a turn of the event loop while nothing waits for the worker: a
// turn after every page costs a timer and a wake-up each, hundreds per document.
void PdfWorker::searchStep(const std::weak_ptr<Search> &weak, int page) {
    const std::shared_ptr<Search> search = weak.lock();
    if (!search)
        return;
    const auto current = [&] {
        return m_document && search->documentGeneration == m_documentGeneration->load() &&
               search->searchGeneration == m_searchGeneration->load();
    };
    if (!current()) {
        endSearch();
        return;
    }
    if (!search->model) {
        search->model = new QPdfSearchModel(this);
        search->model->setDocument(m_document);
        search->model->setSearchString(search->text);
        // The model would also walk the whole document by itself, one page per timer tick: the
        // same work twice, and a busy worker between the steps that are meant to leave it free.
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
            const auto timers = dispatcher->registeredTimers(search->model);
            for (const auto &timer : timers)
                search->model->killTimer(timer.timerId);
        }
    }
    const int pages = m_document->pageCount();
    QElapsedTimer slice;
    slice.start();
    for (;; ++page) {
        engineSearching = true;
        const QList<QPdfLink> links = search->model->resultsOnPage(page);
        engineSearching = false;
        for (qsizetype i = 0; i < links.size() && search->hits.size() < HitLimit; ++i) {
            const QPdfLink &link = links.at(i);
            search->hits.append(
                {page, joinCharacterRectangles(link.rectangles()), hitContext(link, search->text, int(i))});
        }
        if (page + 1 >= pages || search->hits.size() >= HitLimit)
            break;
        if (m_waiting.load(std::memory_order_relaxed) > 0 || slice.elapsed() >= SearchSliceMs) {
            QMetaObject::invokeMethod(
                this, [this, weak, page] { searchStep(weak, page + 1); }, Qt::QueuedConnection);
            return;
        }
        // A newer search or a close told meanwhile.
        if (!current()) {
            endSearch();
            return;
        }
    }
    const bool truncated = search->hits.size() >= HitLimit;
    const QList<SearchHit> hits = std::move(search->hits);
    endSearch();
    Q_EMIT searchFinished(search->searchGeneration, search->documentGeneration, hits, truncated);
}

void PdfWorker::endSearch() {
    if (!m_search)
        return;
    delete m_search->model;
    m_search.reset();
}

// Its meta-object code goes into this object, not into one shared by the whole library: the program,
// which runs no engine, then links none of the engine's side and none of QtPdf.
#include "moc_pdfworker.cpp"
