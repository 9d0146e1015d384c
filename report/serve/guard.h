// The workbench's guard: who may ask the server for what. The page is served
// on the loopback only, to the one browser that was given the address with
// its secret; the secret is then a cookie that scripts cannot read and that
// no other site's page sends.
#pragma once

#include <string>
#include <string_view>

namespace foucault::report {

// The name of the cookie that carries the secret.
inline constexpr char kSecretCookie[] = "workbench";

// The largest body a request may carry: a set of readings is a few hundred
// bytes.
inline constexpr std::size_t kMostBodyBytes = 64 * 1024;

// 256 bits from the system's random source, as 64 hexadecimal digits.
std::string random_secret();

// Whether the two texts are the same, in a time that does not depend on
// where they differ.
bool same_secret(std::string_view given, std::string_view secret);

// Whether a Host header names the server itself, 127.0.0.1 or localhost
// with its port, and no other name that could resolve to it (a DNS
// rebinding).
bool host_allowed(std::string_view host, int port);

// Whether an Origin header is the page's own: http://127.0.0.1:PORT or
// http://localhost:PORT.
bool origin_allowed(std::string_view origin, int port);

// The value of the cookie `name` in a Cookie header, empty without it.
std::string cookie_value(std::string_view header, std::string_view name);

// The Set-Cookie header that gives the browser the secret: for this server
// alone, never to scripts, never on another site's request.
std::string secret_cookie(const std::string& secret);

// The Content-Security-Policy of every answer: nothing from elsewhere, the
// scripts of the server's own file alone.
std::string_view content_security_policy();

}  // namespace foucault::report
