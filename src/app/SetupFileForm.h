#pragma once
// The form of the setup file's text, read line by line before any of its values is used: one
// [Setup] section spelt so, each key once and spelt as the program spells it, no byte-order
// mark and no tabs. The profile reader forgives all of these (a misspelt section or key reads
// as missing and takes its built-in default), so a file the user got wrong would otherwise
// start an upgrade with values the user never wrote.

#include <string>
#include <string_view>
#include <vector>

struct SetupFileForm {
    // Each fault a paragraph naming the setup file, the line and what the user wrote.
    std::vector<std::string> faults;
    // False when the file holds no [Setup] section: every value would be a default.
    bool bSetupSection = false;
    // The keys the [Setup] section gives, spelt as the program spells them.
    std::vector<std::string> keysWritten;

    bool Gives(std::string_view key) const;
};

SetupFileForm ReadSetupFileForm(std::string_view text, const std::string& strSetupPath);
