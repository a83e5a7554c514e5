#pragma once
// Opening a link taken from data (a web address in a grid cell) with the
// desktop's opener. Only http, https and mailto addresses are handed on;
// anything else (a file name, a program's path, a "file:" address) is
// refused, so that nothing a data file holds is ever run.
//
// The opener is "xdg-open", started with an argument list, never through a
// shell, and not waited for. A test can record the links instead of opening
// them; on the off-screen platform nothing is started without a recorder.
#include <functional>
#include <string>

// Whether the address starts with "http://", "https://" or "mailto:" (any
// case, leading blanks ignored) and holds no control characters.
bool IsDesktopLink(const std::string& Url);
// Hands an accepted address to the opener: true when it went to the
// recorder or the opener started; false when refused or not started.
bool OpenLinkWithDesktop(const std::string& Url);
// While set, accepted addresses go to Recorder instead of the desktop; an
// empty function puts the desktop back.
using TLinkRecorder = std::function<void(const std::string& Url)>;
void SetLinkRecorder(TLinkRecorder Recorder);
