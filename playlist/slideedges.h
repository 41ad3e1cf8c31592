#pragma once

// What a step of the show does at the first and the last slide of its file. Within a file the
// show steps by itself; only at its edges, where a playlist goes on to another file, is this asked.
class SlideEdges {
public:
    virtual ~SlideEdges() = default;
    // Steps are swallowed: another file is being loaded for the show.
    virtual bool holdsSteps() const = 0;
    // Next on the file's last slide.
    virtual void nextAtLastSlide() = 0;
    // Previous on the file's first slide; false when the show is to take the step itself.
    virtual bool previousAtFirstSlide() = 0;
};
