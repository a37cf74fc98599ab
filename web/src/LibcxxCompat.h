// Forced into every browser-build translation unit: the browser compiler's C++ library has no
// floating-point std::from_chars / std::to_chars yet. Parsing falls back to strtof/strtod with
// from_chars' rules (no leading space or '+', no "0x" prefix, the longest number wins, range
// errors); printing finds the fewest digits that read back exactly and picks the shorter of the
// fixed and exponent forms, as the plain to_chars overload does, or the form a chars_format asks
// for (fixed or scientific).
#pragma once
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

// libc++ numbers its versions 13000, 14000, 15000, then 160000 and up. Floating-point to_chars
// came with 14, from_chars with 20.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 200000
#define EMBER_COMPAT_FROM_CHARS 1
#endif
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define EMBER_COMPAT_TO_CHARS 1
#endif

#if defined(EMBER_COMPAT_FROM_CHARS) || defined(EMBER_COMPAT_TO_CHARS)
namespace std {
namespace ember_compat {
template <typename T>
inline from_chars_result ParseFloating(const char* first, const char* last, T& value) {
  from_chars_result none{first, errc::invalid_argument};
  if (first >= last) return none;
  const char* p = first;
  if (*p == '-') ++p;
  if (p == last || *p == ' ' || *p == '+' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
    return none;
  // The strto* functions need a terminated string; numbers are short, longer input is cut where
  // no number can still be running.
  char buf[128];
  std::size_t n = static_cast<std::size_t>(last - first);
  if (n >= sizeof buf) n = sizeof buf - 1;
  std::memcpy(buf, first, n);
  buf[n] = '\0';
  // from_chars reads "0x1p3" as the number 0 followed by text; strto* would read hex.
  std::size_t lead = static_cast<std::size_t>(p - first);
  if (n >= lead + 2 && buf[lead] == '0' && (buf[lead + 1] == 'x' || buf[lead + 1] == 'X')) buf[lead + 1] = '\0';
  char* end = nullptr;
  errno = 0;
  T parsed;
  if constexpr (sizeof(T) == sizeof(float))
    parsed = std::strtof(buf, &end);
  else
    parsed = std::strtod(buf, &end);
  if (end == buf) return none;
  from_chars_result r{first + (end - buf), errc()};
  if (errno == ERANGE) {
    r.ec = errc::result_out_of_range;
    return r;
  }
  value = parsed;
  return r;
}

// Shortest: the plain overload (fewest characters, fixed on a tie); the others print the shortest
// digits that read back exactly in printf's %f or %e form, or for General in the form %g picks
// at its default precision (fixed for exponents from -4 to 5).
enum class Form { Shortest, Fixed, Scientific, General };

template <typename T>
inline to_chars_result PrintShortest(char* first, char* last, T value, Form form = Form::Shortest) {
  // Room for the longest fixed form (a double's 309 whole digits).
  char out[420];
  std::size_t len = 0;
  auto put = [&](char c) { out[len++] = c; };
  if (std::signbit(value)) put('-');
  const T mag = std::fabs(value);
  if (std::isnan(value)) {
    for (const char* c = "nan"; *c; ++c) put(*c);
  } else if (std::isinf(value)) {
    for (const char* c = "inf"; *c; ++c) put(*c);
  } else if (mag == 0) {
    for (const char* c = form == Form::Scientific ? "0e+00" : "0"; *c; ++c) put(*c);
  } else {
    // Fewest significant digits that read back as the same value.
    constexpr int kMaxPrecision = sizeof(T) == sizeof(float) ? 8 : 16;
    char sci[40];
    for (int p = 0; p <= kMaxPrecision; ++p) {
      std::snprintf(sci, sizeof sci, "%.*e", p, static_cast<double>(mag));
      T back;
      if constexpr (sizeof(T) == sizeof(float))
        back = std::strtof(sci, nullptr);
      else
        back = std::strtod(sci, nullptr);
      if (back == mag) break;
    }
    char digits[24];
    int nd = 0;
    const char* c = sci;
    for (; *c && *c != 'e'; ++c)
      if (*c >= '0' && *c <= '9') digits[nd++] = *c;
    const int exp10 = std::atoi(c + 1);
    while (nd > 1 && digits[nd - 1] == '0') --nd;
    // Exponent form: d[.ddd]e+XX (at least two exponent digits).
    char e[40];
    int ne = 0;
    e[ne++] = digits[0];
    if (nd > 1) {
      e[ne++] = '.';
      for (int i = 1; i < nd; ++i) e[ne++] = digits[i];
    }
    ne += std::snprintf(e + ne, sizeof e - ne, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
    // Fixed form.
    char f[400];
    int nf = 0;
    if (exp10 >= 0) {
      for (int i = 0; i <= exp10 || i < nd; ++i) {
        if (i == exp10 + 1) f[nf++] = '.';
        f[nf++] = i < nd ? digits[i] : '0';
        if (nf > 380) break;
      }
    } else {
      f[nf++] = '0';
      f[nf++] = '.';
      for (int i = 0; i < -exp10 - 1 && nf < 380; ++i) f[nf++] = '0';
      for (int i = 0; i < nd; ++i) f[nf++] = digits[i];
    }
    const bool fixed = form == Form::Fixed || (form == Form::Shortest && nf <= ne) ||
                       (form == Form::General && exp10 < 6 && exp10 >= -4);
    if (fixed && exp10 >= nd) {
      // A whole number printed in full: its digits are the exact value rather than the short
      // digits padded with zeros (same length, nearer the value).
      nf = std::snprintf(f, sizeof f, "%.0f", static_cast<double>(mag));
    }
    const char* pick = fixed ? f : e;
    const int n = fixed ? nf : ne;
    for (int i = 0; i < n; ++i) put(pick[i]);
  }
  if (static_cast<std::size_t>(last - first) < len) return {last, errc::value_too_large};
  std::memcpy(first, out, len);
  return {first + len, errc()};
}

template <typename T>
inline to_chars_result PrintInFormat(char* first, char* last, T value, chars_format format) {
  switch (format) {
    case chars_format::fixed: return PrintShortest(first, last, value, Form::Fixed);
    case chars_format::scientific: return PrintShortest(first, last, value, Form::Scientific);
    case chars_format::general: return PrintShortest(first, last, value, Form::General);
    default: return {first, errc::invalid_argument};  // hexadecimal output is not offered
  }
}
}  // namespace ember_compat

#ifdef EMBER_COMPAT_FROM_CHARS
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return ember_compat::ParseFloating(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return ember_compat::ParseFloating(first, last, value);
}
#endif
#ifdef EMBER_COMPAT_TO_CHARS
inline to_chars_result to_chars(char* first, char* last, float value) {
  return ember_compat::PrintShortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return ember_compat::PrintShortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  return ember_compat::PrintInFormat(first, last, value, format);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  return ember_compat::PrintInFormat(first, last, value, format);
}
#endif
}  // namespace std
#endif
#endif
