#pragma once
// Everything the terminal wizard prints goes through here: plain text, with colour only when
// standard output is a terminal that can show it (a Windows console that takes virtual-terminal
// sequences) and NO_COLOR is not set, and in-place redrawing on every terminal (with NO_COLOR
// by carriage return and spaces alone, no escape sequence). Output to a terminal
// or pipe that has gone away is dropped without a fault.
//
// Text is wrapped at word boundaries to the terminal's width, or to kDefaultColumns when the
// output is no terminal (a script, a log) or its width is not known; texts written one after
// the other on a line wrap as one. In-place lines are not wrapped.

#include <cstddef>
#include <string>

#include "ui/console/WrapText.h"

enum ConsoleColour : int {
    COLOUR_NONE,
    COLOUR_GREY,
    COLOUR_RED,
    COLOUR_GREEN,
    COLOUR_YELLOW,
    COLOUR_BOLD,
};

class CConsoleOutput {
public:
    // bTerminal: output is a terminal (in-place drawing allowed); bColour: colours allowed.
    CConsoleOutput(int fd, bool bTerminal, bool bColour);

    // The settings for standard output in this environment: colour and in-place drawing on a
    // terminal that can show them, unless NO_COLOR is set (to anything).
    static CConsoleOutput ForStandardOutput();

    // The width lines are wrapped to when the terminal tells none, and the narrowest taken.
    static constexpr size_t kDefaultColumns = 80;
    static constexpr size_t kMinColumns = 20;

    // In-place drawing is possible.
    bool IsTerminal() const { return m_bTerminal; }
    bool HasColour() const { return m_bColour; }

    // The columns a line may fill now.
    size_t Columns() const;
    // Output a script reads (the run without the wizard) keeps its lines whole: no wrapping.
    void SetWrapping(bool bWrap) { m_bWrap = bWrap; }

    void Write(const std::string& strText);
    void WriteLine(const std::string& strText) { Write(strText + "\n"); }
    // The text in the colour, or plain when colour is off.
    std::string Coloured(const std::string& strText, ConsoleColour eColour) const;

    // In-place line (terminal only): replaces the current line with the text, without ending it.
    // It stays on the screen when later output begins (on the next line).
    void RewriteLine(const std::string& strText);
    // In-place line (terminal only) that later output replaces: a moving indicator.
    void DrawTransientLine(const std::string& strText);
    // Ends an in-place line that is still open, so that normal output starts on a new line (a
    // transient one is erased instead).
    void EndOpenLine();
    // The user ended a typed line (the terminal echoed it and its line end): output goes on at
    // the start of a line.
    void NoteTypedLine() { m_position = WrapPosition{}; }

private:
    enum OpenLine : int { LINE_NONE, LINE_KEPT, LINE_TRANSIENT };

    // Writes the bytes as they are.
    void WriteRaw(const std::string& strBytes);
    // Replaces the current line with an in-place one of the given kind.
    void DrawInPlace(const std::string& strText, OpenLine eKind);

    int m_fd;
    bool m_bTerminal;
    bool m_bColour;
    OpenLine m_eOpenLine = LINE_NONE;
    size_t m_nInPlaceChars = 0;   // the length of the in-place line drawn last
    WrapPosition m_position;   // where the wrapped text stands on its line
    bool m_bWrap = true;
};
