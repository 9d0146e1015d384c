// Sets of readings grouped into sessions: by the name a notebook gives them,
// or, unnamed, into nights of testing, their dates compared as instants.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"

namespace foucault::notebook {

// Unnamed sets stay in one session while each follows the previous one by
// less than this: a night of testing across midnight stays whole.
inline constexpr long long kSessionGapSeconds = 8 * 3600;

// The instant of a date as written ("2026-12-20", "2026-12-20T21:30:00",
// "...Z", "...+05:00"), in seconds since 1970 UTC; a date or a date-time
// without an offset is in local time, a date alone at its midnight. Nothing
// when the text is not such a date.
std::optional<long long> instant_seconds(const std::string& date);

// Whether date a comes before date b as instants (as text where either is
// not a date).
bool earlier(const std::string& a, const std::string& b);

// earlier() for many comparisons among the same dates, each date's instant
// worked out once: a local time costs the C library a look at the system's
// time zone file every time.
class EarlierDates {
 public:
  bool operator()(const std::string& a, const std::string& b);

 private:
  const std::optional<long long>& instant(const std::string& date);
  std::map<std::string, std::optional<long long>, std::less<>> instants_;
};

struct DatedSet {
  analysis::ReadingSet set;
  std::optional<std::string> session;  // the name the notebook gave, if any
  // The set's instant in seconds since 1970 UTC, when the reader knows it
  // already (the journal's times are in UTC); taken from the date otherwise.
  std::optional<long long> instant;
};

// Named sets by their name; the unnamed ones in order of their instants,
// chained into nights, each named by the date of its first set (a second
// night starting on a day already named takes " (2)", and so on). Sessions
// come oldest first; within one, the sets keep the order they were given in
// (the unnamed ones, the order of their instants). Each date is read once,
// and sets already in time order are not sorted: linear in the sets then.
std::vector<analysis::Session> group_sessions(std::vector<DatedSet> sets);

}  // namespace foucault::notebook
