#include "pdf/slidelayout.h"

#include <QRegularExpression>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Two pages are of one shape when their aspect ratios differ by less than this share: page sizes
// come in whole or rounded points.
constexpr double ShapeTolerance = 0.01;

// A slide and its notes make a page of two halves of exactly a slide's shape: side by side a page
// more than twice as wide as high (4:3 slides make 2.67, 16:9 ones 3.56), one above the other a
// portrait page like those of ordinary documents, whose halves (A4 1.414, Letter 1.545) miss them.
// A page of two squares, 2:1, is a banner or a panorama more often than a square slide with notes.
// Portrait pages count only with beamer's common slide shapes (3:4 pages, say, are common
// documents), and only when one half looks like notes (see detect).
constexpr std::array<double, 6> SlideAspects{4.0 / 3.0, 16.0 / 10.0, 16.0 / 9.0,
                                             5.0 / 4.0, 3.0 / 2.0,   14.0 / 9.0};
constexpr std::array<double, 3> TallSlideAspects{4.0 / 3.0, 16.0 / 10.0, 16.0 / 9.0};
constexpr double SlideAspectTolerance = 0.005;

double aspect(const QSizeF &size) {
    return size.width() / size.height();
}

bool usable(const QSizeF &size) {
    return qIsFinite(size.width()) && qIsFinite(size.height()) && size.width() > 0 && size.height() > 0;
}

bool sameShape(const QSizeF &a, const QSizeF &b) {
    return usable(a) && usable(b) && std::abs(aspect(a) / aspect(b) - 1.0) < ShapeTolerance;
}

bool allOfOneShape(const QList<QSizeF> &sizes, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        if (!sameShape(sizes.at(i), sizes.at(from)))
            return false;
    }
    return from < to;
}

template <size_t N> bool isSlideAspect(double value, const std::array<double, N> &aspects) {
    return std::any_of(aspects.begin(), aspects.end(), [value](double slide) {
        return std::abs(value / slide - 1.0) < SlideAspectTolerance;
    });
}

bool isNotesLabel(const QString &label) {
    static const QRegularExpression notes(QStringLiteral("\\b(notes?|notiz(en)?)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return notes.match(label).hasMatch();
}

// A small page half's look: the share of pixels with colour and the mean brightness (0..1).
struct Look {
    double colourful = 0;
    double brightness = 0;
};

Look lookOf(const QImage &half) {
    const QImage image = half.convertToFormat(QImage::Format_RGB32);
    qint64 colourful = 0;
    double brightness = 0;
    const qint64 count = qint64(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 40)
                ++colourful;
            brightness += (r * 299 + g * 587 + b * 114) / 255000.0;
        }
    }
    if (count == 0)
        return {};
    return {double(colourful) / double(count), brightness / double(count)};
}

bool looksLikeNotes(const Look &look) {
    return look.colourful < 0.02 && look.brightness > 0.8;
}

} // namespace

SlideLayout SlideLayout::wholePages(int pages) {
    SlideLayout layout;
    layout.m_pages = std::max(0, pages);
    for (int i = 0; i < layout.m_pages; ++i) {
        layout.m_slides.append(i);
        layout.m_notes.append(-1);
    }
    return layout;
}

std::optional<Qt::Orientation> SlideLayout::splitShape(const QList<QSizeF> &pageSizes) {
    if (!allOfOneShape(pageSizes, 0, pageSizes.size()))
        return std::nullopt;
    const double ratio = aspect(pageSizes.first());
    if (isSlideAspect(ratio / 2, SlideAspects))
        return Qt::Horizontal;
    if (isSlideAspect(ratio * 2, TallSlideAspects))
        return Qt::Vertical;
    return std::nullopt;
}

SlideLayout::NotesHalf SlideLayout::notesLikeHalf(const QImage &first, const QImage &second) {
    if (first.isNull() || second.isNull())
        return NotesHalf::Unknown;
    const bool firstNotes = looksLikeNotes(lookOf(first));
    const bool secondNotes = looksLikeNotes(lookOf(second));
    if (firstNotes == secondNotes)
        return NotesHalf::Unknown;
    return firstNotes ? NotesHalf::First : NotesHalf::Second;
}

