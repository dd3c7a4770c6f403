#pragma once
// Where a listing the instrument sends in answer to a command ends, read line by line: at the
// first prompt after the listing's own lines have begun. A reply to an earlier command may
// still be arriving when the listing is asked for (its text and its prompt, however late): its
// lines are not the listing's and its prompt does not end the listing. Only when the line then
// stays silent for a whole line is the listing taken as one that is not coming (the instrument
// answered the command with an error, say).

class CListingExtent {
public:
    // Takes the next line read; true when the listing has ended with it. bListingLine: the
    // line is one of the listing's own (it holds one of its entries); bHeardNothing: not a
    // single character came for the line.
    bool EndsWith(const char* pszLine, bool bListingLine, bool bHeardNothing);

    // A line of the listing's own has come.
    bool HasBegun() const { return m_bBegun; }

private:
    bool m_bBegun = false;
    bool m_bStrayPrompt = false;   // a prompt came before the listing began
};
