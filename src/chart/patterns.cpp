/*
 * Finds aspect configurations in one chart in two stages. The constructor first fills a matrix
 * with the aspect key of every ordered pair of bodies. run then calls one search per pattern kind
 * over that matrix, and each search appends ChartPattern records. Call order matters: grandCrosses
 * fills crossSets_, and tSquares reads it to drop triples that lie inside a recorded cross. The
 * records are finally stable-sorted by their kind's position in PATTERN_ORDER, so within one kind
 * they keep the order in which they were found.
 */
#include "chart/patterns.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace orbisk::chart {

namespace {

using Index = std::size_t;

// Gives the kind's index in PATTERN_ORDER. A kind not in the list ranks PATTERN_ORDER.size(), so
// it sorts after every listed kind.
int rankOf(std::string_view kind) {
  for (std::size_t r = 0; r < PATTERN_ORDER.size(); ++r) {
    if (kind == PATTERN_ORDER[r].kind) return static_cast<int>(r);
  }
  return static_cast<int>(PATTERN_ORDER.size());
}

class PatternFinder {
 public:
  // k_ is an n×n row-major grid: pair (i, j) sits at i * n_ + j, and the diagonal stays empty. The
  // two orders of each pair are filled by separate matchAspect calls, so the searches may read
  // either order.
  PatternFinder(const std::vector<BodyPosition>& planets, const OrbSettings& settings)
      : p_(planets), n_(planets.size()), k_(n_ * n_, "") {
    for (Index i = 0; i < n_; ++i) {
      for (Index j = 0; j < n_; ++j) {
        if (i == j) continue;
        if (const AspectDef* def = matchAspect(p_[i].longitude, p_[j].longitude, &settings)) k_[i * n_ + j] = def->key;
      }
    }
  }

  // out_ is moved out at the end, so findPatterns builds a fresh finder for each call.
  std::vector<ChartPattern> run() {
    grandCrosses();
    tSquares();
    thorsHammers();
    grandQuintiles();
    grandTrinesAndKites();
    mysticRectangles();
    cradles();
    yods();
    stelliums();
    std::stable_sort(out_.begin(), out_.end(),
                     [](const ChartPattern& a, const ChartPattern& b) { return rankOf(a.kind) < rankOf(b.kind); });
    return std::move(out_);
  }

 private:
  // An empty entry means no aspect, and it never equals a named aspect.
  bool is(Index i, Index j, std::string_view aspect) const { return k_[i * n_ + j] == aspect; }
  const std::string& K(Index i, Index j) const { return k_[i * n_ + j]; }

  std::vector<std::string> keys(std::initializer_list<Index> idx) const {
    std::vector<std::string> out;
    for (Index i : idx) out.push_back(p_[i].key);
    return out;
  }
  // The apex arrives as a body index and is stored as that body's key.
  void record(std::string kind, std::vector<std::string> bodies, std::optional<Index> apex = std::nullopt,
              std::optional<int> element = std::nullopt, std::optional<int> sign = std::nullopt) {
    ChartPattern pattern{std::move(kind), std::move(bodies), std::nullopt, element, sign};
    if (apex) pattern.apex = p_[*apex].key;
    out_.push_back(std::move(pattern));
  }

  // The three ways to split four bodies into two pairs, as (a, c | d, u).
  static std::array<std::array<Index, 4>, 3> pairings(Index e, Index t, Index n, Index r) {
    // For bodies 0, 1, 2 and 3 this gives (0,1 | 2,3), (0,2 | 1,3) and (0,3 | 1,2), which are all
    // three splits.
    return {{{e, t, n, r}, {e, n, t, r}, {e, r, t, n}}};
  }

  // Each set of four distinct bodies is visited once, in increasing index order. The break keeps a
  // set from being recorded again under another pairing, and the set is saved in crossSets_ for
  // tSquares.
  void grandCrosses() {
    for (Index e = 0; e < n_; ++e)
      for (Index t = e + 1; t < n_; ++t)
        for (Index n = t + 1; n < n_; ++n)
          for (Index r = n + 1; r < n_; ++r)
            for (const auto& [a, c, d, u] : pairings(e, t, n, r)) {
              if (is(a, c, "opposition") && is(d, u, "opposition") && is(a, d, "square") && is(a, u, "square") &&
                  is(c, d, "square") && is(c, u, "square")) {
                record("grand-cross", keys({e, t, n, r}));
                crossSets_.push_back({e, t, n, r});
                break;
              }
            }
  }

