// Nights of testing: dates read as instants, sets chained into sessions.
#include "notebook/sessions.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <map>

namespace foucault::notebook {

namespace {

// Takes exactly `count` ASCII digits, with no sign or space. Text that ends early gives nothing,
// so a success also proves that the characters up to at + count exist. In "2026-1-05" the month is
// read from "1-" and fails.
std::optional<int> digits(const std::string& text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<long long> instant_seconds(const std::string& date) {
  const auto year = digits(date, 0, 4), month = digits(date, 5, 2), day = digits(date, 8, 2);
  // The order of the tests matters: once the day has been read, the text has at least 10
  // characters, and indexing 4 and 7 stays within it.
  if (!year || !month || !day || date[4] != '-' || date[7] != '-') return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{std::chrono::year{*year}, std::chrono::month{unsigned(*month)},
                           std::chrono::day{unsigned(*day)}};
  // Refuses days the calendar lacks, such as 2026-02-30, which the digits alone let through.
  if (!ymd.ok()) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  std::size_t at = 10;
  if (date.size() > 10) {
    if (date[10] != 'T' && date[10] != ' ') return std::nullopt;
    // A clock needs its seconds: "2026-12-20T21:30" is no instant.
    const auto h = digits(date, 11, 2), m = digits(date, 14, 2), s = digits(date, 17, 2);
    if (!h || !m || !s || date[13] != ':' || date[16] != ':') return std::nullopt;
    hour = *h;
    minute = *m;
    second = *s;
    at = 19;
  }
  const long long days = sys_days{ymd}.time_since_epoch().count();
  const long long clock = hour * 3600LL + minute * 60LL + second;
  if (at == date.size()) {
    // Local time: what the system's time zone makes of that wall clock.
    std::tm local{};
    local.tm_year = *year - 1900;
    local.tm_mon = *month - 1;
    local.tm_mday = *day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value leaves it to mktime to find whether daylight saving time applied on that
    // date.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    // When mktime gives no time, the wall clock is taken as UTC.
    if (t == static_cast<std::time_t>(-1)) return days * 86400 + clock;
    return static_cast<long long>(t);
  }
  if (date.substr(at) == "Z") return days * 86400 + clock;
  const auto oh = digits(date, at + 1, 2), om = digits(date, at + 4, 2);
  // Exactly six characters must follow the clock, as in "+05:00"; fractional seconds are therefore
  // refused.
  if (date.size() != at + 6 || (date[at] != '+' && date[at] != '-') || !oh || !om ||
      date[at + 3] != ':') {
    return std::nullopt;
  }
  // The offset is how far local time runs ahead of UTC, hence subtracted: 21:30+05:00 is 16:30
  // UTC. The sign covers the minutes too, so -03:30 is -12600 seconds.
  const long long offset = (*oh * 3600LL + *om * 60LL) * (date[at] == '-' ? -1 : 1);
  return days * 86400 + clock - offset;
}

bool earlier(const std::string& a, const std::string& b) {
  const std::optional<long long> ta = instant_seconds(a);
  const std::optional<long long> tb = instant_seconds(b);
  if (ta && tb) return *ta < *tb;
  return a < b;
}

const std::optional<long long>& EarlierDates::instant(const std::string& date) {
  const auto found = instants_.find(date);
  if (found != instants_.end()) return found->second;
  // Text that is no date is remembered as well, as an empty instant. A std::map leaves its
  // elements in place when it grows, so references returned earlier stay valid.
  return instants_.emplace(date, instant_seconds(date)).first->second;
}

bool EarlierDates::operator()(const std::string& a, const std::string& b) {
  const std::optional<long long> ta = instant(a);
  const std::optional<long long>& tb = instant(b);
  if (ta && tb) return *ta < *tb;
  return a < b;
}

// Named sets join their sessions in the first pass while unnamed ones are put aside; these are
// then chained into nights, and last all sessions are ordered together. Names must be complete
// before the nights are named, so that no night takes one of them.
std::vector<analysis::Session> group_sessions(std::vector<DatedSet> sets) {
  // A date not read as an instant sorts last rather than nowhere.
  static constexpr long long kLast = std::numeric_limits<long long>::max();
  struct Timed {
    analysis::ReadingSet set;
    std::optional<long long> instant;
    long long key() const { return instant.value_or(kLast); }
  };
  std::vector<analysis::Session> sessions;
  // Runs parallel to `sessions`: whatever adds a session adds its key here too, as the final
  // ordering looks keys up by session index.
  std::vector<long long> earliest;  // each session's earliest instant, as a sort key
  std::map<std::string, std::size_t> named;
  std::vector<Timed> unnamed;
  for (DatedSet& dated : sets) {
    const std::optional<long long> instant =
        dated.instant ? dated.instant : instant_seconds(dated.set.date);
    if (!dated.session) {
      unnamed.push_back({std::move(dated.set), instant});
      continue;
    }
    // For a new name this records the index that the push_back below fills; a known name keeps its
    // index.
    auto [where, added] = named.try_emplace(*dated.session, sessions.size());
    const std::size_t at = where->second;
    if (added) {
      sessions.push_back({*dated.session, dated.set.date, {}});
      earliest.push_back(instant.value_or(kLast));
    } else if (instant.value_or(kLast) < earliest[at]) {
      sessions[at].date = dated.set.date;
      // The instant is present here: a missing one counts as kLast, which is never less than a
      // stored key.
      earliest[at] = *instant;
    }
    sessions[at].sets.push_back(std::move(dated.set));
  }
  const auto by_instant = [](const Timed& a, const Timed& b) { return a.key() < b.key(); };
  if (!std::is_sorted(unnamed.begin(), unnamed.end(), by_instant)) {
    // Stable, so sets with equal instants keep the order they were given in.
    std::stable_sort(unnamed.begin(), unnamed.end(), by_instant);
  }
  std::optional<long long> previous;
  // In time order, the nights of one date follow each other: a night is told
  // from those before it by the count of that date's nights, and from the
  // named sessions by their names.
  std::string last_day;
  int same_day = 0;
  for (Timed& timed : unnamed) {
    // The gap is measured from the previous set, not from the night's first: sets at 21:00, 02:00
    // and 09:00 make one night of 12 hours. A gap of exactly 8 hours starts another, and so does a
    // set without an instant.
    const bool follows =
        previous && timed.instant && *timed.instant - *previous < kSessionGapSeconds;
    if (!follows) {
      const std::string day = timed.set.date.substr(0, 10);
      same_day = day == last_day ? same_day + 1 : 1;
      last_day = day;
      const auto name_of = [&](int n) {
        return n == 1 ? day : day + " (" + std::to_string(n) + ")";
      };
      // If a named session is already called "2026-12-20", that day's first night becomes
      // "2026-12-20 (2)". The loop advances same_day itself, so the next night of that day
      // continues at 3.
      std::string name = name_of(same_day);
      while (named.count(name) > 0) name = name_of(++same_day);
      // In time order, a night's first set is its earliest.
      sessions.push_back({name, timed.set.date, {}});
      earliest.push_back(timed.key());
    }
    previous = timed.instant;
    sessions.back().sets.push_back(std::move(timed.set));
  }
  // The sessions oldest first, by the instant of their earliest set.
  std::vector<std::size_t> order(sessions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto older = [&](std::size_t a, std::size_t b) { return earliest[a] < earliest[b]; };
  if (std::is_sorted(order.begin(), order.end(), older)) return sessions;
  // Indices are sorted rather than sessions, because `earliest` is addressed by the original
  // positions. Each index occurs once, so each session is moved from once.
  std::stable_sort(order.begin(), order.end(), older);
  std::vector<analysis::Session> sorted;
  sorted.reserve(sessions.size());
  for (std::size_t i : order) sorted.push_back(std::move(sessions[i]));
  return sorted;
}

}  // namespace foucault::notebook
