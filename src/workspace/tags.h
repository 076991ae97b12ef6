// Client tags: one text column holding a list of short labels ("VIP, Career"), the list
// form the forms edit, and the vocabulary the tag filter and completions offer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::workspace {

// Stored text → list: split at commas, trim, drop empty pieces and pieces whose lower-case
// form was already seen (the first written form wins); order kept. Empty/none → empty list.
std::vector<std::string> parseTags(std::optional<std::string_view> stored);

// List → stored text: joined with "," and parsed again (an entry holding commas becomes
// several tags), then joined with ", ". An empty result is nullopt (stored as NULL).
std::optional<std::string> joinTags(const std::vector<std::string>& tags);

// Leading and trailing white space removed, as String.trim does.
std::string_view trimText(std::string_view text);

// Unicode lower case, locale-independent (the same as the page's String.toLowerCase).
std::string lowerCase(std::string_view text);

// The union of every client's parsed tags, de-duplicated by lower-case form with the first
// written form met winning (clients in the order given, i.e. name order), sorted with the
// string collation of `localeTag` (numeric ordering, as the page sorts its lists).
std::vector<std::string> tagVocabulary(const nlohmann::json& clients, const std::string& localeTag);
// Sorts `texts` with the string collation of `localeTag` (numeric ordering).
void sortCollated(std::vector<std::string>& texts, const std::string& localeTag);

// The same over the stored `tags` texts of the clients in name order (null: no tags).
std::vector<std::string> tagVocabulary(const std::vector<const std::string*>& storedTags, const std::string& localeTag);

}  // namespace orbisk::workspace