  // True when all three bodies belong to the same recorded grand cross. A cross contains four such
  // T-squares, and these are not listed again.
  bool insideOneGrandCross(Index a, Index b, Index c) const {
    for (const auto& set : crossSets_) {
      if (set.count(a) && set.count(b) && set.count(c)) return true;
    }
    return false;
  }

  // Each opposing pair e < t is tested against every other body n, and n is the apex when it
  // squares both ends. A triple therefore appears at most once.
  void tSquares() {
    for (Index e = 0; e < n_; ++e)
      for (Index t = e + 1; t < n_; ++t) {
        if (!is(e, t, "opposition")) continue;
        for (Index n = 0; n < n_; ++n) {
          if (n == e || n == t || !is(n, e, "square") || !is(n, t, "square")) continue;
          if (insideOneGrandCross(e, t, n)) continue;
          record("t-square", keys({e, t, n}), n);
        }
      }
  }

  // Takes a square pair and any third body at sesquiquadrate to both; that third body is the apex.
  // Grand crosses do not suppress these.
  void thorsHammers() {
    for (Index e = 0; e < n_; ++e)
      for (Index t = e + 1; t < n_; ++t) {
        if (!is(e, t, "square")) continue;
        for (Index n = 0; n < n_; ++n) {
          if (n == e || n == t) continue;
          if (is(n, e, "sesquiquadrate") && is(n, t, "sesquiquadrate")) record("thors-hammer", keys({e, t, n}), n);
        }
      }
  }

  // Every set of five bodies is ordered by longitude, and the quintile test runs between
  // neighbours, including last back to first. The five quintiles must therefore link consecutive
  // bodies around the circle. The stable sort keeps index order for equal longitudes.
  void grandQuintiles() {
    if (n_ < 5) return;
    for (Index a = 0; a < n_; ++a)
      for (Index b = a + 1; b < n_; ++b)
        for (Index c = b + 1; c < n_; ++c)
          for (Index d = c + 1; d < n_; ++d)
            for (Index e = d + 1; e < n_; ++e) {
              std::array<Index, 5> byLon = {a, b, c, d, e};
              std::stable_sort(byLon.begin(), byLon.end(),
                               [&](Index x, Index y) { return p_[x].longitude < p_[y].longitude; });
              bool ring = true;
              for (std::size_t m = 0; m < 5 && ring; ++m) ring = is(byLon[m], byLon[(m + 1) % 5], "quintile");
              if (ring) record("grand-quintile", keys({a, b, c, d, e}));
            }
  }

  // The element is sign % 4, which matches ChartPattern's 0 Fire .. 3 Water. Signs 0, 4 and 8 give
  // 0, so the result is Fire; signs 0, 4 and 9 give 0, 0 and 1, so there is none. An empty list
  // also gives none.
  std::optional<int> commonElement(std::initializer_list<Index> idx) const {
    std::optional<int> element;
    for (Index i : idx) {
      const int el = p_[i].sign % 4;
      if (element && *element != el) return std::nullopt;
      element = el;
    }
    return element;
  }

  // First collects the triples that are mutually trine. A trine becomes a kite when a fourth body
  // r opposes one member and sextiles the other two, and r is then the apex. Only the first kite
  // found per trine is recorded. Trines that formed a kite are not also reported as grand trines.
  void grandTrinesAndKites() {
    std::vector<std::array<Index, 3>> trines;
    for (Index e = 0; e < n_; ++e)
      for (Index t = e + 1; t < n_; ++t)
        for (Index n = t + 1; n < n_; ++n)
          if (is(e, t, "trine") && is(e, n, "trine") && is(t, n, "trine")) trines.push_back({e, t, n});
    std::vector<bool> usedByKite(trines.size(), false);
    for (std::size_t g = 0; g < trines.size(); ++g) {
      const auto [e, t, n] = trines[g];
      // Stops scanning fourth bodies as soon as this trine has produced a kite.
      for (Index r = 0; r < n_ && !usedByKite[g]; ++r) {
        if (r == e || r == t || r == n) continue;
        for (Index c : {e, t, n}) {
          if (!is(r, c, "opposition")) continue;
          bool sextiles = true;
          for (Index o : {e, t, n}) {
            if (o != c && !is(r, o, "sextile")) sextiles = false;
          }
          if (sextiles) {
            record("kite", keys({e, t, n, r}), r, commonElement({e, t, n}));
            usedByKite[g] = true;
            break;
          }
        }
      }
    }
    for (std::size_t g = 0; g < trines.size(); ++g) {
      if (usedByKite[g]) continue;
      const auto [e, t, n] = trines[g];
      record("grand-trine", keys({e, t, n}), std::nullopt, commonElement({e, t, n}));
    }
  }

