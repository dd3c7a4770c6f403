#pragma once
// A symbolic link to the simulated instrument's device, under a name of the user's choice
// (a fixed port name for scripts, or a COMn entry of a wine prefix). It is removed when the
// server ends, unless something else has taken its place meanwhile.

#include <string>

class CDeviceLink {
public:
    CDeviceLink() = default;
    ~CDeviceLink() { Remove(); }
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // Makes strLinkPath point at strTarget. A symbolic link already there is replaced; anything
    // else (a file, a directory, a device) is refused. False with a reason.
    bool Create(const std::string& strLinkPath, const std::string& strTarget, std::string& strError);

    // Removes the link if it still points at the target; does nothing otherwise.
    void Remove();

private:
    std::string m_strLinkPath;
    std::string m_strTarget;
};
