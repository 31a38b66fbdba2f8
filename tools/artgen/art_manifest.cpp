/*
 * Reads a tab-separated art list into ArtEntry records and answers questions about them.
 * LoadArtManifest checks the fixed fields and stops at the first bad line, while the last field is
 * kept as key=value text. ArtItems parses such a value only when asked, and passes over items it
 * cannot place.
 */
#include "tools/artgen/art_manifest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  // getline reports no empty part after a final separator: "a,b," gives a and b, and this adds the
  // third. Without it a line whose last field is empty would come out one field short.
  if (!text.empty() && text.back() == sep) parts.push_back("");
  return parts;
}

bool ParseInt(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number. The range check also catches what strtol clamps on overflow,
  // and makes the cast to int lossless. On failure value is left as it was, which ArtItems relies
  // on for its defaults.
  if (*end != '\0' || v < -100000 || v > 100000) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseInts(const std::string& text, std::vector<int>& values, size_t count) {
  std::vector<std::string> parts = Split(text, ',');
  if (parts.size() != count) return false;
  values.clear();
  for (const std::string& p : parts) {
    int v = 0;
    if (!ParseInt(p, v)) return false;
    values.push_back(v);
  }
  return true;
}

}  // namespace

// If the file cannot be opened, entries stays untouched; after a bad line it holds the entries
// read before that line.
bool LoadArtManifest(const std::string& path, std::vector<ArtEntry>& entries, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  entries.clear();
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // Skipped lines count too, so the number in an error matches the file.
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Split(line, '\t');
    auto fail = [&](const std::string& what) {
      error = path + ":" + std::to_string(lineNo) + ": " + what;
      return false;
    };
    if (f.size() != 11) return fail("expected 11 fields");
    ArtEntry e;
    if (!ParseInt(f[0], e.id) || e.id < 0) return fail("bad id");
    e.folder = f[1] == "-" ? "" : f[1];
    e.file = f[2];
    if (!ParseInt(f[3], e.width) || !ParseInt(f[4], e.height) || e.width <= 0 || e.height <= 0)
      return fail("bad size");
    e.role = f[5];
    e.label = f[6];
    if (f[7] != "-") {
      for (const std::string& s : Split(f[7], ';')) {
        std::vector<int> v;
        if (!ParseInts(s, v, 2)) return fail("bad site");
        e.sites.push_back({v[0], v[1]});
      }
    }
    if (f[8] != "-") {
      std::vector<int> v;
      if (!ParseInts(f[8], v, 4)) return fail("bad fit");
      e.hasFit = true;
      e.fit = {v[0], v[1], v[2], v[3]};
    }
    if (f[9] != "-") {
      for (const std::string& s : Split(f[9], ';')) {
        std::vector<int> v;
        if (!ParseInts(s, v, 4) || v[2] <= 0 || v[3] <= 0) return fail("bad keep-out");
        // Position and size become inclusive corners: 10,20,30,40 is stored as 10,20,39,59.
        e.keepouts.push_back({v[0], v[1], v[0] + v[2] - 1, v[1] + v[3] - 1});
      }
    }
    if (f[10] != "-") {
      for (const std::string& tok : Split(f[10], ' ')) {
        if (tok.empty()) continue;
        // Only the first '=' splits, so a value may hold more of them, as the captions read by
        // ArtItems do.
        size_t eq = tok.find('=');
        if (eq == std::string::npos) return fail("bad content " + tok);
        e.content[tok.substr(0, eq)] = tok.substr(eq + 1);
      }
    }
    entries.push_back(e);
  }
  return true;
}

std::string ArtRelativePath(const ArtEntry& entry) {
  return entry.folder.empty() ? entry.file : entry.folder + "/" + entry.file;
}

// The fallback serves a missing key only; a key given with nothing after its '=' yields the empty
// text.
std::string ArtContent(const ArtEntry& entry, const std::string& key, const std::string& fallback) {
  auto it = entry.content.find(key);
  return it == entry.content.end() ? fallback : it->second;
}

// An item reads place, then optionally +dy, :word or :=caption, and a final '!'. For example
// "3+2:=New_game!" gives place 3, dy 2, caption "New game" and dim set.
std::vector<ArtItem> ArtItems(const ArtEntry& entry, const std::string& key) {
  std::vector<ArtItem> items;
  std::string list = ArtContent(entry, key);
  if (list.empty()) return items;
  for (std::string part : Split(list, ',')) {
    ArtItem item;
    // The mark comes off first, or it would end up in the number or caption before it.
    if (!part.empty() && part.back() == '!') {
      item.dim = true;
      part.pop_back();
    }
    std::string place = part;
    std::string value;
    size_t colon = part.find(':');
    if (colon != std::string::npos) {
      place = part.substr(0, colon);
      value = part.substr(colon + 1);
    }
    // Searched after the colon split, so a '+' inside a caption stays there.
    size_t plus = place.find('+');
    if (plus != std::string::npos) {
      ParseInt(place.substr(plus + 1), item.dy);
      place = place.substr(0, plus);
    }
    if (!ParseInt(place, item.place)) continue;
    if (!value.empty() && value[0] == '=') {
      item.caption = value.substr(1);
      // Content tokens are split at spaces, so a caption writes its spaces as underscores.
      for (char& c : item.caption)
        if (c == '_') c = ' ';
    } else if (!value.empty()) {
      ParseInt(value, item.word);
    }
    items.push_back(item);
  }
  return items;
}
