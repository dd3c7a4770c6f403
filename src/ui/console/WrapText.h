#pragma once
// Word wrap for the terminal. A line that would run past the width is broken at a blank and
// goes on under the first character of the line's text (its leading blanks, and after a "- "
// or "* " list mark, under the text of the item). Line ends of the text are kept, and a line
// that fits is kept byte for byte, trailing blanks included, so a script that looks for a text
// finds it as the program holds it. Blanks that a break replaces are dropped. A word longer
// than a whole line (a long path) is left whole on a line of its own rather than cut.
// Escape sequences (colour) take no column; neither do the continuation bytes of UTF-8.

#include <cstddef>
#include <string>

// Where a text begins on the screen, so that texts written one after the other wrap as one.
struct WrapPosition {
    size_t nColumn = 0;         // columns already taken on the current line
    size_t nIndent = 0;         // where a continuation of the current line begins
    bool bLineStart = true;     // only blanks (and a list mark) so far on the current line
    bool bAfterBlank = false;   // the last character was a blank: the line may break here
};

// The text with line ends put in where its lines would run past nWidth columns; position is
// where the text begins and is moved to where it ends.
std::string WrapText(const std::string& strText, size_t nWidth, WrapPosition& position);

// The same for a text that begins a line.
std::string WrapText(const std::string& strText, size_t nWidth);

// The number of screen lines the text takes at nWidth columns (a last line without its line
// end counts).
size_t WrappedLineCount(const std::string& strText, size_t nWidth);
