#pragma once
// Whether the user has asked to quit (Ctrl-C, a closed window) while the configuration run
// waited for the instrument. A quit request cuts the port's waits short, so what was read
// after it says nothing about the instrument; the run then ends as cancelled instead of
// blaming the instrument. The request stays pending: asking again gives the same answer.
bool QuitRequested();
