#pragma once
// The wizard's page texts name the buttons of a window ("Set serial parameters and click
// Connect", "Click Next to begin"). Those texts are the program's own and stay as they are; on
// the terminal, where the buttons are words, each is followed by the word to type.

#include <string>

// The text with " (type WORD)" after every button it tells the user to click:
// "Click Next to begin" becomes "Click Next (type next) to begin". Other texts are returned as
// they are; a button that already has its word is left alone.
std::string WithWordsToType(const std::string& strText);
