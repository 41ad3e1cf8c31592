#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <optional>

// How the pages of a document hold its slides and, for a speaker, their notes. Presenters write
// notes into the PDF in three ways: beamer's pages for two screens (a slide and its notes side by
// side, or one above the other, on one page), a block of notes pages after the slides (an office
// suite's notes-page export) and pages whose page labels call them notes. The layout is found from
// the page sizes and labels when a document opens; the audience is only ever given the slides.
//
// Slides are numbered 0.. in the order they are shown; the document's pages keep their own numbers.
class SlideLayout final {
public:
    enum class Kind {
        WholePages, // every page is a slide, no notes in the pages
        NotesRight, // each page: the slide on the left half, its notes on the right
        NotesLeft,
        NotesBelow, // each page: the slide on the top half, its notes below
        NotesAbove,
        NotesPages, // notes on pages of their own
    };

    // Which half of a page that carries a slide and its notes looks like the notes: the left or top
    // one (First), the right or bottom one (Second), or neither clearly.
    enum class NotesHalf { Unknown, First, Second };

    // Where a slide's notes are: a page of the document and the part of it (fractions of the page
    // from its top left corner, as render clips are), a null clip for the whole page.
    struct NotesPart {
        int page = -1;
        QRectF clip;
    };

    // A document of no pages.
    SlideLayout() = default;
    static SlideLayout wholePages(int pages);
    // The layout of a document with pages of pageSizes (points) and labels (one per page, or none);
    // notesHalf says which half of split-shaped pages looks like notes (see notesLikeHalf).
    static SlideLayout detect(const QList<QSizeF> &pageSizes, const QStringList &labels,
                              NotesHalf notesHalf = NotesHalf::Unknown);

    // The halves of split-shaped pages, to be looked at before detect: every page of one shape,
    // twice as wide (Qt::Horizontal) or twice as high (Qt::Vertical) as a slide of a usual shape.
    static std::optional<Qt::Orientation> splitShape(const QList<QSizeF> &pageSizes);
    // Which of the two halves of a page, drawn small, looks like beamer's notes: paper-white and
    // without colour, while the other half has colour or a dark background like a slide.
    static NotesHalf notesLikeHalf(const QImage &first, const QImage &second);

    Kind kind() const { return m_kind; }
    bool hasPageNotes() const { return m_kind != Kind::WholePages; }
    int slideCount() const { return int(m_slides.size()); }
    int pageCount() const { return m_pages; }
    // The document page that shows slide, or -1 when there is no such slide.
    int documentPage(int slide) const;
    // The slide a document page shows, or -1 for a notes page or a page outside the document.
    int slideOf(int documentPage) const;
    // The part of its page a slide takes, as a render clip; null when slides are whole pages.
    QRectF slideClip() const;
    // The size in points of a slide on a page of pagePoints.
    QSizeF slidePoints(const QSizeF &pagePoints) const;
    std::optional<NotesPart> notesPart(int slide) const;
    // A rectangle in points on a document page as a rectangle in points on its slide; nothing when
    // the page is a notes page or the rectangle lies outside the slide.
    std::optional<QRectF> toSlide(int documentPage, const QRectF &points, const QSizeF &pagePoints) const;

private:
    Kind m_kind = Kind::WholePages;
    int m_pages = 0;
    QList<int> m_slides; // document page of each slide
    QList<int> m_notes;  // document page of each slide's notes, -1 for none
};
