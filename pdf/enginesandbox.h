#pragma once

// Confines the calling process for good: from then on it can create, write, rename or delete no
// file, open no socket and start no program, whatever a document makes its engine do. The
// descriptors it was given still work. False when the system refused the filter.
namespace enginesandbox {

enum class Leave {
    // Reading files (fonts the document does not embed) and starting threads.
    Reading,
    // Nothing besides: no file opened at all and no thread or process started, for a process that
    // was handed every file it needs.
    Nothing,
};

bool confine(Leave leave = Leave::Reading);

// Ends the calling process with the program that started it, even when the program is killed
// before it can close what it handed over, and caps its address space at bytes, so that a file
// that inflates without end makes an allocation fail instead of taking the machine's memory.
void tieToParent(unsigned long long addressSpaceBytes);

} // namespace enginesandbox
