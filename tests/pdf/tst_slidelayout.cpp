/*
 * Checks how SlideLayout tells slides from speaker notes, using page sizes, page labels and a hint
 * about which half of a page looks like notes. The large table feeds detect(), whose one body
 * verifies the kind and the mapping between slides and document pages in both directions. Further
 * tests cover the geometry of split pages, the plain layout without notes, and the image
 * comparison that yields the hint. No PDF is opened: sizes, labels and images are made up in
 * place.
 */
#include "pdf/slidelayout.h"

#include <QPainter>
#include <QTest>

using Kind = SlideLayout::Kind;
using Half = SlideLayout::NotesHalf;

Q_DECLARE_METATYPE(SlideLayout::Kind)
Q_DECLARE_METATYPE(SlideLayout::NotesHalf)

namespace {

// Parentheses matter here: QList's (count, value) constructor makes count copies, while braces
// could be taken as a list of elements.
QList<QSizeF> repeat(QSizeF size, int count) {
    return QList<QSizeF>(count, size);
}

// beamer's slides for two screens: a 4:3 slide (128 x 96 mm) and a 16:9 one (160 x 90 mm), doubled.
const QSizeF Beamer43(362.83, 272.13);
// Millimetres turned into points at 72 to the inch: 160 / 25.4 * 72 = 453.54 and 90 / 25.4 * 72 =
// 255.12.
const QSizeF Beamer169(453.54, 255.12);
// The page that holds slide and notes side by side: 362.83 x 272.13 becomes 725.66 x 272.13.
QSizeF wide(QSizeF slide) {
    return {slide.width() * 2, slide.height()};
}
// The stacked counterpart: a 16:9 slide of 453.54 x 255.12 becomes a page of 453.54 x 510.24,
// slightly taller than wide.
QSizeF tall(QSizeF slide) {
    return {slide.width(), slide.height() * 2};
}

} // namespace

class TestSlideLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In each row, slides lists the document page of each slide, and notes the page holding that
    // slide's notes, or -1 for none. On a split page both are the same page, which is why those
    // rows give the same list twice.
    void detect_data() {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<Half>("notesHalf");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<int>>("slides");
        QTest::addColumn<QList<int>>("notes");
        const QSizeF slide(960, 540);
        const QSizeF a4(595, 842);
        const QList<int> five{0, 1, 2, 3, 4};
        const QList<int> none5(5, -1);

        // Side by side, the shape is enough: with no hint about the halves, the notes are taken to
        // be on the right.
        QTest::newRow("beamer, notes right (its default)")
            << repeat(wide(Beamer43), 5) << QStringList() << Half::Unknown << Kind::NotesRight << five
            << five;
        QTest::newRow("beamer, notes right, seen") << repeat(wide(Beamer169), 5) << QStringList()
                                                   << Half::Second << Kind::NotesRight << five << five;
        QTest::newRow("beamer, notes left")
            << repeat(wide(Beamer169), 5) << QStringList() << Half::First << Kind::NotesLeft << five << five;
        QTest::newRow("beamer, notes below") << repeat(tall(Beamer169), 5) << QStringList() << Half::Second
                                             << Kind::NotesBelow << five << five;
        // Stacked pages need the hint as well. The same size with Half::Second is split in the row
        // above, but stays whole here.
        QTest::newRow("one above the other, no half like notes")
            << repeat(tall(Beamer169), 5) << QStringList() << Half::Unknown << Kind::WholePages << five
            << none5;
        // Halves of 150 x 100 are 3:2, neither 4:3 nor 16:9, so the page stays whole even though
        // its second half looks like notes.
        QTest::newRow("3:4 portrait pages") << repeat(QSizeF(150, 200), 5) << QStringList() << Half::Second
                                            << Kind::WholePages << five << none5;
        QTest::newRow("beamer, notes above")
            << repeat(tall(Beamer43), 5) << QStringList() << Half::First << Kind::NotesAbove << five << five;
        QTest::newRow("16:9 slides") << repeat(slide, 5) << QStringList() << Half::Unknown << Kind::WholePages
                                     << five << none5;
        // An A4 page cut across gives halves of 595 x 421, about 1.41:1. Reports often have text
        // in the lower half, so the hint alone must not split them.
        QTest::newRow("A4 report") << repeat(a4, 5) << QStringList() << Half::Second << Kind::WholePages
                                   << five << none5;
        QTest::newRow("Letter report") << repeat(QSizeF(612, 792), 5) << QStringList() << Half::Second
                                       << Kind::WholePages << five << none5;
        // A split holds for the whole document or not at all: one page of single width among
        // doubled ones leaves them whole.
        QTest::newRow("wide and plain pages mixed")
            << QList<QSizeF>{wide(Beamer43), Beamer43, wide(Beamer43)} << QStringList() << Half::Unknown
            << Kind::WholePages << QList<int>{0, 1, 2} << QList<int>(3, -1);
        // Each half would be 200 x 200, which is no slide shape, whatever the hint says.
        QTest::newRow("banners of two squares")
            << repeat(QSizeF(400, 200), 3) << QStringList() << Half::Second << Kind::WholePages
            << QList<int>{0, 1, 2} << QList<int>(3, -1);
        // Half of 1200 x 200 is 600 x 200, or 3:1, too wide for a slide.
        QTest::newRow("a panorama strip wider than any pair")
            << repeat(QSizeF(1200, 200), 2) << QStringList() << Half::Unknown << Kind::WholePages
            << QList<int>{0, 1} << QList<int>(2, -1);

        // Without labels, a block of landscape pages followed by an equal block of portrait ones
        // is paired in order: slide 0 with page 3, slide 1 with page 4, slide 2 with page 5.
        QTest::newRow("notes pages after the slides")
            << (repeat(slide, 3) + repeat(a4, 3)) << QStringList() << Half::Unknown << Kind::NotesPages
            << QList<int>{0, 1, 2} << QList<int>{3, 4, 5};
        // The blocks are equal here too, but one page of each is too little evidence for a
        // pairing.
        QTest::newRow("one slide and one portrait page")
            << QList<QSizeF>{slide, a4} << QStringList() << Half::Unknown << Kind::WholePages
            << QList<int>{0, 1} << QList<int>(2, -1);
        // The order counts: the slides have to come before their notes.
        QTest::newRow("portrait pages, then landscape")
            << (repeat(a4, 2) + repeat(slide, 2)) << QStringList() << Half::Unknown << Kind::WholePages
            << QList<int>{0, 1, 2, 3} << QList<int>(4, -1);
        QTest::newRow("unequal blocks")
            << (repeat(slide, 3) + repeat(a4, 2) + repeat(slide, 1)) << QStringList() << Half::Unknown
            << Kind::WholePages << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>(6, -1);

        // The pages are all of one size, so the labels alone decide. Slide indexes close up over
        // the notes pages: slide 1 is document page 2.
        QTest::newRow("labelled notes after each slide")
            << repeat(slide, 4) << QStringList{"1", "1 (notes)", "2", "Notes 2"} << Half::Unknown
            << Kind::NotesPages << QList<int>{0, 2} << QList<int>{1, 3};
        QTest::newRow("labelled notes after all slides")
            << repeat(slide, 4) << QStringList{"1", "2", "Notes 1", "Notes 2"} << Half::Unknown
            << Kind::NotesPages << QList<int>{0, 1} << QList<int>{2, 3};
        // The label's number picks the slide: "note 2" on page 2 belongs to slide index 1,
        // labelled "2". Its neighbours have no notes and keep -1.
        QTest::newRow("labelled notes, some slides without")
            << repeat(slide, 4) << QStringList{"1", "2", "note 2", "3"} << Half::Unknown << Kind::NotesPages
            << QList<int>{0, 1, 3} << QList<int>{-1, 2, -1};
        QTest::newRow("German notes labels")
            << repeat(slide, 2) << QStringList{"1", "Notizen 1"} << Half::Unknown << Kind::NotesPages
            << QList<int>{0} << QList<int>{1};
        // By shape these pages would be split with the notes on the right. The label comes first,
        // and having no number it goes with the slide before it.
        QTest::newRow("labels win over the page shape")
            << repeat(wide(Beamer43), 2) << QStringList{"1", "notes"} << Half::Unknown << Kind::NotesPages
            << QList<int>{0} << QList<int>{1};
        // The word has to stand by itself in the label; as part of a longer word it marks nothing.
        QTest::newRow("words that only contain note")
            << repeat(slide, 3) << QStringList{"Keynote", "Denotes", "Footnotes"} << Half::Unknown
            << Kind::WholePages << QList<int>{0, 1, 2} << QList<int>(3, -1);
        // Taking both pages as notes would leave no slide to show, so the labels are set aside.
        QTest::newRow("only notes labels")
            << repeat(slide, 2) << QStringList{"notes", "notes"} << Half::Unknown << Kind::WholePages
            << QList<int>{0, 1} << QList<int>(2, -1);
        QTest::newRow("no pages") << QList<QSizeF>() << QStringList() << Half::Unknown << Kind::WholePages
                                  << QList<int>() << QList<int>();
        // QSizeF(-1, -1) is an invalid size. The page still counts as a slide, and its doubled
        // neighbour is not split.
        QTest::newRow("a page without a size")
            << QList<QSizeF>{wide(Beamer43), QSizeF(-1, -1)} << QStringList() << Half::Unknown
            << Kind::WholePages << QList<int>{0, 1} << QList<int>(2, -1);
    }

    void detect() {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(QStringList, labels);
        QFETCH(Half, notesHalf);
        QFETCH(Kind, kind);
        QFETCH(QList<int>, slides);
        QFETCH(QList<int>, notes);
        const SlideLayout layout = SlideLayout::detect(sizes, labels, notesHalf);
        QCOMPARE(layout.kind(), kind);
        QCOMPARE(layout.hasPageNotes(), kind != Kind::WholePages);
        QCOMPARE(layout.slideCount(), slides.size());
        QCOMPARE(layout.pageCount(), sizes.size());
        // documentPage() and slideOf() must undo each other for each slide. A missing notes part
        // is turned into -1 to match the table.
        for (int s = 0; s < slides.size(); ++s) {
            QCOMPARE(layout.documentPage(s), slides.at(s));
            QCOMPARE(layout.slideOf(slides.at(s)), s);
            const std::optional<SlideLayout::NotesPart> part = layout.notesPart(s);
            QCOMPARE(part ? part->page : -1, notes.at(s));
            // A page that holds only notes is no slide, so slideOf() gives -1. Split pages are
            // left out, because there the notes share the slide's page.
            if (notes.at(s) >= 0 && notes.at(s) != slides.at(s))
                QCOMPARE(layout.slideOf(notes.at(s)), -1);
        }
        // Indexes just past the end and below zero give -1 instead of failing. In the row without
        // pages this also tests index 0.
        QCOMPARE(layout.documentPage(int(slides.size())), -1);
        QCOMPARE(layout.documentPage(-1), -1);
        QCOMPARE(layout.slideOf(int(sizes.size())), -1);
    }

    // The slide and its notes share a split page: each is the half the layout names, and search
    // hits on the page land on the slide in its own points, those on the notes nowhere.
    void halvesOfASplitPage_data() {
        QTest::addColumn<Half>("notesHalf");
        QTest::addColumn<bool>("tall");
        QTest::addColumn<QRectF>("slide");
        QTest::addColumn<QRectF>("notes");
        QTest::newRow("right") << Half::Second << false << QRectF(0, 0, 0.5, 1) << QRectF(0.5, 0, 0.5, 1);
        QTest::newRow("left") << Half::First << false << QRectF(0.5, 0, 0.5, 1) << QRectF(0, 0, 0.5, 1);
        QTest::newRow("below") << Half::Second << true << QRectF(0, 0, 1, 0.5) << QRectF(0, 0.5, 1, 0.5);
        QTest::newRow("above") << Half::First << true << QRectF(0, 0.5, 1, 0.5) << QRectF(0, 0, 1, 0.5);
    }

    void halvesOfASplitPage() {
        QFETCH(Half, notesHalf);
        QFETCH(bool, tall);
        QFETCH(QRectF, slide);
        QFETCH(QRectF, notes);
        // The fetched bool hides the function of the same name in this scope, hence the leading
        // colons.
        const QSizeF page = tall ? ::tall(Beamer43) : wide(Beamer43);
        const SlideLayout layout = SlideLayout::detect(repeat(page, 3), {}, notesHalf);
        QCOMPARE(layout.slideClip(), slide);
        QCOMPARE(layout.notesPart(2)->page, 2);
        QCOMPARE(layout.notesPart(2)->clip, notes);
        // Only the slide's half counts as its size: 725.66 x 272.13 comes back as 362.83 x 272.13.
        QCOMPARE(layout.slidePoints(page), Beamer43);

        // Clips are fractions of the page; multiplied by its size they give each half's corner in
        // points. With the notes on the left, the slide starts at 0.5 * 725.66 = 362.83.
        const QPointF slideAt(slide.x() * page.width(), slide.y() * page.height());
        const QPointF notesAt(notes.x() * page.width(), notes.y() * page.height());
        const QRectF word(10, 20, 30, 8);
        // In that case the word lies at x = 372.83 on the page and must come back as x = 10 on the
        // slide.
        QCOMPARE(layout.toSlide(1, word.translated(slideAt), page), std::optional<QRectF>(word));
        QCOMPARE(layout.toSlide(1, word.translated(notesAt), page), std::nullopt);
    }

    void wholePagesAreThePages() {
        const SlideLayout layout = SlideLayout::wholePages(3);
        QCOMPARE(layout.kind(), Kind::WholePages);
        // A null rectangle, not (0, 0, 1, 1), is the clip that stands for an uncut page.
        QCOMPARE(layout.slideClip(), QRectF());
        QCOMPARE(layout.slidePoints(QSizeF(595, 842)), QSizeF(595, 842));
        QCOMPARE(layout.notesPart(1), std::nullopt);
        QCOMPARE(layout.toSlide(2, QRectF(1, 2, 3, 4), QSizeF(595, 842)),
                 std::optional<QRectF>(QRectF(1, 2, 3, 4)));
        // Notes pages have no place on a slide.
        const SlideLayout pages =
            SlideLayout::detect(repeat(QSizeF(960, 540), 2) + repeat(QSizeF(595, 842), 2), {});
        // Pages 2 and 3 are the notes of slides 0 and 1, so a hit on page 3 has no slide to land
        // on.
        QCOMPARE(pages.toSlide(3, QRectF(1, 2, 3, 4), QSizeF(595, 842)), std::nullopt);
        QCOMPARE(pages.notesPart(1)->clip, QRectF());
    }

    // beamer's notes are dark text on paper; its slides have colour or a dark background.
    void notesLikeHalf_data() {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<Half>("notes");
        QTest::newRow("coloured slide, notes right")
            << QColor(0x20, 0x60, 0xc0) << QColor(Qt::white) << Half::Second;
        QTest::newRow("notes left of a dark slide")
            << QColor(Qt::white) << QColor(0x20, 0x20, 0x20) << Half::First;
        QTest::newRow("two coloured halves") << QColor(Qt::red) << QColor(Qt::blue) << Half::Unknown;
        QTest::newRow("two paper halves") << QColor(Qt::white) << QColor(Qt::white) << Half::Unknown;
    }

    void notesLikeHalf() {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(Half, notes);
        // Builds a small half page: a plain ground with one word in a contrasting pen. The fill is
        // needed because a new QImage starts with undefined pixels.
        const auto half = [](const QColor &paper) {
            QImage image(96, 72, QImage::Format_RGB32);
            image.fill(paper);
            QPainter painter(&image);
            painter.setPen(paper.lightness() > 128 ? Qt::black : Qt::white);
            painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Text"));
            return image;
        };
        QCOMPARE(SlideLayout::notesLikeHalf(half(first), half(second)), notes);
        // A half that could not be rendered gives no verdict, even when the other one is a proper
        // image.
        QCOMPARE(SlideLayout::notesLikeHalf(QImage(), half(second)), Half::Unknown);
    }
};

// Drawing text needs the fonts of a GUI application, which this macro sets up.
QTEST_MAIN(TestSlideLayout)
#include "tst_slidelayout.moc"