  // Needs oppositions a–c and d–u. Going round the rectangle a–d–c–u, the opposite sides a–d and
  // c–u must share one aspect and d–c and u–a must share the other. One of these two aspects must
  // be a sextile and the other a trine.
  void mysticRectangles() {
    for (Index e = 0; e < n_; ++e)
      for (Index t = e + 1; t < n_; ++t)
        for (Index n = t + 1; n < n_; ++n)
          for (Index r = n + 1; r < n_; ++r)
            for (const auto& [a, c, d, u] : pairings(e, t, n, r)) {
              if (!is(a, c, "opposition") || !is(d, u, "opposition")) continue;
              const std::string& h = K(a, d);
              const std::string& p = K(d, c);
              const std::string& m = K(c, u);
              const std::string& f = K(u, a);
              // Rejects missing sides. Without this check, two empty keys would compare equal.
              if (h.empty() || p.empty() || h != m || p != f) continue;
              if ((h == "sextile" && p == "trine") || (h == "trine" && p == "sextile")) {
                record("mystic-rectangle", keys({e, t, n, r}));
                break;
              }
            }
  }

  // Takes an opposition e–t that is bridged by a chain of sextiles e–n, n–r and r–t. Another route
  // can reach the same four bodies, so the sorted index set in seen lets each set through only
  // once. Bodies are listed in chain order.
  void cradles() {
    std::set<std::array<Index, 4>> seen;
    for (Index e = 0; e < n_; ++e)
      for (Index t = e + 1; t < n_; ++t) {
        if (!is(e, t, "opposition")) continue;
        for (Index n = 0; n < n_; ++n) {
          if (n == e || n == t || !is(e, n, "sextile")) continue;
          for (Index r = 0; r < n_; ++r) {
            if (r == e || r == t || r == n || !is(n, r, "sextile") || !is(r, t, "sextile")) continue;
            std::array<Index, 4> set = {e, n, r, t};
            std::sort(set.begin(), set.end());
            if (!seen.insert(set).second) continue;
            record("cradle", keys({e, n, r, t}));
          }
        }
      }
  }

  void yods() {
    // Uses the raw separation rather than the matrix or the orb settings. For example, 152.5° is
    // within 3° of 150 and passes, while 153.5° fails.
    const auto nearQuincunx = [&](Index x, Index y) {
      return std::fabs(angularSeparation(p_[x].longitude, p_[y].longitude) - 150) <= 3;
    };
    for (Index e = 0; e < n_; ++e)
      for (Index t = e + 1; t < n_; ++t) {
        if (!is(e, t, "sextile")) continue;
        for (Index r = 0; r < n_; ++r) {
          if (r == e || r == t) continue;
          if (nearQuincunx(r, e) && nearQuincunx(r, t)) record("yod", keys({e, t, r}), r);
        }
      }
  }

  // signs and groups are parallel vectors that hold the bodies of each sign in order of first
  // appearance. Any sign with three or more bodies is recorded together with that sign.
  void stelliums() {
    std::vector<int> signs;
    std::vector<std::vector<Index>> groups;
    for (Index i = 0; i < n_; ++i) {
      const auto at = std::find(signs.begin(), signs.end(), p_[i].sign);
      if (at == signs.end()) {
        signs.push_back(p_[i].sign);
        groups.push_back({i});
      } else {
        groups[static_cast<std::size_t>(at - signs.begin())].push_back(i);
      }
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups[g].size() < 3) continue;
      std::vector<std::string> bodies;
      for (Index i : groups[g]) bodies.push_back(p_[i].key);
      record("stellium", std::move(bodies), std::nullopt, std::nullopt, signs[g]);
    }
  }

  // The bodies are held by reference, so the vector must outlive the finder; inside findPatterns
  // it does.
  const std::vector<BodyPosition>& p_;
  Index n_;
  std::vector<std::string> k_;  // aspect key of each ordered pair, empty for none
  // Index sets of the grand crosses already recorded, read by insideOneGrandCross.
  std::vector<std::set<Index>> crossSets_;
  std::vector<ChartPattern> out_;
};

}  // namespace

std::vector<ChartPattern> findPatterns(const std::vector<BodyPosition>& planets, const OrbSettings& settings) {
  return PatternFinder(planets, settings).run();
}

}  // namespace orbisk::chart
