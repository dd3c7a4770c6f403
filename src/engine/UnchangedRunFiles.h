#pragma once
// Files a run captured and that end up unused. A run that ends before it changed the instrument
// (no download began, no restore was sent, the serial settings set back or never moved) leaves
// no saved file it wrote itself: such a file equals what the instrument still holds, the
// archive keeps its copy, and a later run must never take it for data of an upgrade that was
// cut off (the instrument may be recalibrated by then). Files an earlier run left, and files
// the run did not write, are never touched here.

#include <string>

// True when strPath is a saved file this run wrote whose run would end with the instrument
// unchanged: it goes when the run ends, and a list of kept files leaves it out. Also true for a
// file the read-back found in the instrument, which the upgrade deletes before it ends.
bool GoesAtRunEnd(const std::string& strPath);

// Removes the saved files (and their owner files) this run wrote, when the instrument has not
// been changed; nothing otherwise. A file that cannot be removed is reported and then counts as
// kept. Safe to call more than once.
void RemoveFilesOfUnchangedRun();
