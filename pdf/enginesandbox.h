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

} // namespace enginesandbox
