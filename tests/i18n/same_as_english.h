// The texts that may stay as in English in a translated table: proper names (of house
// systems, of configurations named after a letter), and the few words that the language
// spells exactly as English does (astrological Latin, international words). Anything
// else equal to the English text is an untranslated value.
#pragma once

#include <map>
#include <set>
#include <string>

// Allowed in every language (a script of its own transcribes them anyway).
inline const std::set<std::string>& sameAsEnglishAnywhere() {
  static const std::set<std::string> keys = {
      "houseSystemKoch",           // Walter Koch
      "houseSystemRegiomontanus",  // Johannes Müller, called Regiomontanus
      "whatsAppTitle",             // the service's name
      // The composer's field hints are the same fixed texts in every language.
      "composerSubjectPlaceholder", "composerBodyPlaceholder",
      "birthTimeCandidate",  // "UTC+02:00 · 00:30 UTC": an offset and a clock time
  };
  return keys;
}

// Allowed in one language only; each entry must really be equal to English there, so a
// key that gets translated later has to leave the list.
//   patYod       the Hebrew letter, kept by the Latin-script languages
//   patStellium  Latin, used as is by their astrologers
//   the others   the language's own word happens to be spelt like the English one
inline std::set<std::string> sameAsEnglishIn(const std::string& code) {
  static const std::map<std::string, std::set<std::string>> keys = {
      {"tr", {"patYod"}},
      {"de", {"patYod", "patStellium", "aspOpposition", "colStatus", "outreachInfo"}},
      {"es", {"patYod", "patStellium", "profectionNatal", "modCardinal", "modMutable", "localLabel"}},
      {"fr",
       {"patYod", "patStellium", "aspSextile", "aspOpposition", "aspQuintile", "dignityDomicile", "dignityExaltation",
        "elemAir", "modCardinal", "modMutable", "shapeLocomotive"}},
      {"pt", {"patYod", "patStellium", "profectionNatal", "modCardinal", "localLabel"}},
      {"it", {"patYod", "patStellium", "aspQuintile"}},
      {"id", {"patYod", "patStellium", "colStatus"}},
  };
  auto it = keys.find(code);
  return it == keys.end() ? std::set<std::string>() : it->second;
}
