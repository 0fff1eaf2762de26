#pragma once

#include <string>

// Text from outside (an option's value, a file name) as it may be shown in
// one line: a control character as \n, \t, \r or \xHH, and each byte that is
// not part of valid UTF-8 as \xHH; a backslash stays as it is.
std::string Printable(const std::string& text);
