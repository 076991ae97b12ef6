/*
 * Collects candidate folders in a fixed order and returns the first that holds executable initdb
 * and postgres programs. An unset variable, a failed pg_config or a missing Debian folder adds no
 * usable candidate, so the search fails only after every candidate has been tried.
 */
#include "store/postgres_install.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "store/store_error.h"

namespace orbisk::store {

namespace {
bool holdsServerPrograms(const std::string& dir) {
  // An empty candidate, such as a failed pg_config read, is refused before access() would look at
  // "/initdb" at the root.
  return !dir.empty() && ::access((dir + "/initdb").c_str(), X_OK) == 0 &&
         ::access((dir + "/postgres").c_str(), X_OK) == 0;
}

std::string pgConfigBinDir() {
  FILE* p = ::popen("pg_config --bindir 2>/dev/null", "r");
  if (!p) return "";
  std::array<char, 4096> buf{};
  std::string out;
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  ::pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// /usr/lib/postgresql/<major>/bin, newest major first.
std::vector<std::string> debianBinDirs() {
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
  // With the error_code form, a folder that does not exist leaves the loop empty instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit))
      found.emplace_back(std::atoi(name.c_str()), entry.path().string() + "/bin");
  }
  // Sorted by the numeric value of the name, so "16", "15", "9" are tried in that order, which
  // sorting the names as text would not give.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> dirs;
  for (auto& f : found) dirs.push_back(f.second);
  return dirs;
}
}  // namespace

std::string findPostgresBinDir() {
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("ORBISK_PG_BINDIR")) candidates.emplace_back(env);
  candidates.push_back(pgConfigBinDir());
  // pg_config may come from the client package only; the server lives here on Debian.
  candidates.push_back("/usr/lib/postgresql/15/bin");
  for (auto& d : debianBinDirs()) candidates.push_back(d);
  candidates.push_back("/usr/local/pgsql/bin");
  for (const auto& dir : candidates)
    if (holdsServerPrograms(dir)) return dir;
  throw StoreError("PostgreSQL server programs (initdb, postgres) not found; install the postgresql package");
}

}  // namespace orbisk::store
