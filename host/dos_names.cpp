/*
 * Works on name texts alone, with no state and no file access: it folds ASCII case, drops or adds
 * the blanks of padded 8.3 names, and splits and matches search patterns. The split functions hand
 * back views into the caller's text, which must outlive them. Wildcard matching divides a name at
 * its last dot, whereas dropping blanks and padding go by the first.
 */
#include "host/dos_names.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

void splitAtLastDot(std::string_view name, std::string_view* base, std::string_view* ext) {
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) {
    *base = name;
    *ext = {};
  } else {
    *base = name.substr(0, dot);
    *ext = name.substr(dot + 1);
  }
}

// One part (name or extension) as DOS compares it in its blank-padded form: '?' takes
// one character or the padding, '*' fills the rest of the part.
bool matchesPart(std::string_view pattern, std::string_view name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    // Tested before the length is, so BB? matches BB: the '?' passes at index 2, past the name's
    // end.
    if (p == '?') continue;
    if (i >= name.size() || upperAscii(p) != upperAscii(name[i])) return false;
  }
  return name.size() <= pattern.size();
}

}  // namespace

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

std::string dosNameForm(std::string_view component) {
  std::size_t dot = component.find('.');
  std::string_view base = component.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : component.substr(dot);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  while (ext.size() > 1 && ext.back() == ' ') ext.remove_suffix(1);
  // With nothing but blanks before the dot, the text comes back untouched, so an all-blank
  // component does not turn into an empty name.
  if (base.empty()) return std::string(component);
  return std::string(base) + std::string(ext);
}

bool hasDosWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

void splitDosPattern(std::string_view pattern, std::string_view* dir, std::string_view* name) {
  std::size_t cut = 0;
  if (pattern.size() >= 2 && pattern[1] == ':') cut = 2;
  // The last separator wins: C:\DIR\*.ZIP is cut at 7, while C:NAME keeps the cut of 2 behind the
  // colon.
  for (std::size_t i = cut; i < pattern.size(); ++i) {
    if (isSeparator(pattern[i])) cut = i + 1;
  }
  *dir = pattern.substr(0, cut);
  *name = pattern.substr(cut);
}

bool matchesDosWildcard(std::string_view pattern, std::string_view name) {
  std::string_view patternBase, patternExt, nameBase, nameExt;
  splitAtLastDot(pattern, &patternBase, &patternExt);
  splitAtLastDot(name, &nameBase, &nameExt);
  return matchesPart(patternBase, nameBase) && matchesPart(patternExt, nameExt);
}

std::string paddedFileName(std::string_view name) {
  if (name.empty()) return {};
  // The extension is that of the last component (its first dot on, four characters at
  // the most) of the name's first 79 characters, as a list's name columns are read.
  std::string_view path = name.substr(0, 79);
  std::size_t lastSeparator = path.find_last_of("\\:");
  std::string_view component =
      lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator + 1);
  std::size_t dot = component.find('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : component.substr(dot, 4);
  // The base comes from the front of the whole name, not from the last component, so directory
  // text stays in it.
  std::string_view base = name.substr(0, 12);
  if (!ext.empty()) {
    // Cutting at the extension lets an already padded name come back unchanged. In
    // ABCDEFGHIJKLM.ZIP the extension begins past the 12 characters, so the base stays whole and
    // the final resize drops the extension.
    std::size_t at = base.find(ext);
    if (at != std::string_view::npos) base = base.substr(0, at);
  }
  std::string result(base);
  if (result.size() < 8) result.append(8 - result.size(), ' ');
  result += ext;
  if (result.size() > 12) result.resize(12);
  return result;
}

std::string dosLabelForm(std::string_view label) {
  std::string form(label);
  if (form.size() > 8) form.insert(8, 1, '.');
  return form;
}
