// The guard's checks, each on the text of a header.
#include "report/serve/guard.h"

#include <cstdint>
#include <random>

namespace foucault::report {

std::string random_secret() {
  // std::random_device is the system's source (getrandom, or the CPU's)
  // in the libraries this builds with, never a seeded generator.
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string secret;
  for (int word = 0; word < 8; ++word) {
    std::uint32_t bits = source();
    for (int digit = 0; digit < 8; ++digit, bits >>= 4) secret += kHex[bits & 0xF];
  }
  return secret;
}

bool same_secret(std::string_view given, std::string_view secret) {
  if (given.size() != secret.size() || secret.empty()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < secret.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
  }
  return difference == 0;
}

namespace {

// "NAME:PORT", appended in place: GCC 12 warns falsely of an overlap when a
// literal is prepended to a number's text.
std::string with_port(std::string name, int port) {
  name += ':';
  name += std::to_string(port);
  return name;
}

}  // namespace

bool host_allowed(std::string_view host, int port) {
  return host == with_port("127.0.0.1", port) || host == with_port("localhost", port);
}

bool origin_allowed(std::string_view origin, int port) {
  return origin == with_port("http://127.0.0.1", port) ||
         origin == with_port("http://localhost", port);
}

std::string cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return std::string(pair.substr(equals + 1));
    }
  }
  return "";
}

std::string secret_cookie(const std::string& secret) {
  return std::string(kSecretCookie) + "=" + secret + "; Path=/; HttpOnly; SameSite=Strict";
}

std::string_view content_security_policy() {
  // The report's tables and charts carry style attributes, which no hash
  // or nonce covers; styles come from nowhere else, and scripts only from
  // the server's own file.
  return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; connect-src 'self'; base-uri 'none'; form-action 'self'; "
         "frame-ancestors 'none'";
}

}  // namespace foucault::report
