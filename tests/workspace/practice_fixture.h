// A practice in memory built by hand, for the figures that read it.
#pragma once

#include <cstdio>
#include <string>

#include "workspace/practice.h"

namespace orbisk::workspace::testing {

// A UUID whose last digits are `n`.
inline std::string uuid(int n) {
  // 24 fixed characters plus 12 zero-padded digits and the terminator need 37 bytes, so 40 holds
  // any n of up to twelve digits; uuid(7) ends in "000000000007".
  char buf[40];
  std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", n);
  return buf;
}

// Builds a PracticeData row by row without a database. Ids come from one counter shared by
// clients, sessions and packages, so no two rows of any kind get the same id.
struct PracticeBuilder {
  PracticeData data;
  int next = 1;

  std::string client(const std::string& name, const std::string& birthDate = "1990-01-01",
                     const std::string& status = "active") {
    ClientEntry c =
        clientEntryOf({{"id", uuid(next++)}, {"name", name}, {"birth_date", birthDate}, {"status", status}});
    // size() before push_back is the index the new client will take, so clientAt points at it.
    data.clientAt[c.id] = data.clients.size();
    data.clients.push_back(c);
    return c.id;
  }
  std::string session(const std::string& clientId, const std::string& date, long long fee,
                      const std::string& currency = "$", std::optional<std::string> status = std::nullopt,
                      const std::string& time = "", bool fromPackage = false) {
    const std::string id = uuid(next++);
    SessionFacts s;
    // The client id must be uuid() text, because the optional is dereferenced unchecked; the
    // builder never checks that such a client was added.
    s.clientId = *rowIdOf(clientId);
    s.sessionDate = date;
    s.fee = fee;
    s.currency = currency;
    s.apptStatus = status;
    s.sessionTime = time;
    s.fromPackage = fromPackage;
    data.sessions[*rowIdOf(id)] = s;
    return id;
  }
  void package(const std::string& clientId, const std::string& date, long long price,
               const std::string& currency = "$") {
    PackageFacts p;
    p.clientId = *rowIdOf(clientId);
    p.purchasedAt = date;
    p.price = price;
    p.currency = currency;
    // The package id is drawn but not returned, so a test cannot refer to this package later.
    data.packages[*rowIdOf(uuid(next++))] = p;
  }
};

// Milliseconds of a UTC date and time "YYYY-MM-DD HH:MM".
std::int64_t utcMs(const std::string& when);

}  // namespace orbisk::workspace::testing