SlideLayout SlideLayout::detect(const QList<QSizeF> &pageSizes, const QStringList &labels,
                                NotesHalf notesHalf) {
    const int pages = int(pageSizes.size());
    SlideLayout layout = wholePages(pages);
    if (pages == 0)
        return layout;

    // Labels say it outright.
    if (labels.size() == pageSizes.size()) {
        QList<int> slides;
        QList<int> notes;
        for (int i = 0; i < pages; ++i)
            (isNotesLabel(labels.at(i)) ? notes : slides).append(i);
        if (!slides.isEmpty() && !notes.isEmpty()) {
            layout.m_kind = Kind::NotesPages;
            layout.m_slides = slides;
            layout.m_notes = QList<int>(slides.size(), -1);
            // A block of notes after all the slides, one for each, goes with the slides in order;
            // otherwise a notes page belongs to the slide before it.
            if (notes.size() == slides.size() && notes.first() > slides.last()) {
                layout.m_notes = notes;
            } else {
                for (int page : notes) {
                    const auto before = std::lower_bound(slides.cbegin(), slides.cend(), page);
                    if (before == slides.cbegin())
                        continue;
                    int &slot = layout.m_notes[std::distance(slides.cbegin(), before) - 1];
                    if (slot < 0)
                        slot = page;
                }
            }
            return layout;
        }
    }

    // Side by side, the notes are on the right unless the left half looks like them (beamer's
    // default); one above the other, only a half that looks like notes makes the pages split.
    const std::optional<Qt::Orientation> split = splitShape(pageSizes);
    if (split && (*split == Qt::Horizontal || notesHalf != NotesHalf::Unknown)) {
        const bool notesFirst = notesHalf == NotesHalf::First;
        if (*split == Qt::Horizontal)
            layout.m_kind = notesFirst ? Kind::NotesLeft : Kind::NotesRight;
        else
            layout.m_kind = notesFirst ? Kind::NotesAbove : Kind::NotesBelow;
        layout.m_notes = layout.m_slides;
        return layout;
    }

    // N landscape slides, then N portrait notes pages.
    const int half = pages / 2;
    if (pages % 2 == 0 && half >= 2 && allOfOneShape(pageSizes, 0, half) &&
        allOfOneShape(pageSizes, half, pages) && aspect(pageSizes.first()) > 1 &&
        aspect(pageSizes.at(half)) < 1) {
        layout.m_kind = Kind::NotesPages;
        layout.m_slides.resize(half);
        layout.m_notes.clear();
        for (int i = 0; i < half; ++i)
            layout.m_notes.append(half + i);
    }
    return layout;
}

int SlideLayout::documentPage(int slide) const {
    return slide >= 0 && slide < m_slides.size() ? m_slides.at(slide) : -1;
}

int SlideLayout::slideOf(int documentPage) const {
    if (documentPage < 0 || documentPage >= m_pages)
        return -1;
    const auto it = std::lower_bound(m_slides.cbegin(), m_slides.cend(), documentPage);
    return it != m_slides.cend() && *it == documentPage ? int(std::distance(m_slides.cbegin(), it)) : -1;
}

QRectF SlideLayout::slideClip() const {
    switch (m_kind) {
    case Kind::NotesRight:
        return QRectF(0, 0, 0.5, 1);
    case Kind::NotesLeft:
        return QRectF(0.5, 0, 0.5, 1);
    case Kind::NotesBelow:
        return QRectF(0, 0, 1, 0.5);
    case Kind::NotesAbove:
        return QRectF(0, 0.5, 1, 0.5);
    case Kind::WholePages:
    case Kind::NotesPages:
        break;
    }
    return {};
}

QSizeF SlideLayout::slidePoints(const QSizeF &pagePoints) const {
    const QRectF clip = slideClip();
    if (clip.isNull())
        return pagePoints;
    return QSizeF(pagePoints.width() * clip.width(), pagePoints.height() * clip.height());
}

std::optional<SlideLayout::NotesPart> SlideLayout::notesPart(int slide) const {
    if (slide < 0 || slide >= m_notes.size() || m_notes.at(slide) < 0)
        return std::nullopt;
    QRectF clip;
    switch (m_kind) {
    case Kind::NotesRight:
        clip = QRectF(0.5, 0, 0.5, 1);
        break;
    case Kind::NotesLeft:
        clip = QRectF(0, 0, 0.5, 1);
        break;
    case Kind::NotesBelow:
        clip = QRectF(0, 0.5, 1, 0.5);
        break;
    case Kind::NotesAbove:
        clip = QRectF(0, 0, 1, 0.5);
        break;
    case Kind::WholePages:
    case Kind::NotesPages:
        break;
    }
    return NotesPart{m_notes.at(slide), clip};
}

std::optional<QRectF> SlideLayout::toSlide(int documentPage, const QRectF &points,
                                           const QSizeF &pagePoints) const {
    if (slideOf(documentPage) < 0)
        return std::nullopt;
    const QRectF clip = slideClip();
    if (clip.isNull())
        return points;
    const QRectF slide(pagePoints.width() * clip.x(), pagePoints.height() * clip.y(),
                       pagePoints.width() * clip.width(), pagePoints.height() * clip.height());
    const QRectF inside = points & slide;
    if (inside.isEmpty())
        return std::nullopt;
    return inside.translated(-slide.topLeft());
}
