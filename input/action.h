#pragma once

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QMetaType>

// What a key or a clicker button can do. The numbers name the stored bindings ("input/keys/N"),
// so they never change; 6 and 8 belonged to retired actions and stay unused.
enum class Action : int {
    NextSlide = 0,
    PreviousSlide = 1,
    FirstSlide = 2,
    LastSlide = 3,
    NextReaderPage = 4,
    PreviousReaderPage = 5,
    ToggleBlackout = 7,
    ToggleTimer = 9,
    ExitPresentation = 10,
    TimerPlusMinute = 11,
    TimerMinusMinute = 12,
    TimerPlusTenSeconds = 13,
    TimerMinusTenSeconds = 14,
    ResetTimer = 15,
    LaserPointer = 16,
    Spotlight = 17,
    HighlightBox = 18,
    Overview = 19,
    BackToPrevious = 20,
    SetBookmarkOne = 21,
    GoToBookmarkOne = 22,
    SetBookmarkTwo = 23,
    GoToBookmarkTwo = 24,
    ZoomBox = 25,
    Pen = 26,
    Highlighter = 27,
    Eraser = 28,
    UndoInk = 29,
    ClearInk = 30,
    RehearseTalk = 31,
    PauseForQuestions = 32,
    // Scroll the speaker notes on the desk by most of their height.
    NotesDown = 33,
    NotesUp = 34,
    ToggleOutputCountdown = 35,
};
Q_DECLARE_METATYPE(Action)

// The key combinations bound to each action, in the order the user gave them. A missing action
// has no keys.
using KeyBindings = QMap<Action, QList<QKeySequence>>;
