#pragma once

// Confines the calling process for good: from then on it can create, write, rename or delete no
// file, open no socket and start no program, whatever a document makes its engine do. Reading
// files (fonts the document does not embed) and the socket it was given still work. False when
// the system refused the filter.
namespace enginesandbox {

bool confine();

} // namespace enginesandbox
