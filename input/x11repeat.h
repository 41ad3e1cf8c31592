#pragma once

// Asks the X server to repeat a held key with presses only, for this program's connection. By
// default X11 repeats a held key as a release and a press with the same time; Qt tells such a pair
// from a real release by looking for the press in its queue, and when the press has not arrived
// yet (a few ms later, under load) the release reaches the program as a real one and the press as
// a new press. Does nothing on other window systems or when the server has no XKB.
void requestPressOnlyAutoRepeat();
