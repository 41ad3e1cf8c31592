#pragma once

#include <QString>

namespace deck {

// The number of distinct slides of the sample deck; longer decks repeat them as further parts.
constexpr int SampleSlides = 12;

// Where the sample deck keeps a speaker's notes: nowhere, beside (Right, Left) or below (Bottom)
// each slide on one page twice its size, as beamer does for a second screen, or on portrait notes
// pages after all the slides (Pages), as an office suite exports them.
enum class DeckNotes { None, Right, Left, Bottom, Pages };

// Writes a 16:9 sample presentation (960 x 540 points) with pages slides to path: titles and body
// text, vector charts and diagrams, and embedded photographs made up on the spot, with the notes
// where notes says. Needs a QGuiApplication for the fonts. Returns false when pages is below 1 or
// the file cannot be written.
bool writeSampleDeck(const QString &path, int pages = SampleSlides, DeckNotes notes = DeckNotes::None);

// Writes a long A4 report with pages pages: running text, bar charts and photographs, the word
// "harbour" on every page. The long-document benchmarks read it.
bool writeReport(const QString &path, int pages);

// Writes the sample deck with the speaker notes of each slide in a text annotation on it (see
// speakerNote). Returns false when the file cannot be written.
bool writeAnnotatedDeck(const QString &path, int pages = SampleSlides);
// The speaker notes writeAnnotatedDeck puts on a slide (0-based); the fourth slide's are long.
QString speakerNote(int slide);

} // namespace deck
