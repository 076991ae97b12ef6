// Build-time generator of the two daily ephemeris tables.
//
//   orbisk_ephemeris json EPHE_DIR OUT_DIR
//       planets.json and minor-bodies.json: apparent geocentric ecliptic-of-date longitude
//       and latitude at 00:00 UTC of every day 1900-01-01 ... 2100-01-01, four decimals,
//       from the Swiss Ephemeris files in EPHE_DIR (it refuses to fall back to its
//       built-in analytical theory).
//   orbisk_ephemeris pack PLANETS_JSON MINOR_BODIES_JSON OUT_BIN
//       the packed image the chart engine links in (see src/chart/ephemeris_pack.h).
#include <swephexp.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "chart/ephemeris_pack.h"

namespace {

constexpr int SAMPLES = 73050;
constexpr double FIRST_JD_UT = 2415020.5;  // 1900-01-01 00:00 UT

struct BodySpec {
  const char* key;
  int swe;
};
const BodySpec PLANETS[] = {{"Sun", SE_SUN},       {"Mercury", SE_MERCURY}, {"Venus", SE_VENUS},
                            {"Mars", SE_MARS},     {"Jupiter", SE_JUPITER}, {"Saturn", SE_SATURN},
                            {"Uranus", SE_URANUS}, {"Neptune", SE_NEPTUNE}, {"Pluto", SE_PLUTO}};
const BodySpec MINOR_BODIES[] = {
    {"Chiron", SE_CHIRON}, {"Ceres", SE_CERES}, {"Pallas", SE_PALLAS}, {"Juno", SE_JUNO}, {"Vesta", SE_VESTA}};

// Degrees times 10,000, rounded; a longitude rounding up to 360 becomes 0.
std::int32_t tenThousandths(double deg, bool longitude) {
  // The value is rounded to the nearest ten-thousandth of a degree, and for longitudes a full
  // circle wraps to zero. For example, 359.99996 becomes 3,599,999.6, which rounds to 3,600,000
  // and is stored as 0; a latitude of -1.23456 gives -12,346.
  auto v = static_cast<std::int32_t>(std::llround(deg * 10'000.0));
  if (longitude && v >= 3'600'000) v -= 3'600'000;
  return v;
}

// At most four decimals, no trailing zeros.
void writeNumber(std::string& out, std::int32_t v) {
  if (v < 0) out += '-';
  // The value is negated through 64 bits so that the most negative int32 does not overflow.
  // Examples: -50 prints as "-0.005" (integer part 0, fraction "0050" trimmed to "005"), 5000
  // prints as "0.5", and 20000 prints as "2".
  const std::uint32_t a = v < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(v)) : v;
  out += std::to_string(a / 10'000);
  std::uint32_t frac = a % 10'000;
  if (frac == 0) return;
  char digits[5];
  // Since frac is below 10,000, the four zero-padded digits plus the terminator fit the five-byte
  // buffer.
  std::snprintf(digits, sizeof digits, "%04u", frac);
  std::string d(digits);
  while (d.back() == '0') d.pop_back();
  out += '.';
  out += d;
}

// Returns the current UTC time in ISO 8601 form with milliseconds; it is used only as the
// "fetched" stamp in each JSON meta block.
std::string nowIso() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

// The result is false if the file could not be opened or the write failed.
bool writeFile(const std::string& path, const std::string& content) {
  std::ofstream f(path, std::ios::binary);
  f << content;
  return static_cast<bool>(f);
}

int makeJson(const std::string& epheDir, const std::string& outDir) {
  // The path must be set before any swe_calc_ut call so that the library reads its files from
  // EPHE_DIR.
  swe_set_ephe_path(epheDir.c_str());
  char version[AS_MAXCH];
  swe_version(version);
  const struct {
    const char* name;
    const BodySpec* bodies;
    std::size_t count;
    const char* dataFile;
  } files[] = {{"planets.json", PLANETS, std::size(PLANETS), "sepl_18.se1"},
               {"minor-bodies.json", MINOR_BODIES, std::size(MINOR_BODIES), "seas_18.se1"}};
  for (const auto& file : files) {
    std::string out;
    out.reserve(12'000'000);
    out += "{\"meta\":{";
    out += "\"source\":\"Swiss Ephemeris " + std::string(version) + " (libswe) with its JPL DE431-based file " +
           file.dataFile + "\",";
    out += "\"center\":\"geocentric (Earth's centre)\",";
    out += "\"quantities\":\"apparent ecliptic longitude/latitude, true ecliptic and equinox of date\",";
    out += "\"start\":\"1900-01-01\",\"stop\":\"2100-01-01\",\"step\":\"1d\",";
    out += "\"fetched\":\"" + nowIso() + "\"},\"bodies\":{";
    for (std::size_t b = 0; b < file.count; ++b) {
      std::vector<std::int32_t> lon(SAMPLES), lat(SAMPLES);
      for (int k = 0; k < SAMPLES; ++k) {
        double x[6];
        char error[AS_MAXCH] = "";
        // Sample k is taken at midnight UT, k days after 1900-01-01.
        const int flags = swe_calc_ut(FIRST_JD_UT + k, file.bodies[b].swe, SEFLG_SWIEPH, x, error);
        // The returned flags lack SEFLG_SWIEPH when the library fell back to another method.
        // Either that or an error stops the run, and the current file is not written, although a
        // file finished earlier stays on disk.
        if (flags < 0 || (flags & SEFLG_SWIEPH) == 0) {
          std::cerr << "orbisk_ephemeris: " << file.bodies[b].key << " day " << k
                    << ": the ephemeris files were not used: " << error << "\n";
          return 1;
        }
        lon[k] = tenThousandths(x[0], true);
        lat[k] = tenThousandths(x[1], false);
      }
      // A comma goes before every body except the first, keeping the "bodies" object valid JSON.
      if (b > 0) out += ',';
      // makePack reads "stepDays", "n", "lon" and "lat" back from this object; "firstT" is written
      // but not read there.
      out += "\n\"" + std::string(file.bodies[b].key) +
             "\":{\"firstT\":\"1900-Jan-01 00:00\",\"stepDays\":1,\"n\":" + std::to_string(SAMPLES) + ",\n\"lon\":[";
      for (int k = 0; k < SAMPLES; ++k) {
        if (k > 0) out += ',';
        writeNumber(out, lon[k]);
      }
      out += "],\n\"lat\":[";
      for (int k = 0; k < SAMPLES; ++k) {
        if (k > 0) out += ',';
        writeNumber(out, lat[k]);
      }
      out += "]}";
    }
    out += "\n}}\n";
    if (!writeFile(outDir + "/" + file.name, out)) {
      std::cerr << "orbisk_ephemeris: cannot write " << outDir << "/" << file.name << "\n";
      return 1;
    }
  }
  swe_close();
  return 0;
}

int makePack(const std::string& planetsPath, const std::string& minorPath, const std::string& outPath) {
  using namespace orbisk::chart::pack;
  struct Series {
    std::string key;
    std::uint32_t file;
    double stepDays;
    std::vector<std::int32_t> lon, lat;
  };
  std::vector<Series> all;
  const std::pair<const std::string*, std::uint32_t> inputs[] = {{&planetsPath, PLANET_FILE},
                                                                 {&minorPath, MINOR_BODY_FILE}};
  // The planets file is read first, so its series come before the minor bodies in the pack, each
  // tagged with its file index.
  for (const auto& [path, fileIndex] : inputs) {
    std::ifstream in(*path, std::ios::binary);
    // With exceptions disabled, a parse failure (including a file that could not be opened) yields
    // a discarded value instead of throwing.
    const auto doc = nlohmann::ordered_json::parse(in, nullptr, false);  // keeps the body order
    if (doc.is_discarded() || !doc.contains("bodies") || !doc["bodies"].is_object()) {
      std::cerr << "orbisk_ephemeris: " << *path << " is not an ephemeris document\n";
      return 1;
    }
    for (const auto& [key, s] : doc["bodies"].items()) {
      // at() throws when a field is missing, which ends the program without a message.
      Series series{key, fileIndex, s.at("stepDays").get<double>(), {}, {}};
      const auto n = s.at("n").get<std::size_t>();
      // Keys of 16 or more characters are rejected before the key is copied byte for byte into the
      // entry; the zero-initialised entry leaves its remaining key bytes zero.
      if (key.size() >= 16 || s.at("lon").size() != n || s.at("lat").size() != n) {
        std::cerr << "orbisk_ephemeris: series " << key << " is malformed\n";
        return 1;
      }
      // The four-decimal JSON numbers are turned back into ten-thousandths; 123.4567 becomes
      // 1,234,567, and 360 becomes 0.
      for (const auto& v : s["lon"]) series.lon.push_back(tenThousandths(v.get<double>(), true));
      for (const auto& v : s["lat"]) series.lat.push_back(tenThousandths(v.get<double>(), false));
      all.push_back(std::move(series));
    }
  }
  PackHeader header{};
  std::memcpy(header.magic, MAGIC, sizeof MAGIC);
  header.seriesCount = static_cast<std::uint32_t>(all.size());
  // The header and entries are written as raw struct bytes, so the image keeps this machine's byte
  // order and padding.
  std::string image(reinterpret_cast<const char*>(&header), sizeof header);
  // The layout is the header, then one PackSeries entry per series, then each series' lon array
  // followed by its lat array. With n = 73,050, each array takes 292,200 bytes.
  std::uint64_t offset = sizeof(PackHeader) + all.size() * sizeof(PackSeries);
  for (const auto& s : all) {
    PackSeries entry{};
    std::memcpy(entry.key, s.key.data(), s.key.size());
    entry.file = s.file;
    entry.n = static_cast<std::uint32_t>(s.lon.size());
    entry.stepDays = s.stepDays;
    entry.lonOffset = offset;
    // lat is given the length of lon here; the check above made both equal to n.
    offset += s.lon.size() * sizeof(std::int32_t);
    entry.latOffset = offset;
    offset += s.lat.size() * sizeof(std::int32_t);
    image.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  // The data must be appended in the same order as in the entry loop, or the stored offsets would
  // point at the wrong arrays.
  for (const auto& s : all) {
    image.append(reinterpret_cast<const char*>(s.lon.data()), s.lon.size() * sizeof(std::int32_t));
    image.append(reinterpret_cast<const char*>(s.lat.data()), s.lat.size() * sizeof(std::int32_t));
  }
  if (!writeFile(outPath, image)) {
    std::cerr << "orbisk_ephemeris: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // args drops the program name, so args[0] is the subcommand.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "json") return makeJson(args[1], args[2]);
  if (args.size() == 4 && args[0] == "pack") return makePack(args[1], args[2], args[3]);
  std::cerr << "usage: orbisk_ephemeris json EPHE_DIR OUT_DIR\n"
               "       orbisk_ephemeris pack PLANETS_JSON MINOR_BODIES_JSON OUT_BIN\n";
  // Exit code 2 marks a usage error, separate from 1 for a failed run.
  return 2;
}
