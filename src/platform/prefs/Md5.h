// The MD5 digest the preference checks are built on (through OpenSSL's EVP API).
// Not for anything that needs real collision resistance.
#pragma once

#include <string>
#include <string_view>

namespace sf {

// 32 lower-case hexadecimal digits, first digest byte first; empty (after a logged
// error) only if the digest library itself fails.
std::string ComputeMd5Hex(std::string_view bytes);

}  // namespace sf
